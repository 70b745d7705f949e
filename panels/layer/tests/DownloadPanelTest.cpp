#include "panels/layer/tests/DownloadsFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

#include <functional>
#include <vector>

namespace panels::test {
namespace {

const QString kUrlA = QStringLiteral("http://127.0.0.1:9/files/a.zip");
const QString kUrlB = QStringLiteral("http://127.0.0.1:9/files/b.iso");
const QString kUrlC = QStringLiteral("http://127.0.0.1:9/files/c.tar.gz");

TEST_F(DownloadsTest, PanelOpensEmptyDockedRightAndClosesWithDwnHide)
{
    layer->aShowDownload(Picture());
    EXPECT_EQ(host->Take(), (QStringList { "ChangeSize", "ChangeVisible(1)" }));
    EXPECT_EQ(layer->Control("Dwn_Bj")->geometry(), QRect(1000 - 266, 0, 266, 700));
    EXPECT_EQ(layer->Control("Dwn_Cmd")->pos(), QPoint(1000 - 85, 0));
    EXPECT_EQ(layer->Control("Dwn_Pic")->geometry(), QRect(1000 - 248, 0, 248, 700));
    EXPECT_EQ(layer->Control("Dwn_Box")->geometry(), QRect(0, 40, 249, 660));
    EXPECT_FALSE(Shown("Dwn_Pic"));
    EXPECT_FALSE(Shown("Dwn_List(0)")); // the template
    EXPECT_FALSE(Shown("Dwn_Line"));
    EXPECT_TRUE(Shown("Dwn_CmdDwn"));
    Settle();
    EXPECT_TRUE(Shown("Dwn_Pic"));
    EXPECT_EQ(Opacity("Dwn_Bj"), 100);
    EXPECT_EQ(layer->DwnBasy(), "s");

    emit layer->Image("Dwn_CmdDwn")->Click(1);
    Settle();
    EXPECT_EQ(host->Take(), (QStringList { "DwnHide", "ChangeVisible(0)" }));
    EXPECT_FALSE(Shown("Dwn_Bj"));
}

TEST_F(DownloadsTest, CloseButtonShowsItsPressedLookAndRestoresItOnLeaving)
{
    layer->aShowDownload(Picture());
    Settle();
    imaging::PngImage* close = layer->Image("Dwn_CmdDwn");
    imaging::PngImage* back = layer->Image("Dwn_CmdDwnBj");
    emit close->MouseDown(1, 0, 5, 5);
    Settle();
    EXPECT_EQ(close->Opacity(), 50);
    EXPECT_TRUE(close->ShadowEnabled());
    emit close->MouseExit(); // released outside: the leave restores the look
    Settle();
    EXPECT_EQ(close->Opacity(), 100);
    EXPECT_FALSE(close->ShadowEnabled());
    emit close->MouseUp(1, 0, 500, 500); // no longer pressed: nothing
    EXPECT_EQ(back->grayScale(), 8);
    EXPECT_TRUE(Shown("Dwn_Bj"));
}

TEST_F(DownloadsTest, ReportsReachTheItemOfTheirIdOnlyWhetherThePanelIsShownOrNot)
{
    Download(kUrlA);
    Download(kUrlB);
    ASSERT_EQ(layer->Downloads().DwnCount(), 2);
    layer->HideControl(); // reports keep coming while the panel is closed
    ASSERT_EQ(Item(1)->DwnId(), "1");

    layer->GetDwnMessage(Progress("1", 40));
    EXPECT_EQ(Item(1)->GetPixNum(), 40);
    EXPECT_EQ(Item(0)->GetPixNum(), 0);

    // Reports that must reach no item, each leaving both as they were.
    const QString t = QStringLiteral("\\\\\\");
    const QStringList strays = {
        Progress("01", 90), // a leading zero is another ID
        Progress("", 90),
        "veltranadownloaderback://PGS=90" + t + "TP=Downloading" + t, // no ID at all
        "veltranadownloaderback://URL=http://x/?ID=1" + t + "PGS=90" + t + "TP=success"
            + t, // "ID=" inside a value
        "ID=1", // no progress, no type: nothing to show
        QString(),
        QStringLiteral("\\\\\\\\\\\\ID=\r\n1\\\\\\PGS=abc\\\\\\TP=?"),
        QString(70000, QLatin1Char('x')),
    };
    for (const QString& m : strays)
        layer->GetDwnMessage(m);
    EXPECT_EQ(Item(1)->GetPixNum(), 40);
    EXPECT_EQ(Item(1)->GetDwnType(), "d");
    EXPECT_EQ(Item(0)->GetPixNum(), 0);
    EXPECT_FALSE(Item(1)->FinishedMark()->isVisibleTo(Item(1)));
}

TEST_F(DownloadsTest, ExitCheckSeesEveryRunningDownloadWhateverItsProgress)
{
    EXPECT_EQ(layer->DwnBasy(), "s"); // empty list
    Download(kUrlA);
    EXPECT_EQ(layer->DwnBasy(), "d"); // started, no report yet
    layer->GetDwnMessage(Progress("0", 80)); // past half way
    EXPECT_EQ(layer->DwnBasy(), "d");
    layer->GetDwnMessage(Failed("0", 80));
    EXPECT_EQ(layer->DwnBasy(), "s");
    Download(kUrlB);
    layer->GetDwnMessage(Success("1", target + "b.iso"));
    EXPECT_EQ(layer->DwnBasy(), "s");
    emit Item(0)->StartButton()->Click(1); // continued
    EXPECT_EQ(layer->DwnBasy(), "d");
}

TEST_F(DownloadsTest, AnItemThatGainsTheFocusPushesTheItemsBelowDown)
{
    Download(kUrlA);
    Download(kUrlB);
    Download(kUrlC);
    QWidget* list = layer->Control("Dwn_LstBox");
    EXPECT_EQ(Item(0)->y(), 1);
    EXPECT_EQ(Item(1)->y(), 29);
    EXPECT_EQ(Item(2)->y(), 57);
    EXPECT_EQ(list->height(), 85);

    Item(0)->GotFocus();
    EXPECT_EQ(Item(0)->height(), 56);
    EXPECT_EQ(Item(1)->y(), 57);
    EXPECT_EQ(Item(2)->y(), 85);
    EXPECT_EQ(list->height(), 113);
    Item(0)->LostFocus();
    EXPECT_EQ(Item(2)->y(), 57);
    EXPECT_EQ(list->height(), 85);
}

// Real presses through the window: the press on another item's button moves the focus (the
// focused item shrinks) before the button sees the press, and the button must still get its click.
TEST_F(DownloadsTest, AButtonOfAnotherItemActsThoughThePressMovesTheFocus)
{
    Download(kUrlA);
    Download(kUrlB);
    Download(kUrlC);
    Settle();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QWindow* window = host->windowHandle();
    const auto at = [this](QWidget* w, QPoint local = QPoint(15, 15)) { return w->mapTo(host.get(), local); };
    const auto click = [window](QPoint p) {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
    };
    struct Case
    {
        int focused, pressed;
        QString gone;
    };
    // Each case deletes the pressed download with its own close button.
    const Case cases[] = { { 0, 2, kUrlC }, { 0, 1, kUrlB } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gone.toStdString());
        click(at(Item(c.focused), QPoint(120, 10)));
        ASSERT_EQ(Item(c.focused)->height(), 56);
        sent.clear();
        const int count = layer->Downloads().DwnCount();
        QWidget* button = Item(c.pressed)->CloseButton();
        const QPoint p = at(button);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(Item(c.focused)->height(), 28); // the focus moved with the press
        EXPECT_EQ(at(button), p) << "the button left the pointer before its release";
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].contains("TYPE=cancel")) << sent[0].toStdString();
        EXPECT_TRUE(sent[0].contains(c.gone)) << sent[0].toStdString();
        EXPECT_EQ(layer->Downloads().DwnCount(), count - 1);
    }
    // Once the press is over the list closes up again.
    ASSERT_EQ(layer->Downloads().DwnCount(), 1);
    click(at(Item(0), QPoint(120, 10)));
    EXPECT_EQ(Item(0)->y(), 1);
    EXPECT_EQ(layer->Control("Dwn_LstBox")->height(), 1 + Item(0)->height());
}

// Drags: the grabbed point follows the pointer; on release every tick takes three quarters of
// the distance back into range.
TEST_F(DownloadsTest, ListSpringsBackIntoRangeAfterADrag)
{
    struct Case
    {
        const char* name;
        int items;
        float dragBy;
        std::vector<double> tops;
    };
    const Case cases[] = {
        { "long list pulled down", 40, 100, { 25, 6.25, 1.5625, 0 } },
        { "short list pushed up", 3, -40, { -10, -2.5, -0.625, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.items; ++i)
            Download(QStringLiteral("http://127.0.0.1:9/%1/%2.bin").arg(c.name).arg(i));
        ASSERT_DOUBLE_EQ(layer->Downloads().DwnListTop(), 0);
        emit Item(0)->MouseDown(1, 0, 10, 5);
        emit Item(0)->MouseMove(1, 0, 10, 5 + c.dragBy / 2);
        emit Item(0)->MouseMove(1, 0, 10, 5 + c.dragBy / 2);
        EXPECT_DOUBLE_EQ(layer->Downloads().DwnListTop(), c.dragBy);
        EXPECT_EQ(layer->Control("Dwn_LstBox")->y(), int(c.dragBy));
        emit Item(0)->MouseUp(1, 0, 10, 5);
        EXPECT_TRUE(layer->Downloads().DwnSpringRunning());
        for (double top : c.tops) {
            layer->Downloads().DwnLstTimTick();
            EXPECT_DOUBLE_EQ(layer->Downloads().DwnListTop(), top);
        }
        EXPECT_FALSE(layer->Downloads().DwnSpringRunning());
        // Clear the list for the next case.
        while (layer->Downloads().DwnHasItems())
            Item(0)->DoDeleteDwn();
    }
}

TEST_F(DownloadsTest, AWheelNotchMovesAnOpenListOnlyOnceThePanelStands)
{
    Download(kUrlA); // opens the panel
    layer->HideControl();
    layer->aShowDownload(Picture());
    layer->SetScroll(true); // still fading in
    EXPECT_DOUBLE_EQ(layer->Downloads().DwnListTop(), 0);
    Settle();
    layer->SetScroll(true);
    EXPECT_DOUBLE_EQ(layer->Downloads().DwnListTop(), 15);
    layer->SetScroll(false);
    EXPECT_DOUBLE_EQ(layer->Downloads().DwnListTop(), 0);
    layer->SetScroll(false);
    EXPECT_DOUBLE_EQ(layer->Downloads().DwnListTop(), -15);
    EXPECT_TRUE(layer->Downloads().DwnSpringRunning());
}

TEST_F(DownloadsTest, ButtonsAndMenuSendTheSameRequests)
{
    Download(kUrlA, "a.zip");
    sent.clear();
    lists::jDwnList* item = Item(0);

    emit item->StopButton()->Click(1);
    emit item->StartButton()->Click(1);
    emit item->MouseDown(2, 0, 10, 5); // the menu, for element 0
    MenuAction(layer->Downloads().DwnMenu(), "MnStartDownload")->trigger(); // running: pause
    emit item->MouseDown(2, 0, 10, 5);
    MenuAction(layer->Downloads().DwnMenu(), "MnStartDownload")->trigger(); // paused: continue
    layer->Downloads().DwnMenu()->hide();

    const QStringList expected = {
        Request("0", kUrlA, "stop"),
        Request("0", kUrlA, "continue", "a.zip", target),
        Request("0", kUrlA, "stop"),
        Request("0", kUrlA, "continue", "a.zip", target),
    };
    EXPECT_EQ(sent, expected);
}

// A row whose file the worker named (the request named none) shows that name, but its resume
// names no file: the worker that resumes it, a new one among them, takes the name the answer that
// carries the file gives, not the address's one reported while nothing had come yet.
TEST_F(DownloadsTest, AResumeNamesNoFileWhenTheWorkerNamedIt)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/get?id=3");
    Download(url, "");
    Download(kUrlA, "a.zip");
    const QString why = QStringLiteral("服务器返回错误 503");
    layer->GetDwnMessage(companions::DownloadReports::Failure(Back, "0", 0, 0, why, "get"));
    layer->GetDwnMessage(companions::DownloadReports::Failure(Back, "1", 0, 0, why));
    ASSERT_EQ(Item(0)->Caption(), "get");
    sent.clear();
    emit Item(0)->StartButton()->Click(1);
    emit Item(1)->StartButton()->Click(1);
    EXPECT_EQ(sent,
        (QStringList { Request("0", url, "continue", "", target), Request("1", kUrlA, "continue", "a.zip", target) }));
}

TEST_F(DownloadsTest, MenuOffersWhatTheItemsStateAllows)
{
    Download(kUrlA, "a.zip");
    struct Case
    {
        const char* name;
        QString report;
        bool open;
        bool start;
        QString caption;
    };
    const Case cases[] = {
        { "running", Progress("0", 30), false, true, "暂停下载(&S)" },
        { "failed", Failed("0", 30), false, true, "开始/继续下载(&S)" },
        { "finished", Success("0", target + "a.zip"), true, false, "" },
    };
    QMenu* menu = layer->Downloads().DwnMenu();
    EXPECT_EQ(menu->title(), "下载管理菜单");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->GetDwnMessage(c.report);
        emit Item(0)->MouseDown(2, 0, 10, 5);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(MenuAction(menu, "MnOpen")->isVisible(), c.open);
        EXPECT_EQ(MenuAction(menu, "MnStartDownload")->isVisible(), c.start);
        if (c.start) {
            EXPECT_EQ(MenuAction(menu, "MnStartDownload")->text(), c.caption);
        }
        EXPECT_TRUE(MenuAction(menu, "MnCopyUrl")->isVisible());
        EXPECT_TRUE(MenuAction(menu, "MnDeleteDownload")->isVisible());
        EXPECT_TRUE(MenuAction(menu, "MnOpenFloder")->isVisible());
        menu->hide();
    }
}

TEST_F(DownloadsTest, OpenFileOpensTheSavedFileAndOpenFolderItsFolder)
{
    // A folder whose name contains the file's name is kept whole.
    const QString inner = target + "a.zip.d/";
    ASSERT_TRUE(QDir().mkpath(inner));
    layer->aShowNewDw(Picture(), kUrlA, inner);
    Settle();
    Press("Ndw_Start");
    Settle();
    QFile saved(inner + "a.zip");
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.close();
    layer->GetDwnMessage(Success("0", inner + "a.zip"));
    EXPECT_TRUE(host->log.contains("DwnFinish(a.zip," + inner + ")"));

    emit Item(0)->MouseDown(2, 0, 10, 5);
    layer->Downloads().DwnMenu()->hide();
    MenuAction(layer->Downloads().DwnMenu(), "MnOpen")->trigger();
    MenuAction(layer->Downloads().DwnMenu(), "MnOpenFloder")->trigger();
    MenuAction(layer->Downloads().DwnMenu(), "MnCopyUrl")->trigger();
    EXPECT_EQ(opened, (QStringList { inner + "a.zip", target + "a.zip.d" }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kUrlA);
}

// A success report may name any path: "open file" opens only a file that lies in the item's own
// folder (links followed), and "open folder" stays with that folder.
TEST_F(DownloadsTest, OpenFileOpensNothingOutsideTheItemsFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.filePath("run.sh");
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(outside, target + "link.sh"));
    QDir().mkpath(target + "sub");
    QFile nested(target + "sub/n.bin");
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.close();

    const QString cases[] = { outside, target + "../" + QFileInfo(elsewhere.path()).fileName() + "/run.sh",
        target + "link.sh", target + "sub/n.bin", target + "missing.bin" };
    int id = 0;
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        Download(QStringLiteral("http://127.0.0.1:9/f%1.bin").arg(id));
        layer->GetDwnMessage(Success(QString::number(id), path));
        opened.clear();
        emit Item(id)->MouseDown(2, 0, 10, 5);
        layer->Downloads().DwnMenu()->hide();
        MenuAction(layer->Downloads().DwnMenu(), "MnOpen")->trigger();
        MenuAction(layer->Downloads().DwnMenu(), "MnOpenFloder")->trigger();
        EXPECT_EQ(opened, QStringList { target });
        ++id;
    }
}

TEST_F(DownloadsTest, DeletingAMiddleItemMovesTheWholeDownloadsBelowAndKeepsIdsUnique)
{
    Download(kUrlA);
    Download(kUrlB);
    Download(kUrlC);
    layer->GetDwnMessage(Success("2", target + "c.tar.gz"));
    layer->GetDwnMessage(Progress("1", 45));
    sent.clear();

    emit Item(1)->CloseButton()->Click(1);
    EXPECT_EQ(sent, QStringList { Request("1", kUrlB, "cancel") });
    ASSERT_EQ(layer->Downloads().DwnCount(), 2);
    // Element 1 is now the third download, with everything it showed.
    lists::jDwnList* moved = Item(1);
    EXPECT_EQ(moved->DwnId(), "2");
    EXPECT_EQ(moved->URL(), kUrlC);
    EXPECT_EQ(moved->GetDwnType(), "success");
    EXPECT_EQ(moved->GetPixNum(), 100);
    EXPECT_TRUE(moved->FinishedMark()->isVisibleTo(moved));
    EXPECT_FALSE(moved->StopButton()->isVisibleTo(moved));
    EXPECT_EQ(moved->y(), 29);
    EXPECT_EQ(layer->Control("Dwn_List(1)"), moved);
    EXPECT_EQ(layer->Control("Dwn_LstBox")->height(), 57);

    // The next download gets an ID that no download of this run had: its start reaches a
    // manager that still knows "1" and "2".
    sent.clear();
    Download("http://127.0.0.1:9/files/d.bin");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith("veltranadownload://ID=3\\\\\\")) << sent[0].toStdString();
    EXPECT_EQ(Item(2)->DwnId(), "3");
    layer->GetDwnMessage(Progress("3", 12));
    EXPECT_EQ(Item(2)->GetPixNum(), 12);
}

TEST_F(DownloadsTest, DeletingTheOnlyItemLeavesAnEmptyPanel)
{
    Download(kUrlA);
    layer->GetDwnMessage(Success("0", target + "a.zip"));
    sent.clear();
    emit Item(0)->MouseDown(2, 0, 10, 5);
    layer->Downloads().DwnMenu()->hide();
    MenuAction(layer->Downloads().DwnMenu(), "MnDeleteDownload")->trigger(); // finished ones are cancelled too
    EXPECT_EQ(sent, QStringList { Request("0", kUrlA, "cancel") });
    EXPECT_FALSE(layer->Downloads().DwnHasItems());
    ASSERT_EQ(layer->Downloads().DwnCount(), 1);
    EXPECT_EQ(Item(0)->Caption(), "标题");
    EXPECT_EQ(Item(0)->GetPixNum(), 0);
    EXPECT_FALSE(Shown("Dwn_List(0)"));
    EXPECT_FALSE(Shown("Dwn_Line"));
    EXPECT_EQ(layer->DwnBasy(), "s");
    layer->GetDwnMessage(Progress("0", 50)); // the deleted download's late report
    EXPECT_EQ(Item(0)->GetPixNum(), 0);

    Download(kUrlA); // the same address may be fetched again
    EXPECT_TRUE(layer->Downloads().DwnHasItems());
    EXPECT_EQ(Item(0)->DwnId(), "1");
    EXPECT_TRUE(Shown("Dwn_List(0)"));
    EXPECT_FALSE(Item(0)->FinishedMark()->isVisibleTo(Item(0)));
}

// A control of the host beneath the layer (a window button, the page): the presses that reach it.
class Beneath : public QWidget
{
public:
    using QWidget::QWidget;
    QStringList seen;
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        seen << QStringLiteral("press %1,%2").arg(e->position().x()).arg(e->position().y());
        if (onPress)
            onPress();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        seen << QStringLiteral("release %1,%2").arg(e->position().x()).arg(e->position().y());
    }
};

// A left click on the host's window: the toolkit gives the press to the widget on top there and
// the release to the widget that took the press.
void ClickOn(QWidget* host, const QPoint& at)
{
    QTest::mousePress(host->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, {}, at);
}

// A press beside the download panel or the notice bar, or anywhere on the settings tip (its own
// face too), closes it and goes on, with its release, to what lies beneath; beside the cards that
// ask or stand for a choice it stays on the layer.
TEST_F(DownloadsTest, APressBesideAPassingCardGoesOnToWhatLiesBeneath)
{
    auto* under = new Beneath(host.get());
    under->setGeometry(100, 300, 500, 100);
    under->show();
    struct Row
    {
        const char* name;
        std::function<void()> open;
        const char* card;
        bool beneath;
        QPoint at = QPoint(150, 360); // beside every card
    };
    const std::vector<Row> rows = {
        { "download panel", [this] { layer->aShowDownload(Picture()); }, "Dwn_Bj", true },
        { "finished notice", [this] { layer->aShowNwd(Picture(), "a.zip", "{URL}", "download", target); },
            "Nwd_Bj", true },
        { "settings tip", [this] { layer->aShowSettingTip(Picture()); }, "Set_Tip", true },
        { "settings tip, on its face", [this] { layer->aShowSettingTip(Picture()); }, "Set_Tip", true,
            QPoint(500, 350) },
        { "message box", [this] { layer->aShowMsgBox(Picture(), "t", "m", true, "exit"); }, "Msg_Bj", false },
        { "new-download dialog", [this] { layer->aShowNewDw(Picture(), "http://127.0.0.1:9/a.zip", target); },
            "Ndw_Bj", false },
        { "page properties", [this] { layer->aShowPagePPg(Picture(), "t", "http://127.0.0.1/"); }, "Pg_Bj",
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.open();
        // The tip stands only a moment: it is pressed while it stands.
        if (QString::fromLatin1(row.card) != QLatin1String("Set_Tip"))
            Settle();
        ASSERT_TRUE(Shown(row.card));
        under->seen.clear();
        host->Take();
        ClickOn(host.get(), row.at);
        if (row.beneath) {
            const QPoint local = row.at - under->pos();
            const QString where = QStringLiteral("%1,%2").arg(local.x()).arg(local.y());
            EXPECT_EQ(under->seen, (QStringList { "press " + where, "release " + where }));
            Settle();
            EXPECT_FALSE(Shown(row.card));
            EXPECT_TRUE(host->log.contains(QStringLiteral("ChangeVisible(0)"))) << host->log.join(' ').toStdString();
        } else {
            EXPECT_TRUE(under->seen.isEmpty()) << under->seen.join(' ').toStdString();
        }
        layer->HideControl();
    }
}

// Under a page top the panel docks below it, and what stands above it (the window's buttons)
// stays in reach: a press there closes the panel and reaches the button with its release, also
// when the button opens a card on the layer at once.
TEST_F(DownloadsTest, UnderAPageTopThePanelLeavesTheWindowsButtonsInReach)
{
    layer->NewDownload().SetPageTop(64);
    auto* button = new Beneath(host.get());
    button->setGeometry(1000 - 29, 2, 30, 30);
    button->show();
    button->onPress = [this] { layer->aShowMsgBox(Picture(), "t", "m", true, "dwn"); };
    layer->aShowDownload(Picture());
    Settle();
    EXPECT_EQ(layer->Control("Dwn_Bj")->geometry(), QRect(1000 - 266, 64, 266, 700 - 64));
    EXPECT_EQ(layer->Control("Dwn_Cmd")->pos(), QPoint(1000 - 85, 64));
    EXPECT_EQ(layer->Control("Dwn_Pic")->geometry(), QRect(1000 - 248, 64, 248, 700 - 64));
    EXPECT_EQ(layer->Control("Dwn_Box")->geometry(), QRect(0, 40, 249, 700 - 64 - 40));

    ClickOn(host.get(), QPoint(1000 - 14, 17));
    EXPECT_EQ(button->seen, (QStringList { "press 15,15", "release 15,15" }));
    Settle();
    EXPECT_TRUE(Shown("Msg_Bj"));
    EXPECT_FALSE(Shown("Dwn_Bj"));
}

} // namespace
} // namespace panels::test
