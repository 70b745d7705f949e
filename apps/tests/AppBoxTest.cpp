#include "apps/ModAppLoader.h"
#include "apps/mAppBox.h"
#include "apps/tests/AppFolders.h"
#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"
#include "resources/Resources.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace apps::test {
namespace {

class AppBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        imaging::RegisterCodecs();
        imaging::PngImageClock::SetDefault(&clock);
        box = std::make_unique<mAppBox>(nullptr, &clock);
    }
    void TearDown() override
    {
        box.reset();
        imaging::PngImageClock::SetDefault(nullptr);
    }
    QStringList Captions() const
    {
        QStringList out;
        for (int i = 0; i < box->TileCount(); ++i)
            out << box->TileCaption(i)->text();
        return out;
    }

    AppFolders folders;
    imaging::test::SteppedClock clock;
    std::unique_ptr<mAppBox> box;
};

TEST_F(AppBoxTest, BuildMakesTilesSearchAppsAndTheAddTile)
{
    folders.AddTyped("weather", "EXE");
    folders.AddTyped("翻译", "URL", "url=http://127.0.0.1/t?q=[TITLE]\r\n");
    folders.AddTyped("engine", "SEARCH", "url=http://127.0.0.1/s?q=\r\n");
    folders.AddTyped("Notes", "exe"); // not EXE: a plain tile
    folders.Add("bare"); // no descriptor: a plain tile
    QSignalSpy totals(box.get(), &mAppBox::EReAppAllMsgNum);
    QSignalSpy tables(box.get(), &mAppBox::SearchAppsChanged);

    box->zGetSubDirs();
    EXPECT_EQ(Captions(),
        (QStringList { "bare", "Notes", "weather", QStringLiteral("翻译"), mAppBox::AddCaption() }));
    EXPECT_EQ(box->SchName(), QStringList { "engine" });
    EXPECT_EQ(box->SchUrl(), QStringList { "http://127.0.0.1/s?q=" });
    ASSERT_EQ(tables.count(), 1);
    EXPECT_FALSE(box->TileCaption(4)->isVisibleTo(box.get())); // the add tile shows no caption
    EXPECT_TRUE(box->TileCaption(2)->isVisibleTo(box.get()));
    EXPECT_EQ(totals.count(), 0);

    // Only search apps: the add tile alone, as tile 0 at its design place.
    AppFolders searchOnly;
    searchOnly.AddTyped("s1", "SEARCH", "url=a\r\n");
    searchOnly.AddTyped("s2", "SEARCH", "url=b\r\n");
    box->zGetSubDirs();
    EXPECT_EQ(Captions(), QStringList { mAppBox::AddCaption() });
    EXPECT_EQ(box->TileIcon(0)->pos(), QPoint(40, 16));
    EXPECT_EQ(box->SchUrl(), (QStringList { "a", "b" }));
}

TEST_F(AppBoxTest, TileLayoutWrapsAfterSevenColumns)
{
    for (int i = 0; i < 22; ++i)
        folders.AddTyped(QStringLiteral("app%1").arg(i, 2, 10, QLatin1Char('0')), "URL");
    box->zGetSubDirs();
    ASSERT_EQ(box->TileCount(), 23);
    struct Place
    {
        int tile;
        QPoint icon;
    };
    const Place places[] = { { 0, { 40, 16 } }, { 1, { 130, 16 } }, { 6, { 580, 16 } }, { 7, { 40, 110 } },
        { 13, { 580, 110 } }, { 14, { 40, 204 } }, { 21, { 40, 298 } }, { 22, { 130, 298 } } };
    for (const Place& p : places) {
        EXPECT_EQ(box->TileIcon(p.tile)->pos(), p.icon) << p.tile;
        if (p.tile == 0)
            continue;
        EXPECT_EQ(box->TileBadge(p.tile)->pos(), p.icon + QPoint(28, -12)) << p.tile;
        EXPECT_EQ(box->TileCount(p.tile)->pos(), p.icon + QPoint(34, -9)) << p.tile;
        const QLabel* caption = box->TileCaption(p.tile);
        EXPECT_EQ(caption->y(), p.icon.y() + 52) << p.tile;
        EXPECT_LE(qAbs(caption->x() + caption->width() / 2.0 - (p.icon.x() + 22.5)), 1.0) << p.tile;
    }
}

TEST_F(AppBoxTest, BadgesCountClickAndRebuild)
{
    folders.AddTyped("mail", "EXE");
    folders.AddTyped("news", "URL");
    box->zGetSubDirs();
    box->show();
    QSignalSpy totals(box.get(), &mAppBox::EReAppAllMsgNum);
    QSignalSpy clicks(box.get(), &mAppBox::AppClick);

    box->SetAppNum("MAIL", 4); // the name is matched without regard to case
    box->SetAppNum("news", 2);
    box->SetAppNum("nobody", 9); // no tile: nothing changes, the total is still reported
    ASSERT_EQ(totals.count(), 3);
    EXPECT_EQ(totals.at(2).at(0).toInt(), 6);
    EXPECT_EQ(box->ReAllNum(), 6);
    EXPECT_TRUE(box->TileBadge(0)->isVisible());
    EXPECT_EQ(box->TileCount(0)->text(), "4");

    // Zero shows until ShowMsg hides it.
    box->SetAppNum("news", 0);
    EXPECT_TRUE(box->TileCount(1)->isVisible());
    EXPECT_EQ(box->TileCount(1)->text(), "0");
    box->ShowMsg();
    EXPECT_FALSE(box->TileCount(1)->isVisible());
    EXPECT_FALSE(box->TileBadge(1)->isVisible());
    EXPECT_TRUE(box->TileBadge(0)->isVisible());

    // A click empties the tile's badge and reports the app and the new total.
    totals.clear();
    emit box->TileIcon(0)->Click(1);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), "mail");
    EXPECT_FALSE(box->TileBadge(0)->isVisible());
    ASSERT_EQ(totals.count(), 1);
    EXPECT_EQ(totals.at(0).at(0).toInt(), 0);
    emit box->TileIcon(2)->Click(2); // the add tile, any button
    EXPECT_EQ(clicks.at(1).at(0).toString(), mAppBox::AddCaption());
    EXPECT_TRUE(clicks.at(1).at(1).toBool());
    EXPECT_FALSE(clicks.at(0).at(1).toBool());

    // A rebuild empties every count without reporting a total.
    box->SetAppNum("news", 5);
    totals.clear();
    box->zGetSubDirs();
    EXPECT_EQ(box->ReAllNum(), 0);
    EXPECT_EQ(box->TileCount(1)->text(), "");
    EXPECT_EQ(totals.count(), 0);
}

TEST_F(AppBoxTest, AutomaticStartHappensOnceInTheBoxLife)
{
    folders.AddTyped("a-first", "EXE", "autorun=true\r\n");
    folders.AddTyped("b-second", "EXE", "autorun=true\r\n");
    folders.AddTyped("c-capital", "EXE", "autorun=True\r\n");
    folders.AddTyped("d-url", "URL", "autorun=true\r\n");
    QString setting = QStringLiteral("关");
    box->SetAutoRunSource([&] { return setting; });
    QSignalSpy sent(box.get(), &mAppBox::SendToManager);

    box->zGetSubDirs(); // the setting is off: nothing, and the chance is kept
    EXPECT_EQ(sent.count(), 0);
    EXPECT_FALSE(box->AutoRunDone());

    setting = QStringLiteral("开");
    box->zGetSubDirs();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), AppMessage("a-first", "run"));
    EXPECT_EQ(
        AppMessage("a-first", "run"), QStringLiteral("veltranasendtoapp://NAME=a-first\\\\\\MSG=run\\\\\\"));
    EXPECT_TRUE(box->AutoRunDone());

    box->zGetSubDirs(); // opening the panel again starts none
    EXPECT_EQ(sent.count(), 1);
}

// Folders named like the box's own add tile (its caption, or the word the build uses for it) are
// apps like any other: a tile of their own, never the add tile or the store.
TEST_F(AppBoxTest, FoldersNamedLikeTheAddTileAreApps)
{
    const QString add = mAppBox::AddCaption();
    // Alone, the folder keeps its tile: the add tile comes after it.
    folders.AddTyped(add, "URL");
    box->zGetSubDirs();
    EXPECT_EQ(Captions(), (QStringList { add, add }));
    EXPECT_TRUE(box->TileCaption(0)->isVisibleTo(box.get()));
    EXPECT_FALSE(box->TileCaption(1)->isVisibleTo(box.get()));

    folders.AddTyped("addcmd", "URL");
    folders.AddTyped(add, "EXE");
    folders.AddTyped("mail", "URL");
    box->zGetSubDirs();
    ASSERT_EQ(Captions(), (QStringList { "addcmd", "mail", add, add }));
    QSignalSpy clicks(box.get(), &mAppBox::AppClick);
    for (int i = 0; i < box->TileCount(); ++i)
        emit box->TileIcon(i)->Click(1);
    ASSERT_EQ(clicks.count(), 4);
    const bool addTile[] = { false, false, false, true };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(clicks.at(i).at(0).toString(), Captions().at(i)) << i;
        EXPECT_EQ(clicks.at(i).at(1).toBool(), addTile[i]) << i;
    }
    // A count for the app goes to its tile, never to the add tile.
    box->SetAppNum(add, 3);
    EXPECT_EQ(box->TileCount(2)->text(), "3");
    EXPECT_NE(box->TileCount(3)->text(), "3");
}

TEST_F(AppBoxTest, AddTileHoverAndManagerButton)
{
    folders.AddTyped("one", "URL");
    box->zGetSubDirs();
    QSignalSpy more(box.get(), &mAppBox::MoreMenu);
    QSignalSpy manager(box.get(), &mAppBox::ShowAppManager);
    imaging::PngImage* add = box->TileIcon(1);
    emit add->MouseDown(1, 0, 1, 1);
    EXPECT_TRUE(add->ShadowEnabled());
    emit add->MouseUp(1, 0, 1, 1);
    EXPECT_FALSE(add->ShadowEnabled());
    emit box->ManagerButton()->Click(1);
    EXPECT_EQ(more.count(), 1);
    EXPECT_EQ(manager.count(), 1);
    // The box keeps its size.
    box->resize(100, 100);
    EXPECT_EQ(box->size(), QSize(680, 401));
}

} // namespace
} // namespace apps::test
