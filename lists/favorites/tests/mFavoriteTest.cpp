#include "lists/favorites/mFavorite.h"

#include "lists/common/ListLook.h"
#include "lists/tests/ListFixture.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/data/BrowsingData.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

using lists::mFavorite;

namespace {

class FavoriteTest : public lists::test::ListTest
{
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        InitVeltranaResources();
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
    }
    void TearDown() override
    {
        bar.reset();
        platform::SetAppPath(QString());
        ListTest::TearDown();
    }

    // Stores the favourites through the favourites file, as the browser reads them back, and
    // puts a bar of the given width over them.
    void Make(const QList<QPair<QString, QString>>& favourites, int width = 600)
    {
        for (const auto& f : favourites)
            data.Fav().Append(f.first, f.second);
        ASSERT_TRUE(data.ASaveFavFile());
        bar = std::make_unique<mFavorite>(&data);
        bar->resize(width, 40);
        bar->show();
    }

    // 3,000 favourites under a bar 900 pixels wide that measures them all at once, and under
    // `later`, as wide, that leaves measuring the far ones to later.
    void ShowBarsThatMeasureNowAndLater(mFavorite& later)
    {
        QList<QPair<QString, QString>> many;
        for (int i = 0; i < 3000; ++i)
            many.append({ QStringLiteral("站点 %1 页").arg(i), QStringLiteral("www.site%1.example/").arg(i) });
        Make(many, 900);
        later.LeaveMeasuringToLater(true);
        later.SetData(&data);
        later.AddFavorites();
        later.resize(900, 40);
        later.show();
        QApplication::processEvents();
    }

    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < bar->ItemCount(); ++i)
            titles << bar->ItemAt(i).title->text();
        return titles;
    }

    static QStringList Entries(const QMenu* menu)
    {
        QStringList entries;
        for (const QAction* a : menu->actions())
            entries << a->text();
        return entries;
    }

    QTemporaryDir dir;
    shell::BrowsingData data;
    std::unique_ptr<mFavorite> bar;
};

TEST_F(FavoriteTest, NoFavouritesShowsAnInertPlaceholder)
{
    Make({});
    ASSERT_EQ(bar->ItemCount(), 1);
    const mFavorite::Item& item = bar->ItemAt(0);
    EXPECT_EQ(item.title->text(), QStringLiteral("无收藏网页"));
    EXPECT_FALSE(item.icon->isVisibleTo(bar.get()));
    EXPECT_EQ(item.title->x(), 9);
    EXPECT_EQ(bar->height(), 28);

    QSignalSpy open(bar.get(), &mFavorite::FavOpenUrl);
    QSignalSpy menu(bar.get(), &mFavorite::ShowRMenu);
    Hover(item.hit, QPoint(20, 10));
    Settle();
    EXPECT_EQ(bar->Highlight()->Opacity(), 0);
    lists::test::ClickAt(item.hit, QPointF(20, 10));
    lists::test::ClickAt(item.hit, QPointF(20, 10), Qt::RightButton);
    EXPECT_EQ(open.count(), 0);
    EXPECT_EQ(menu.count(), 0);
    EXPECT_FALSE(bar->PageMenu()->isVisible());
    EXPECT_FALSE(bar->FolderMenu()->isVisible());
}

TEST_F(FavoriteTest, FoldersThenRootFavouritesAndTheFolderPopup)
{
    Make({ { QStringLiteral("[Work]Mail"), QStringLiteral("http://mail.example/") },
        { QStringLiteral("新闻"), QStringLiteral("http://news.example/") },
        { QStringLiteral("[Work]Wiki"), QStringLiteral("http://wiki.example/") },
        { QStringLiteral("Misc"), QString() } });
    EXPECT_EQ(Titles(), (QStringList { "Work", "新闻", "Misc" }));
    EXPECT_TRUE(bar->IsFolderItem(0));
    EXPECT_FALSE(bar->IsFolderItem(1));
    EXPECT_TRUE(bar->IsFolderItem(2)); // no address: a folder of that name
    // Items follow each other without a gap: icon 4 px, title 24 px into the item.
    for (int i = 0; i < bar->ItemCount(); ++i) {
        const mFavorite::Item& item = bar->ItemAt(i);
        EXPECT_EQ(item.hit->x(), i == 0 ? 0 : bar->ItemAt(i - 1).hit->geometry().right() + 1);
        EXPECT_EQ(item.icon->x(), item.hit->x() + 4);
        EXPECT_EQ(item.title->x(), item.hit->x() + 24);
        EXPECT_EQ(item.hit->width(), item.title->width() + 30);
    }
    EXPECT_EQ(bar->Viewport()->geometry(), QRect(0, 0, 600, 37)); // fits: no arrows

    QSignalSpy open(bar.get(), &mFavorite::FavOpenUrl);
    lists::test::ClickAt(bar->ItemAt(1).hit, QPointF(30, 10));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("http://news.example/"));

    lists::test::ClickAt(bar->ItemAt(0).hit, QPointF(30, 10));
    EXPECT_EQ(bar->OpenFolder(), QStringLiteral("Work"));
    EXPECT_EQ(Entries(bar->FolderPopup()), (QStringList { "Mail", "Wiki" }));
    // The pop-up leaves the folder's button in sight (above the bar, or below it at the screen's top).
    const QRect button(bar->ItemAt(0).hit->mapToGlobal(QPoint(0, 0)), bar->ItemAt(0).hit->size());
    EXPECT_FALSE(bar->FolderPopup()->geometry().intersects(button))
        << bar->FolderPopup()->geometry().y() << "+" << bar->FolderPopup()->geometry().height() << " over " << button.y() << "+"
        << button.height();
    bar->ChooseFolderEntry(1);
    ASSERT_EQ(open.count(), 2);
    EXPECT_EQ(open.at(1).at(0).toString(), QStringLiteral("http://wiki.example/"));
    bar->FolderPopup()->close();

    // A folder without favourites offers "_", which opens nothing.
    lists::test::ClickAt(bar->ItemAt(2).hit, QPointF(30, 10));
    EXPECT_EQ(Entries(bar->FolderPopup()), (QStringList { "_" }));
    bar->ChooseFolderEntry(0);
    EXPECT_EQ(open.count(), 2);
    bar->FolderPopup()->close();
}

TEST_F(FavoriteTest, PopupEntryOpensItsOwnFavouriteNeverEntryZero)
{
    Make({ { QStringLiteral("首页"), QStringLiteral("http://unrelated.example/") },
        { QStringLiteral("[Work]Notes [Work] old"), QStringLiteral("http://notes.example/") } });
    QSignalSpy open(bar.get(), &mFavorite::FavOpenUrl);
    ASSERT_EQ(Titles(), (QStringList { "Work", "首页" }));
    lists::test::ClickAt(bar->ItemAt(0).hit, QPointF(30, 10));
    EXPECT_EQ(Entries(bar->FolderPopup()), (QStringList { "Notes  old" }));
    bar->ChooseFolderEntry(0);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("http://notes.example/"));
    bar->FolderPopup()->close();
}

TEST_F(FavoriteTest, LongTitleIsCutAtOneHundredTwenty)
{
    const QString longTitle = QStringLiteral("一个非常非常非常非常非常非常非常非常长的收藏标题");
    Make({ { longTitle, QStringLiteral("http://long.example/") } });
    EXPECT_EQ(bar->ItemAt(0).title->width(), 120);
    EXPECT_EQ(bar->ItemAt(0).title->text(), longTitle);
    EXPECT_EQ(bar->ItemAt(0).hit->width(), 150);
}

// Thousands of favourites: only the items near the viewport have widgets (each shown widget of
// the strip is looked at against all others when one is drawn); the others get theirs as the
// strip slides to them, at their place, and open their own address.
TEST_F(FavoriteTest, ItemsFarFromTheViewGetTheirWidgetsAsTheStripSlidesToThem)
{
    QList<QPair<QString, QString>> favourites;
    for (int i = 0; i < 3000; ++i)
        favourites.append({ QStringLiteral("站点 %1").arg(i), QStringLiteral("http://s%1.example/").arg(i) });
    Make(favourites);
    ASSERT_EQ(bar->ItemCount(), 3000);
    const mFavorite::Item& last = bar->ItemAt(2999);
    EXPECT_EQ(last.hit, nullptr);
    EXPECT_EQ(bar->Strip()->width(), last.left + last.width);
    EXPECT_LT(bar->Strip()->findChildren<QWidget*>().size(), 300);
    for (int i = 1; i < 3000; ++i)
        ASSERT_EQ(bar->ItemAt(i).left, bar->ItemAt(i - 1).left + bar->ItemAt(i - 1).width) << i;

    const double end = bar->Viewport()->width() - bar->Strip()->width();
    bar->fMove(bar->Strip(), end, true);
    for (int i = 0; i < 2000 && bar->SlideRunning(); ++i)
        bar->fTimCon_Timer();
    ASSERT_EQ(lists::RoundHalfEven(bar->StripLeft()), lists::RoundHalfEven(end));
    const mFavorite::Item& now = bar->ItemAt(2999);
    ASSERT_NE(now.hit, nullptr);
    EXPECT_TRUE(now.hit->isVisibleTo(bar.get()));
    EXPECT_EQ(now.hit->geometry(), QRect(now.left, 0, now.width, 30));
    EXPECT_EQ(now.title->text(), QStringLiteral("站点 2999"));
    EXPECT_FALSE(bar->ItemAt(0).hit && bar->ItemAt(0).hit->isVisibleTo(bar.get()));
    EXPECT_LT(bar->Strip()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 2000);

    QSignalSpy opened(bar.get(), &mFavorite::FavOpenUrl);
    lists::test::ClickAt(now.hit, QPointF(20, 10));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("http://s2999.example/"));
}

// Twelve items of 150 px on a 600-px bar: the viewport is inset for the arrows and the strip
// slides by half the bar width with a seventh of the remaining distance per tick.
TEST_F(FavoriteTest, OverflowSlidesWithTheArrows)
{
    QList<QPair<QString, QString>> favourites;
    for (int i = 0; i < 12; ++i)
        favourites.append({ QStringLiteral("很长的收藏网页标题第%1个").arg(i),
            QStringLiteral("http://s%1.example/").arg(i) });
    Make(favourites);
    ASSERT_EQ(bar->Strip()->width(), 12 * 150);
    EXPECT_EQ(bar->Viewport()->geometry(), QRect(32, 0, 600 - 64, 37));
    EXPECT_EQ(bar->RightButton()->geometry(), QRect(600 - 41 + 6, -4, 41, 36));

    lists::test::ClickAt(bar->RightButton(), QPointF(20, 18));
    EXPECT_TRUE(bar->SlideRunning());
    EXPECT_DOUBLE_EQ(bar->MoveTarget(), -300.0);
    bar->fTimCon_Timer();
    EXPECT_NEAR(bar->StripLeft(), -300.0 / 7.0, 1e-9);
    for (int i = 0; i < 500 && bar->SlideRunning(); ++i)
        bar->fTimCon_Timer();
    EXPECT_FALSE(bar->SlideRunning());
    EXPECT_EQ(lists::RoundHalfEven(bar->StripLeft()), -300);

    // Beyond the right end: it overshoots by at most one step, then eases back to the end.
    const double end = bar->Viewport()->width() - bar->Strip()->width(); // -1264
    bar->fMove(bar->Strip(), end - 400, true);
    double lowest = 0;
    for (int i = 0; i < 500 && bar->SlideRunning(); ++i) {
        const double before = bar->StripLeft();
        bar->fTimCon_Timer();
        lowest = qMin(lowest, bar->StripLeft());
        if (before < end) {
            EXPECT_GE(bar->StripLeft(), before); // once past the end it only comes back
        }
    }
    EXPECT_GE(lowest, end - 400.0 / 7.0 - 1);
    EXPECT_EQ(lists::RoundHalfEven(bar->StripLeft()), lists::RoundHalfEven(end));

    // The left arrow at the start: one step past 0, then back to -1.
    bar->DoFResize();
    lists::test::SendMouse(
        bar->LeftButton(), QEvent::MouseButtonPress, QPointF(20, 18), Qt::LeftButton, Qt::LeftButton);
    bar->fTimCon_Timer();
    EXPECT_NEAR(bar->StripLeft(), 300.0 / 7.0, 1e-9);
    EXPECT_DOUBLE_EQ(bar->MoveTarget(), -1.0);
    for (int i = 0; i < 500 && bar->SlideRunning(); ++i)
        bar->fTimCon_Timer();
    EXPECT_EQ(lists::RoundHalfEven(bar->StripLeft()), -1);
    lists::test::SendMouse(
        bar->LeftButton(), QEvent::MouseButtonRelease, QPointF(20, 18), Qt::LeftButton, Qt::NoButton);
}

TEST_F(FavoriteTest, DragBeyondOnePixelCancelsTheClickOnlyWhenTheStripScrolls)
{
    QList<QPair<QString, QString>> favourites;
    for (int i = 0; i < 12; ++i)
        favourites.append({ QStringLiteral("很长的收藏网页标题第%1个").arg(i),
            QStringLiteral("http://s%1.example/").arg(i) });
    Make(favourites);
    QSignalSpy open(bar.get(), &mFavorite::FavOpenUrl);
    auto pressMoveRelease = [](QWidget* hit, int dx) {
        lists::test::SendMouse(
            hit, QEvent::MouseButtonPress, QPointF(40, 10), Qt::LeftButton, Qt::LeftButton);
        lists::test::SendMouse(hit, QEvent::MouseMove, QPointF(40 + dx, 10), Qt::NoButton, Qt::LeftButton);
        lists::test::SendMouse(
            hit, QEvent::MouseButtonRelease, QPointF(40 + dx, 10), Qt::LeftButton, Qt::NoButton);
    };
    pressMoveRelease(bar->ItemAt(1).hit, 1);
    EXPECT_EQ(open.count(), 1);
    pressMoveRelease(bar->ItemAt(1).hit, 2);
    EXPECT_EQ(open.count(), 1);
    EXPECT_TRUE(bar->SlideRunning()); // the drag slid the strip
    bar->fMove(bar->Strip(), 0, false);

    // A strip that fits never slides, and any move still opens.
    bar->resize(5000, 28);
    ASSERT_EQ(bar->Viewport()->x(), 0);
    pressMoveRelease(bar->ItemAt(1).hit, 8);
    EXPECT_EQ(open.count(), 2);
    EXPECT_FALSE(bar->SlideRunning());
}

TEST_F(FavoriteTest, RightButtonMenuAndEditPosition)
{
    QList<QPair<QString, QString>> favourites;
    for (int i = 0; i < 12; ++i)
        favourites.append({ QStringLiteral("很长的收藏网页标题第%1个").arg(i),
            QStringLiteral("http://s%1.example/").arg(i) });
    Make(favourites);
    QSignalSpy menu(bar.get(), &mFavorite::ShowRMenu);
    QSignalSpy edit(bar.get(), &mFavorite::FavEdit);
    QSignalSpy remove(bar.get(), &mFavorite::FavDelete);
    QSignalSpy background(bar.get(), &mFavorite::FavOpenBackground);

    lists::test::ClickAt(bar->ItemAt(2).hit, QPointF(10, 12), Qt::RightButton);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_FLOAT_EQ(menu.at(0).at(0).toFloat(), 32 + 300 + 10); // viewport, item, pointer
    EXPECT_FLOAT_EQ(menu.at(0).at(1).toFloat(), 12);
    EXPECT_EQ(bar->ItemIndex(), 2);
    EXPECT_TRUE(bar->PageMenu()->isVisible());
    const QList<QAction*> actions = bar->PageMenu()->actions();
    QStringList captions;
    for (QAction* a : actions)
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions,
        (QStringList {
            "在后台打开(&O)", "-", "编辑(&E)", "复制地址(&C)", "删除(&D)", "-", "分享这个收藏(&S)" }));
    actions.at(2)->trigger();
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.at(0).at(0).toString(), QStringLiteral("http://s2.example/"));
    EXPECT_EQ(edit.at(0).at(1).toInt(), 32 + 300 + 75);
    actions.at(4)->trigger();
    EXPECT_EQ(remove.at(0).at(0).toString(), QStringLiteral("很长的收藏网页标题第2个"));
    actions.at(0)->trigger();
    EXPECT_EQ(background.at(0).at(0).toString(), QStringLiteral("http://s2.example/"));
    bar->PageMenu()->close();
}

// The page menu is open while the bar is rebuilt from changed favourites (an edit elsewhere, an
// extension): its commands act on the favourite it was opened on, wherever that now stands, and
// on nothing once it is gone.
TEST_F(FavoriteTest, PageMenuCommandsFollowTheirFavouriteThroughARebuild)
{
    Make({ { "甲", "http://a.example/" }, { "乙", "http://b.example/" }, { "丙", "http://c.example/" } });
    QSignalSpy edit(bar.get(), &mFavorite::FavEdit);
    QSignalSpy remove(bar.get(), &mFavorite::FavDelete);
    QSignalSpy background(bar.get(), &mFavorite::FavOpenBackground);
    const QList<QAction*> actions = bar->PageMenu()->actions();

    lists::test::ClickAt(bar->ItemAt(2).hit, QPointF(10, 12), Qt::RightButton);
    ASSERT_EQ(bar->ItemIndex(), 2);
    // The first favourite goes: 丙 now stands at 1.
    data.Fav().RemoveAt(0);
    bar->AddFavorites();
    actions.at(4)->trigger();
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(remove.at(0).at(0).toString(), QStringLiteral("丙"));
    actions.at(2)->trigger();
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.at(0).at(0).toString(), QStringLiteral("http://c.example/"));

    // 丙 itself goes, the list now shorter than the index the menu was opened at.
    data.Fav().RemoveAt(1);
    bar->AddFavorites();
    ASSERT_EQ(bar->ItemCount(), 1);
    for (int a : { 0, 2, 3, 4 })
        actions.at(a)->trigger();
    // No favourites at all: the placeholder is no favourite either.
    data.Fav().RemoveAt(0);
    bar->AddFavorites();
    for (int a : { 0, 2, 3, 4 })
        actions.at(a)->trigger();
    EXPECT_EQ(remove.count(), 1);
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(background.count(), 0);
    bar->PageMenu()->close();
}

} // namespace

TEST_F(FavoriteTest, ABarThatMeasuresLaterShowsWhatAnyBarShowsAndEndsWhereItEnds)
{
    mFavorite later(nullptr);
    ShowBarsThatMeasureNowAndLater(later);
    ASSERT_EQ(later.ItemCount(), bar->ItemCount());
    EXPECT_LT(later.Strip()->width(), bar->Strip()->width()); // the far items wait

    // What the bar shows: the same items, at the same places, with the same buttons.
    EXPECT_EQ(later.Viewport()->geometry(), bar->Viewport()->geometry());
    EXPECT_EQ(later.grab().toImage(), bar->grab().toImage());

    later.FinishMeasuring();
    EXPECT_EQ(later.Strip()->width(), bar->Strip()->width());
    for (int i : { 0, 1, 500, 2999 }) {
        SCOPED_TRACE(i);
        EXPECT_EQ(later.ItemAt(i).left, bar->ItemAt(i).left);
        EXPECT_EQ(later.ItemAt(i).width, bar->ItemAt(i).width);
    }
}

TEST_F(FavoriteTest, ABarThatMeasuresLaterSlidesToTheEndOfAllItsItems)
{
    mFavorite later(nullptr);
    ShowBarsThatMeasureNowAndLater(later);

    later.fMove(later.Strip(), -1e9, true); // far past the end: it eases back to it
    EXPECT_EQ(later.Strip()->width(), bar->Strip()->width());
}
