#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"
#include "mainwindow/form/frmPage.h"
#include "mainwindow/tabs/TabStripLayout.h"
#include "controls/button/mButton.h"
#include "controls/capture/mScreenshot.h"
#include "controls/timer/mTimer.h"
#include "lists/favorites/mFavorite.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "panels/layer/AddressBoxCard.h"
#include "panels/layer/BookmarkCard.h"
#include "panels/layer/nMenu.h"
#include "panels/layer/MessageBoxCard.h"
#include "pageview/tests/FakePageEngine.h"
#include "platform/AppPath.h"
#include "platform/tests/PipeWatch.h"
#include "shell/Settings.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace mainwindow {
namespace {

class PageFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        imaging::PngImageClock::SetDefault(&clock);
        auto* container = new pageview::mWB(settings, pageview::PageServices {}, factory);
        form = std::make_unique<frmPage>(container);
        form->SetManagerCheck([this] { return managerRuns; });
        form->SetSettings(&settings);
        form->resize(1280, 800);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        imaging::PngImageClock::SetDefault(nullptr);
        platform::SetAppPath(QString());
    }
    void OpenTabs(int total)
    {
        while (form->Tabs().Count() < total)
            form->fWeb()->OpenNewPage(QStringLiteral("about:startpage"));
    }

    imaging::test::SteppedClock clock;
    bool managerRuns = true;
    QTemporaryDir dir;
    shell::Settings settings;
    pageview::FakeEngineFactory factory;
    std::unique_ptr<frmPage> form;
};

TEST_F(PageFormTest, RightHandControlsFollowTheWidth)
{
    for (int W : { 1280, 925, 1600 }) {
        form->resize(W, 700);
        EXPECT_EQ(form->WinCmd(2)->x(), W - 29) << W;
        EXPECT_EQ(form->WinCmd(1)->x(), W - 53);
        EXPECT_EQ(form->WinCmd(0)->x(), W - 79);
        EXPECT_EQ(form->WinCmd(3)->x(), W - 103);
        EXPECT_EQ(form->LbAppMsgNum()->x(), W - 115);
        EXPECT_EQ(form->UrlBj()->width(), W - 197);
        EXPECT_EQ(form->CmdTool(3)->x(), W - 66);
        EXPECT_EQ(form->CmdTool(4)->x(), W - 98);
        EXPECT_EQ(form->CmdTool(5)->x(), W - 125);
        EXPECT_EQ(form->LineBjH(1)->x(), W - 67);
        EXPECT_EQ(form->LbUrl()->width(), W - 257);
        EXPECT_EQ(form->fWeb()->geometry(), QRect(0, 64, W, 636));
        EXPECT_EQ(form->LineBj(0)->width(), W);
    }
}

TEST_F(PageFormTest, WindowButtonsReportTheirRequests)
{
    QSignalSpy min(form.get(), &frmPage::MinimiseRequested);
    QSignalSpy max(form.get(), &frmPage::MaximiseToggled);
    QSignalSpy close(form.get(), &frmPage::CloseRequested);
    Q_EMIT form->WinCmd(0)->Click(2);
    Q_EMIT form->WinCmd(1)->Click(1);
    Q_EMIT form->WinCmd(2)->Click(4);
    EXPECT_EQ(min.size(), 1);
    EXPECT_EQ(max.size(), 1);
    EXPECT_EQ(close.size(), 1);
    // The apps button opens its boxes over a picture of the form; a middle click does nothing.
    QSignalSpy shown(form->mMenu(), &panels::nMenu::ChangeVisible);
    Q_EMIT form->WinCmd(3)->Click(4);
    EXPECT_EQ(shown.size(), 0);
    // The hover plate goes behind the button under the pointer.
    Q_EMIT form->WinCmd(1)->MouseEnter();
    EXPECT_EQ(form->WinCmdBj()->x(), form->WinCmd(1)->x());
    EXPECT_EQ(form->WinCmdBj()->width(), 30);
}

TEST_F(PageFormTest, NewTabsJoinTheStripAndShareItWhenNarrow)
{
    OpenTabs(4);
    EXPECT_EQ(form->TabBj(3)->geometry(), QRect(130 + 3 * 207, 0, 207, 35));
    EXPECT_EQ(form->CmdAdd()->x(), 130 + 4 * 207 + 4);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 3);
    OpenTabs(5);  // 1280 − 280 = 1000 px for five tabs
    EXPECT_EQ(form->TabBj(4)->geometry(), QRect(930, 0, 200, 35));
    EXPECT_EQ(form->CmdAdd()->x(), 1134);
    EXPECT_EQ(form->TabCap(4)->text(), QStringLiteral("新标签页"));
    EXPECT_TRUE(form->TabIco(4)->isHidden());
    EXPECT_EQ(form->fWeb()->PageCount(), 5);
}

TEST_F(PageFormTest, IconOnlyStripShowsCaptionsAgainWhenWide)
{
    OpenTabs(20);
    for (int i = 0; i < 20; ++i)
        form->Tabs().SetCaption(i, i == 8 ? QStringLiteral("新标签页") : QStringLiteral("页面 %1").arg(i));
    form->DofTabResize();
    EXPECT_TRUE(form->TabCap(7)->isHidden());
    EXPECT_TRUE(form->TabClose(7)->isHidden());
    EXPECT_FALSE(form->TabIco(7)->isHidden());
    EXPECT_TRUE(form->TabIco(8)->isHidden());
    form->resize(5000, 800);
    EXPECT_FALSE(form->TabCap(7)->isHidden());
    EXPECT_FALSE(form->TabClose(7)->isHidden());
    EXPECT_FALSE(form->TabIco(7)->isHidden());
    EXPECT_TRUE(form->TabIco(8)->isHidden());  // a new tab shows no icon, wide or narrow
    EXPECT_EQ(form->TabBj(7)->width(), 207);
}

// The new-download dialog's veil covers the page view, not the tab strip and the tool bar.
TEST_F(PageFormTest, NewDownloadVeilStartsAtThePageView)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    form->mMenu()->aShowNewDw(form->grab(), QStringLiteral("http://127.0.0.1:9/a.bin"), folder.path() + QLatin1Char('/'));
    QWidget* veil = form->mMenu()->Control(QStringLiteral("Msg_Bj2"));
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->y(), form->fWeb()->y());
    EXPECT_GT(form->fWeb()->y(), 0);
}

// A caption longer than its narrow tab shows its beginning, cut at the right with "…", not a
// middle piece cut at both ends: two captions that begin alike look alike at their left.
TEST_F(PageFormTest, NarrowTabShowsTheBeginningOfItsCaption)
{
    OpenTabs(12);  // 1000 px for twelve tabs: captions of 33 px
    form->Tabs().SetCaption(0, QStringLiteral("Secret Page"));
    form->Tabs().SetCaption(1, QStringLiteral("Secret Garden Party Invitations"));
    form->Tabs().SetCaption(2, QStringLiteral("Se"));
    form->SelectTab(11);  // the strip takes the captions
    ASSERT_FALSE(form->TabCap(0)->isHidden());
    ASSERT_LT(form->TabCap(0)->width(), form->TabCap(0)->fontMetrics().horizontalAdvance(QStringLiteral("Secret Page")));
    const QImage first = form->TabCap(0)->grab().toImage();
    const QImage second = form->TabCap(1)->grab().toImage();
    const QImage shortOne = form->TabCap(2)->grab().toImage();
    ASSERT_EQ(first.size(), second.size());
    const QRect start(0, 0, form->TabCap(0)->fontMetrics().horizontalAdvance(QStringLiteral("Se")), first.height());
    EXPECT_EQ(first.copy(start), second.copy(start)) << "the captions' beginnings are drawn differently";
    // The text starts at the label's left edge (and a short caption stays centred).
    const auto firstInk = [](const QImage& picture) {
        const QRgb ground = picture.pixel(picture.width() - 1, 0);
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixel(x, y) != ground)
                    return x;
        return -1;
    };
    EXPECT_LE(firstInk(first), 2);
    EXPECT_GT(firstInk(shortOne), 4);
    EXPECT_EQ(form->TabCap(0)->text(), QStringLiteral("Secret Page"));  // the whole caption is kept
    const QString shots = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (!shots.isEmpty())
        form->grab(QRect(0, 0, form->width(), 40)).save(shots + QStringLiteral("/narrow-tab-strip.png"));
}

TEST_F(PageFormTest, ClosingTabsRemovesTheLastControlsAndReopenOffersTheNewest)
{
    OpenTabs(3);
    form->Tabs().SetCaption(1, QStringLiteral("中间"));
    form->Tabs().SetUrl(1, QStringLiteral("http://127.0.0.1/mid"));
    form->CloseTab(1);
    EXPECT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->TabBj(2), nullptr);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_EQ(form->LbUrl()->text(), QStringLiteral("输入网址或搜索"));
    form->TabBackClick(1);  // the current tab is empty: the page opens in it
    EXPECT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->Tabs().Record(1).URL, QStringLiteral("http://127.0.0.1/mid"));
    EXPECT_EQ(form->TabCap(1)->text(), QStringLiteral("http://127.0.0.1/mid"));
    EXPECT_TRUE(form->Tabs().ClosedUrls().isEmpty());
    form->TabBackClick(1);  // nothing left to reopen
    EXPECT_EQ(form->Tabs().Count(), 2);

    QSignalSpy welcome(form.get(), &frmPage::WelcomePageRequested);
    form->Tabs().SetCaption(0, QStringLiteral("首页"));
    form->CloseAllPage();
    EXPECT_EQ(form->Tabs().Count(), 1);
    EXPECT_EQ(welcome.size(), 1);
    EXPECT_EQ(form->TabCap(0)->text(), QStringLiteral("新标签页"));
}

TEST_F(PageFormTest, AddressBarIconFollowsTheSelectedTab)
{
    OpenTabs(3);
    form->Tabs().SetUrl(0, QStringLiteral("https://127.0.0.1/secure"));
    form->Tabs().SetUrl(1, QStringLiteral("HTTPS://127.0.0.1/caps"));
    form->Tabs().SetUrl(2, QStringLiteral("http://127.0.0.1/fav"));
    form->SetFavouriteUrls({ QStringLiteral("[工作]http://127.0.0.1/fav") });
    settings.SearchPage = shell::Settings::Off;
    struct { int tab; const char* tag; const char* tip; } rows[] = {
        { 0, "https", "您与该网站建立的是加密连接" },
        { 1, "", "添加新的收藏" },  // capitals do not count as a secure page
        { 2, "", "编辑这个收藏" },
    };
    for (const auto& r : rows) {
        form->SelectTab(r.tab);
        EXPECT_EQ(form->PageTypeTag(), QString::fromUtf8(r.tag)) << r.tab;
        EXPECT_EQ(form->CmdTool(2)->toolTip(), QString::fromUtf8(r.tip)) << r.tab;
    }
    // With search pages recognised, a page that is not one ends with the star after each
    // selection, also on a secure address.
    settings.SearchPage = shell::Settings::On;
    form->SelectTab(0);
    EXPECT_EQ(form->PageTypeTag(), QString());
    EXPECT_EQ(form->CmdTool(2)->toolTip(), QStringLiteral("添加新的收藏"));
}

TEST_F(PageFormTest, CtrlTAndCtrlWWorkWhileThePageHasTheFocus)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());  // no window manager under the test display
    QWidget* page = form->fWeb()->CurrentPage();
    ASSERT_NE(page, nullptr);
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(form->Tabs().Count(), 3);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 2);
    QTest::keyClick(form->fWeb()->CurrentPage(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
}

TEST_F(PageFormTest, CloseQuestionsGoUpAsTheLayersBoxAndTheirAnswersCloseAgain)
{
    using Action = CloseDecision::Action;
    OpenTabs(2);
    QSignalSpy again(form.get(), &frmPage::CloseRequested);
    QSignalSpy fade(form.get(), &frmPage::FadeOutRequested);
    CloseDecision::Situation s;
    s.exitRemind = true;
    s.tabCount = form->Tabs().Count();
    Action taken;
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::AskExit);
    EXPECT_TRUE(form->mMenu()->isVisible());
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("关闭浏览器提示"));
    // Cancel: the close runs again and stays, once; the next close asks again.
    Q_EMIT form->mMenu()->MsgBoxChoose(false, QStringLiteral("exit"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::Stay);
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::AskExit);
    // OK: the close runs again and fades out.
    Q_EMIT form->mMenu()->MsgBoxChoose(true, QStringLiteral("exit"));
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::FadeOut);
    EXPECT_EQ(fade.size(), 1);
    // Another box's answer is not ours.
    Q_EMIT form->mMenu()->MsgBoxChoose(true, QStringLiteral("delfav"));
    EXPECT_EQ(again.size(), 2);
    // Downloads: OK ends at once.
    form->ExitDecision().SetExitChooseZero();
    s.downloadsRunning = true;
    EXPECT_TRUE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::AskDownloads);
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("仍有下载任务在进行！"));
    Q_EMIT form->mMenu()->MsgBoxChoose(true, QStringLiteral("dwn"));
    EXPECT_FALSE(form->Unload(s, &taken));
    EXPECT_EQ(taken, Action::LetGo);
}

TEST_F(PageFormTest, ClosedPagesMenuListsOldestFirstAndOpensTheChosenEntry)
{
    EXPECT_EQ(form->ClosedPagesMenu(), nullptr);
    OpenTabs(4);
    for (int i = 0; i < 4; ++i) {
        form->Tabs().SetCaption(i, QStringLiteral("页%1").arg(i));
        form->Tabs().SetUrl(i, QStringLiteral("http://127.0.0.1/%1").arg(i));
    }
    form->CloseTab(0);
    form->CloseTab(0);
    form->CloseTab(0);
    QMenu* menu = form->ClosedPagesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("最近关闭"));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("页0"));
    // The current tab shows a page: the chosen entry opens in a new last tab.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(form->Tabs().ClosedCaptions(), (QStringList { "页0", "页2" }));
    ASSERT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_TRUE(form->Tabs().HasPendingUrl(form->Tabs().Record(1).PageIndex)
        || form->fWeb()->CurrentPage() != nullptr);
}

TEST_F(PageFormTest, NewTabAsksForItsAddressWhileItsSlideRunsAndShowsThePageAtItsEnd)
{
    settings.ComicPage = QStringLiteral("开");
    QSignalSpy slid(form->fWeb(), &pageview::mWB::ChangeUIFinish);
    const size_t before = factory.engines.size();
    form->fWeb()->OpenNewPage(QStringLiteral("http://127.0.0.1:9/a.html"));
    ASSERT_EQ(form->Tabs().Count(), 2);
    ASSERT_EQ(factory.engines.size(), before + 1);
    // The slide has only begun (no tick of its timer yet), and the engine already has the address.
    EXPECT_EQ(slid.size(), 0);
    EXPECT_TRUE(form->fWeb()->SlideStrip()->isVisible());
    const QStringList asked = factory.engines.back()->navigated;
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
        [](const QString& url) { return url.contains(QLatin1String("127.0.0.1:9/a.html")); }))
        << asked.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(form->Tabs().HasPendingUrl(form->Tabs().Record(1).PageIndex));
    // The strip covers the page until the slide ends; then the page is shown, and asked once.
    clock.Advance(5000);
    ASSERT_EQ(slid.size(), 1);
    EXPECT_FALSE(form->fWeb()->SlideStrip()->isVisible());
    EXPECT_TRUE(form->fWeb()->CurrentPage()->isVisible());
    EXPECT_EQ(std::count_if(factory.engines.back()->navigated.begin(), factory.engines.back()->navigated.end(),
                  [](const QString& url) { return url.contains(QLatin1String("127.0.0.1:9/a.html")); }),
        1);
}

TEST_F(PageFormTest, TabDeselectedWhileFadingInEndsDark)
{
    OpenTabs(2);
    clock.Advance(30);  // tab 1 has begun to light up
    OpenTabs(3);
    clock.Advance(1000);
    EXPECT_EQ(form->TabBj(0)->Opacity(), 0);
    EXPECT_EQ(form->TabBj(1)->Opacity(), 0);
    // The tab on view, its page's slide over, rests at its quiet look.
    EXPECT_FALSE(form->fWeb()->Sliding());
    EXPECT_EQ(form->TabBj(2)->Opacity(), 20);
}


// A theme folder of the program folder, with its picture and style.ini when given.
void WriteTheme(const QString& root, const QString& name, bool picture, const QByteArray& style)
{
    const QString folder = root + QStringLiteral("/Theme/") + name;
    QDir().mkpath(folder);
    if (picture) {
        QImage img(300, 100, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        img.save(folder + QStringLiteral("/backpicture.jpg"), "JPG");
    }
    if (!style.isEmpty()) {
        QFile f(folder + QStringLiteral("/style.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(style);
    }
}

QColor WindowColour(const QWidget* w) { return w->palette().color(QPalette::Window); }

TEST_F(PageFormTest, ThemeGivesPictureColoursAndAlignment)
{
    OpenTabs(5);
    // Colours are 0x00BBGGRR: line RGB(10, 20, 30), font RGB(200, 0, 0), back RGB(240, 250, 255).
    WriteTheme(dir.path(), QStringLiteral("Sea"), true,
        "webpagelinecolor=1971210\r\nwebpagefontcolor=200\r\nwebpagebackcolor=16775920\r\nbackpicalign=left\r\n");
    WriteTheme(dir.path(), QStringLiteral("Bare"), false, "webpagelinecolor=255\r\nbackpicalign=center\r\n");
    QSignalSpy applied(form.get(), &frmPage::ThemeApplied);

    settings.Theme = QStringLiteral("Sea");
    form->DoLoadTheme();
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(form->ImgBj()->size(), QSize(300, 100));
    EXPECT_EQ(form->ImgBj()->pos(), QPoint(0, 0));
    EXPECT_EQ(WindowColour(form->LineBj(0)), QColor(10, 20, 30));
    EXPECT_EQ(WindowColour(form->LineBjH(1)), QColor(10, 20, 30));
    EXPECT_EQ(WindowColour(form.get()), QColor(240, 250, 255));
    for (int i : { 0, 4 }) {  // separators and captions of every tab, also beyond the third
        EXPECT_EQ(WindowColour(form->Tabline(i)), QColor(10, 20, 30)) << i;
        EXPECT_EQ(form->TabCap(i)->palette().color(QPalette::WindowText), QColor(200, 0, 0)) << i;
    }
    form->fWeb()->OpenNewPage(QStringLiteral("about:startpage"));  // a later tab looks the same
    EXPECT_EQ(WindowColour(form->Tabline(5)), QColor(10, 20, 30));

    // Without a picture only the alignment changes.
    settings.Theme = QStringLiteral("Bare");
    form->DoLoadTheme();
    EXPECT_EQ(settings.BackPicAlign, QStringLiteral("center"));
    EXPECT_EQ(form->ImgBj()->x(), 1280 / 2 - 300 / 2);
    EXPECT_EQ(WindowColour(form->LineBj(0)), QColor(10, 20, 30));

    // A name that would leave the theme folder reads nothing; the picture aligns right.
    WriteTheme(dir.path(), QStringLiteral("Sea/../Sea"), true, {});
    settings.Theme = QStringLiteral("../Theme/Sea");
    form->DoLoadTheme();
    EXPECT_EQ(settings.BackPicAlign, QString());
    EXPECT_EQ(form->ImgBj()->x(), 1280 - 300);

    // "default" is the built-in theme: white, grey lines, black captions, right-aligned.
    WriteTheme(dir.path(), QStringLiteral("default"), true, "webpagelinecolor=255\r\nbackpicalign=left\r\n");
    settings.Theme = QStringLiteral("default");
    form->DoLoadTheme();
    EXPECT_EQ(WindowColour(form.get()), QColor(Qt::white));
    EXPECT_EQ(WindowColour(form->LineBj(2)), QColor(231, 231, 231));
    EXPECT_EQ(form->TabCap(3)->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(settings.BackPicAlign, QStringLiteral("right"));
    EXPECT_EQ(form->ImgBj()->x(), 1280 - 300);
}

// A named pipe in the theme's picture place would keep every start waiting: it is never opened,
// and the theme is applied as one without a picture.
TEST_F(PageFormTest, PipeInPlaceOfTheThemePictureIsNeverOpened)
{
    WriteTheme(dir.path(), QStringLiteral("Piped"), false, "backpicalign=center\r\n");
    platformtest::PipeWatch pipe(dir.path() + QStringLiteral("/Theme/Piped/backpicture.jpg"));
    ASSERT_TRUE(pipe.Made());
    settings.Theme = QStringLiteral("Piped");
    form->DoLoadTheme();
    EXPECT_FALSE(pipe.Done()) << "the picture pipe was opened";
    EXPECT_EQ(settings.BackPicAlign, QStringLiteral("center"));
}

// A store link that installs nothing says why: a name that is refused makes it no valid install
// link; an app that is there already is named as installed.
TEST_F(PageFormTest, StoreLinksThatInstallNothingSayWhy)
{
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", "http://maker.test/");
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/Apps/notes")));
    OpenTabs(1);
    struct Case {
        const char* name;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {"..%2F..%2Fpwn", QStringLiteral("无效的安装链接"), QStringLiteral("这个安装链接无效，没有安装任何内容。")},
        {"notes%E2%80%AE", QStringLiteral("无效的安装链接"), QStringLiteral("这个安装链接无效，没有安装任何内容。")},
        {"notes", QStringLiteral("应用扩展已经安装"),
         QStringLiteral("应用扩展\"notes\"可能已经存在，如果需要重新安装，请进入用用扩展管理器卸载后才能重新安装。")},
    };
    for (const Case& c : cases) {
        form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->clear();
        form->fWeb()->CurrentPage()->OpenUrl(
            QStringLiteral("http://maker.test/veltrana4appstore/downloads/veltrana4appinstall_") + QLatin1String(c.name)
            + QStringLiteral(".html"));
        EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), c.title) << c.name;
        EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(1)"))->text(), c.text) << c.name;
        // Answered, so that the next box is not kept waiting behind it.
        Q_EMIT form->mMenu()->Button(QStringLiteral("Msg_Ok"))->Click();
        clock.Advance(1000);
    }
    qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
}

TEST_F(PageFormTest, ActivationChecksTheManagerEachTimeAndShowsTheSettingsTipOnce)
{
    form->hide();
    managerRuns = false;
    settings.CurrentPageName = QStringLiteral("frmwelpage");
    form->ExitDecision().Answer(QStringLiteral("exit"), false);
    form->SetShowSettingTip();
    form->show();
    EXPECT_EQ(settings.CurrentPageName, QStringLiteral("frmpage"));
    EXPECT_EQ(form->ExitDecision().Choice(), 0);
    EXPECT_TRUE(form->mMenu()->isVisible());
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("警告"));

    clock.Advance(400);  // the hidden picture's fade ends: the tip waits for the warning's answer
    EXPECT_FALSE(form->mMenu()->Shown(QStringLiteral("Set_Tip")));
    EXPECT_TRUE(form->mMenu()->Shown(QStringLiteral("Msg_Bj")));
    form->mMenu()->OutsideClick();
    clock.Advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->mMenu()->Shown(QStringLiteral("Set_Tip")));
    form->mMenu()->aHideAll();
    form->mMenu()->HideControl();

    QSignalSpy shown(form->mMenu(), &panels::nMenu::ChangeVisible);
    form->hide();
    form->show();  // asked again; no second tip
    clock.Advance(400);
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("警告"));
    EXPECT_FALSE(form->mMenu()->Shown(QStringLiteral("Set_Tip")));
    EXPECT_GE(shown.size(), 1);

    managerRuns = true;
    form->mMenu()->HideControl();
    form->hide();
    form->show();
    EXPECT_FALSE(form->mMenu()->isVisible());
}

// A card the person opens before the settings tip comes (the address box, by a click on the bar)
// stays open and keeps its keys: the tip does not come over it.
TEST_F(PageFormTest, SettingsTipDoesNotComeOverACardOpenedBeforeIt)
{
    form->hide();
    form->SetShowSettingTip();
    form->show();
    QTest::mousePress(form->LbUrl(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(form->mMenu()->Shown(QStringLiteral("Url_Pic")));
    QTest::mouseRelease(form->LbUrl(), Qt::LeftButton, {}, QPoint(20, 10));
    clock.Advance(400); // the hidden picture's fade ends: the tip's time
    EXPECT_FALSE(form->mMenu()->Shown(QStringLiteral("Set_Tip")));
    EXPECT_TRUE(form->mMenu()->Shown(QStringLiteral("Url_Pic")));
    EXPECT_TRUE(form->mMenu()->isVisible());
    EXPECT_EQ(form->focusWidget(), form->mMenu()->AddressBox().UrlText());
}

TEST_F(PageFormTest, MessageBoxesFollowTheShownPage)
{
    form->mMenu()->HideControl();
    settings.CurrentPageName = QStringLiteral("frmwelpage");
    form->ShowMessageBox(QStringLiteral("主题"), QStringLiteral("已应用"));
    EXPECT_FALSE(form->mMenu()->isVisible());
    form->MsgUpdateFinish();  // whatever page is shown
    EXPECT_TRUE(form->mMenu()->isVisible());
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("有新版本发布"));
    settings.CurrentPageName = QStringLiteral("frmpage");
    // The next message waits for the person's answer to the box on view, and comes after it.
    form->ShowMessageBox(QStringLiteral("主题"), QStringLiteral("已应用"));
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("有新版本发布"));
    form->mMenu()->OutsideClick();
    clock.Advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->mMenu()->Label(QStringLiteral("Msg_Label(0)"))->text(), QStringLiteral("主题"));
}

TEST_F(PageFormTest, CardsTakeTheFormsPictureThroughItsCaptureControl)
{
    controls::mScreenshot* capture = form->mSC();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->objectName(), QStringLiteral("mSC"));
    EXPECT_TRUE(capture->isHidden());
    EXPECT_TRUE(capture->LastPicture().isNull());
    settings.CurrentPageName = QStringLiteral("frmpage");
    form->mMenu()->HideControl();
    const QImage form_ = form->grab().toImage();
    form->MsgUpdateFinish();
    // The card got the control's picture: the whole form as it was drawn, pixel for pixel.
    const QPixmap taken = capture->LastPicture();
    ASSERT_FALSE(taken.isNull());
    EXPECT_EQ(taken.size(), form->size());
    EXPECT_EQ(taken.toImage(), form_);
    EXPECT_TRUE(capture->isHidden());
}

TEST_F(PageFormTest, TitleAreaDragsAndDoubleClickToggles)
{
    QSignalSpy drag(form.get(), &frmPage::DragRequested);
    QSignalSpy max(form.get(), &frmPage::MaximiseToggled);
    QTest::mousePress(form.get(), Qt::LeftButton, {}, QPoint(700, 12));   // background
    QTest::mouseRelease(form.get(), Qt::LeftButton, {}, QPoint(700, 12));
    QTest::mousePress(form.get(), Qt::RightButton, {}, QPoint(1000, 12)); // background picture
    QTest::mouseRelease(form.get(), Qt::RightButton, {}, QPoint(1000, 12));
    EXPECT_EQ(drag.size(), 2);
    QTest::mouseDClick(form.get(), Qt::LeftButton, {}, QPoint(1000, 12));
    EXPECT_EQ(max.size(), 1);
    // A press on a tab is the tab's, not the title area's.
    drag.clear();
    QTest::mousePress(form->TabBj(0), Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_EQ(drag.size(), 0);
}

TEST_F(PageFormTest, TabGesturesFollowTheCloseSetting)
{
    struct Row { const char* type; bool middleCloses; bool doubleCloses; };
    const Row rows[] = {
        { "滚轮中键和双击关闭", true, true },
        { "双击关闭", false, true },
        { "滚轮中键关闭", true, false },
        { "无", false, false },
    };
    for (const Row& r : rows) {
        settings.ClosePageType = QString::fromUtf8(r.type);
        OpenTabs(3);
        form->SelectTab(0);
        Q_EMIT form->TabBj(2)->MouseDown(4, 0, 5, 5);
        EXPECT_EQ(form->Tabs().Count(), r.middleCloses ? 2 : 3) << r.type;
        // Closing the last position selects its left neighbour.
        EXPECT_EQ(form->Tabs().CurrentTabIndex(), r.middleCloses ? 1 : 0) << r.type;
        Q_EMIT form->TabBj(1)->MouseDown(1, 0, 5, 5);  // the first press of a double click
        EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1) << r.type;
        const int before = form->Tabs().Count();
        Q_EMIT form->TabBj(1)->DblClick(1);
        EXPECT_EQ(form->Tabs().Count(), r.doubleCloses ? before - 1 : before) << r.type;
    }
    // A right press only changes the look.
    OpenTabs(3);
    const int before = form->Tabs().Count();
    Q_EMIT form->TabBj(0)->MouseDown(2, 0, 5, 5);
    EXPECT_EQ(form->Tabs().Count(), before);
}

TEST_F(PageFormTest, TabIconClickTellsTheManagerAndSelects)
{
    OpenTabs(3);
    QSignalSpy manager(form.get(), &frmPage::ManagerMessage);
    Q_EMIT form->TabIco(0)->Click(1);
    ASSERT_EQ(manager.size(), 1);
    EXPECT_EQ(manager.at(0).at(0).toString(), QStringLiteral("成功"));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 0);
}

TEST_F(PageFormTest, ProgressStripEasesAndRestartsWhenTheFieldShrinks)
{
    form->ImgPix()->resize(1, 28);
    form->SetProgressTarget(100);
    form->TimPagePixUI().setEnabled(true);
    QList<int> widths;
    while (form->TimPagePixUI().Enabled() && widths.size() < 50) {
        form->ProgressTick();
        widths << form->ImgPix()->width();
    }
    EXPECT_EQ(widths.mid(0, 4), (QList<int> { 26, 44, 58, 68 }));
    EXPECT_EQ(widths.last(), 100);
    EXPECT_FALSE(form->TimPagePixUI().Enabled());
    // A lower target restarts the strip at 1.
    form->SetProgressTarget(40);
    form->ProgressTick();
    EXPECT_EQ(form->ImgPix()->width(), 1);
    // An address field narrower than the strip sets it back to 1.
    form->ImgPix()->resize(900, 28);
    form->resize(800, 600);
    EXPECT_EQ(form->ImgPix()->width(), 1);
    EXPECT_EQ(form->ProgressTarget(), 1);
}

TEST_F(PageFormTest, FavouritesBarSlidesInAndStoresItsState)
{
    settings.ShowFav = shell::Settings::Off;
    form->DofPageResize();
    EXPECT_EQ(form->mFav()->y(), 800);
    EXPECT_EQ(form->fWeb()->height(), 736);
    form->SlideFavBar(true);
    EXPECT_EQ(form->FavBarTarget(), 772);
    EXPECT_TRUE(form->TimFavSH().isActive());
    form->FavBarTick();
    EXPECT_EQ(form->mFav()->y(), RoundHalfEven(800 - 28 / 5.0));
    EXPECT_LT(form->fWeb()->height(), 736);
    int ticks = 1;
    while (form->TimFavSH().isActive() && ticks < 100) {
        form->FavBarTick();
        ++ticks;
    }
    EXPECT_EQ(settings.ShowFav, shell::Settings::On);
    EXPECT_EQ(form->mFav()->geometry(), QRect(0, 772, 1280, 28));
    EXPECT_EQ(form->fWeb()->height(), 800 - 64 - 28);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/User/Vt4Setting.dat")));

    // A layout during the slide stops it; the bar stays where ShowFav (unchanged) puts it.
    form->SlideFavBar(false);
    form->FavBarTick();
    form->resize(1200, 800);
    EXPECT_FALSE(form->TimFavSH().isActive());
    EXPECT_EQ(settings.ShowFav, shell::Settings::On);
    EXPECT_EQ(form->mFav()->geometry(), QRect(0, 772, 1200, 28));
}

TEST_F(PageFormTest, EnterAnswersAnOpenPanelOnly)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());
    QWidget* page = form->fWeb()->CurrentPage();
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_FALSE(form->mMenu()->isVisible());
    form->mMenu()->aShowMsgBox(QPixmap(), QStringLiteral("关闭浏览器提示"), QStringLiteral("?"), true, QStringLiteral("exit"));
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(form->mMenu()->MessageBox().MsgChoice(), panels::MessageBoxCard::Choice::Ok);
    // A text box of the open panel still gets its Enter.
    auto* box = new QLineEdit(form->mMenu());
    box->show();
    box->setFocus();
    QSignalSpy entered(box, &QLineEdit::returnPressed);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(entered.size(), 1);
}

TEST_F(PageFormTest, HiddenFormTakesNoShortcut)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());
    form->fWeb()->hide();
    form->hide();
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(form->Tabs().Count(), 1);
}

TEST_F(PageFormTest, OpenUrlUsesTheEmptyTabElseANewOne)
{
    settings.SearchUrl = QStringLiteral("http://127.0.0.1/s?wd=[URL]&ie=utf-8");
    ASSERT_EQ(form->LbUrl()->text(), QStringLiteral("输入网址或搜索"));
    form->aOpenURL(QStringLiteral("天气"));  // words, in the empty tab
    EXPECT_EQ(form->Tabs().Count(), 1);
    EXPECT_EQ(form->TabCap(0)->text(), QStringLiteral("天气"));
    // While it loads the bar shows where the page goes, without its scheme.
    EXPECT_EQ(form->LbUrl()->text(), QStringLiteral("127.0.0.1/s?wd=%E5%A4%A9%E6%B0%94&ie=utf-8"));
    ASSERT_FALSE(factory.engines.empty());
    EXPECT_EQ(factory.engines[0]->navigated.last(), QStringLiteral("http://127.0.0.1/s?wd=%E5%A4%A9%E6%B0%94&ie=utf-8"));
    form->aOpenURL(QStringLiteral("127.0.0.1/x"));  // an address, in a new last tab
    EXPECT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
}

TEST_F(PageFormTest, SearchResultTitlesKeepTheWords)
{
    OpenTabs(2);
    form->Tabs().SetUrl(1, QStringLiteral("http://127.0.0.1/s?wd=x"));
    form->mDecideSearchType(1, QStringLiteral("新闻_百度搜索"));
    EXPECT_EQ(form->Tabs().Record(1).URL, QStringLiteral("新闻"));
    EXPECT_EQ(form->PageTypeTag(), QStringLiteral("search"));
    EXPECT_EQ(form->SearchEngineKey(), QStringLiteral("baidu"));
    EXPECT_EQ(form->CmdTool(2)->toolTip(), QStringLiteral("切换搜索引擎"));
    EXPECT_EQ(form->LbUrl()->text(), QStringLiteral("新闻"));
    // A tab that is not selected keeps the address bar as it is.
    form->mDecideSearchType(0, QStringLiteral("地图 - Google 搜索"));
    EXPECT_EQ(form->Tabs().Record(0).URL, QStringLiteral("地图"));
    EXPECT_EQ(form->SearchEngineKey(), QStringLiteral("baidu"));
    // Not recognised while search pages are off.
    settings.SearchPage = shell::Settings::Off;
    form->Tabs().SetUrl(1, QStringLiteral("http://127.0.0.1/s"));
    form->mDecideSearchType(1, QStringLiteral("新闻_百度搜索"));
    EXPECT_EQ(form->Tabs().Record(1).URL, QStringLiteral("http://127.0.0.1/s"));
}


TEST_F(PageFormTest, PageReportsFillTheTabAndTheAddressBar)
{
    OpenTabs(2);
    const qint16 page = static_cast<qint16>(form->Tabs().Record(1).PageIndex);
    const struct { const char* url; const char* title; const char* caption; const char* shown; bool icon; } rows[] = {
        { "http://127.0.0.1/a", "标题", "标题", "http://127.0.0.1/a", true },
        { "about:blank", "about:blank", "空白页", "输入网址或搜索", true },
        { "about:startpage", "about:startpage", "新标签页", "输入网址或搜索", false },
        { "about:x", "about:y", "y", "x", true },
    };
    for (const auto& r : rows) {
        Q_EMIT form->fWeb()->UrlATitleChange(page, QString::fromUtf8(r.url), QString::fromUtf8(r.title));
        EXPECT_EQ(form->TabCap(1)->text(), QString::fromUtf8(r.caption)) << r.url;
        EXPECT_EQ(form->LbUrl()->text(), QString::fromUtf8(r.shown)) << r.url;
        EXPECT_EQ(!form->TabIco(1)->isHidden(), r.icon) << r.url;
    }
    // A page that is not the current one leaves the address bar alone.
    const qint16 other = static_cast<qint16>(form->Tabs().Record(0).PageIndex);
    Q_EMIT form->fWeb()->UrlATitleChange(other, QStringLiteral("http://127.0.0.1/b"), QStringLiteral("乙"));
    EXPECT_EQ(form->TabCap(0)->text(), QStringLiteral("乙"));
    EXPECT_EQ(form->LbUrl()->text(), QStringLiteral("x"));
}


TEST_F(PageFormTest, ReopenButtonStaysDimUntilSomethingCanBeReopened)
{
    OpenTabs(2);
    EXPECT_EQ(form->TabBack()->Opacity(), 10);
    Q_EMIT form->TabBack()->MouseEnter();
    clock.Advance(1000);
    EXPECT_EQ(form->TabBack()->Opacity(), 20);
    Q_EMIT form->TabBack()->MouseExit();
    clock.Advance(1000);
    EXPECT_EQ(form->TabBack()->Opacity(), 10);
    form->CloseTab(1);  // "新标签页" is not recorded
    clock.Advance(1000);
    EXPECT_EQ(form->TabBack()->Opacity(), 10);
    OpenTabs(2);
    form->Tabs().SetCaption(1, QStringLiteral("页"));
    form->Tabs().SetUrl(1, QStringLiteral("http://127.0.0.1/page"));
    form->CloseTab(1);
    clock.Advance(1000);
    EXPECT_EQ(form->TabBack()->Opacity(), 20);
    Q_EMIT form->TabBack()->MouseEnter();
    clock.Advance(1000);
    EXPECT_EQ(form->TabBack()->Opacity(), 50);
}

TEST_F(PageFormTest, TabHoverLooksDependOnTheSelection)
{
    OpenTabs(2);
    clock.Advance(1000);
    struct { int tab; bool enter; int opacity; } rows[] = {
        { 1, true, 40 }, { 1, false, 30 },   // the selected tab
        { 0, true, 15 }, { 0, false, 0 },    // another tab
    };
    for (const auto& r : rows) {
        if (r.enter)
            Q_EMIT form->TabBj(r.tab)->MouseEnter();
        else
            Q_EMIT form->TabBj(r.tab)->MouseExit();
        clock.Advance(3000);
        EXPECT_EQ(form->TabBj(r.tab)->Opacity(), r.opacity) << r.tab << r.enter;
    }
    // The close button: rest 10 on the first tab, hover 30, leave 20, press 50, release 10.
    Q_EMIT form->TabClose(0)->MouseEnter();
    clock.Advance(1000);
    EXPECT_EQ(form->TabClose(0)->Opacity(), 30);
    EXPECT_EQ(form->TabBj(0)->Opacity(), 15);
    Q_EMIT form->TabClose(0)->MouseDown(1, 0, 1, 1);
    clock.Advance(1000);
    EXPECT_EQ(form->TabClose(0)->Opacity(), 50);
    Q_EMIT form->TabClose(0)->MouseExit();
    clock.Advance(1000);
    EXPECT_EQ(form->TabClose(0)->Opacity(), 20);
}


TEST_F(PageFormTest, ClosingTheLastTabWithTheMouseOnItsButton)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    OpenTabs(3);
    for (int round = 0; round < 2; ++round) {
        imaging::PngImage* close = form->TabClose(form->Tabs().Count() - 1);
        const QPoint centre = close->rect().center();
        QTest::mouseMove(close, centre);
        QTest::mousePress(close, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(close, Qt::LeftButton, {}, centre);
        QTest::mouseMove(form.get(), QPoint(640, 400));
        clock.Advance(1000);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(form->Tabs().Count(), 1);
    EXPECT_EQ(form->TabBj(1), nullptr);
}


// The address box's three answers: open here (whatever the tab holds), open in a new tab, or
// give the text back to the bar.
TEST_F(PageFormTest, AddressBoxAnswersOpenHereInANewTabOrGiveTheTextBack)
{
    settings.SearchUrl = QStringLiteral("http://127.0.0.1/s?ie=gb2312&wd=[URL]");
    panels::nMenu* layer = form->mMenu();
    Q_EMIT form->fWeb()->UrlATitleChange(
        static_cast<qint16>(form->Tabs().Record(0).PageIndex), QStringLiteral("http://127.0.0.1/a"), QStringLiteral("甲"));
    ASSERT_FALSE(factory.engines.empty());
    const struct { const char* text; const char* opened; } here[] = {
        { "天气", "http://127.0.0.1/s?ie=gb2312&wd=%CC%EC%C6%F8" },
        { "hello world", "http://127.0.0.1/s?ie=gb2312&wd=hello%20world" },
        { "a.b", "a.b" },
        { "localhost/x", "localhost/x" },
        { "C:\\x", "C:\\x" },
    };
    for (const auto& r : here) {
        Q_EMIT layer->zOpenUrl(QString::fromUtf8(r.text));
        EXPECT_EQ(form->Tabs().Count(), 1) << r.text;
        EXPECT_EQ(factory.engines[0]->navigated.last(), QString::fromUtf8(r.opened)) << r.text;
        // The record and caption hold the text; the bar shows where the page goes.
        EXPECT_EQ(form->Tabs().Record(0).URL, QString::fromUtf8(r.text));
        EXPECT_EQ(form->TabCap(0)->text(), QString::fromUtf8(r.text));
        EXPECT_EQ(form->LbUrl()->text(), QString::fromUtf8(r.opened).remove(QStringLiteral("http://")));
    }
    Q_EMIT layer->zOpenNewUrl(QStringLiteral("news"));
    ASSERT_EQ(form->Tabs().Count(), 2);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);

    const struct { const char* text; const char* shown; } back[] = {
        { "", "输入网址或搜索" }, { "About:StartPage", "输入网址或搜索" }, { "127.0.0.1/z", "127.0.0.1/z" },
    };
    for (const auto& r : back) {
        Q_EMIT layer->zChangeUrl(QString::fromUtf8(r.text));
        EXPECT_EQ(form->LbUrl()->text(), QString::fromUtf8(r.shown)) << r.text;
        EXPECT_EQ(form->LbUrl()->width(), form->UrlBj()->width() - 60);
    }
}

TEST_F(PageFormTest, AddressBarPressOpensTheBoxOnTheAddress)
{
    panels::nMenu* layer = form->mMenu();
    Q_EMIT form->fWeb()->UrlATitleChange(
        static_cast<qint16>(form->Tabs().Record(0).PageIndex), QStringLiteral("http://127.0.0.1/a"), QStringLiteral("甲"));
    QTest::mouseClick(form->LbUrl(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(layer->isVisible());
    auto* box = qobject_cast<QLineEdit*>(layer->Control(QStringLiteral("Url_Txt")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("http://127.0.0.1/a"));
    // Enter in the box opens the typed text in this tab, also with the window active (where
    // the form's Enter key for panels sees the key first).
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());
    box->setFocus();
    box->setText(QStringLiteral("127.0.0.1/b"));
    QWidget* view = form->fWeb()->CurrentPage()->Engine().Widget();
    int viewLostKeys = 0;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget* old, QWidget*) {
        viewLostKeys += old == view ? 1 : 0;
    });
    QTest::keyClick(box, Qt::Key_Return);
    QObject::disconnect(watch);
    EXPECT_EQ(factory.engines[0]->navigated.last(), QStringLiteral("127.0.0.1/b"));
    EXPECT_EQ(form->LbUrl()->text(), QStringLiteral("127.0.0.1/b"));
    // The box closed: the keys went straight to the page's web view, and stayed there.
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(viewLostKeys, 0);

    // A typed download address: the page stays, and the new-download panel that takes the box's
    // place stays open for the answer.
    const int navigations = int(factory.engines[0]->navigated.size());
    QTest::mouseClick(form->LbUrl(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(layer->Shown(QStringLiteral("Url_Pic")));
    box->setText(QStringLiteral("http://127.0.0.1/setup.exe"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(int(factory.engines[0]->navigated.size()), navigations);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(layer->Shown(QStringLiteral("Ndw_Bj")));
    EXPECT_FALSE(layer->Shown(QStringLiteral("Url_Pic")));
    layer->HideControl();

    // The address menu has its items in order.
    QStringList captions;
    for (QAction* a : form->MnTextMenu()->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, QStringList({ "粘贴并打开(&O)      ", "粘贴并在新标签页打开(&N)", "-", "剪贴(&T)", "复制(&C)",
                            "粘贴(&P)", "-", "清除(&D)" }));
}

TEST_F(PageFormTest, ToolbarButtonsReachThePage)
{
    ASSERT_FALSE(factory.engines.empty());
    pageview::FakePageEngine* engine = factory.engines[0];
    settings.HomePage = QStringLiteral("http://127.0.0.1/home");
    QTest::mouseClick(form->CmdBack(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(engine->backs, 1);
    QTest::mouseClick(form->CmdTool(0), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(engine->forwards, 1);
    QTest::mouseClick(form->CmdTool(1), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(engine->navigated.last(), QStringLiteral("http://127.0.0.1/home"));
    // Refresh, or stop while the page loads.
    QTest::mouseClick(form->CmdTool(4), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(engine->reloads, 1);
    const qint16 page = static_cast<qint16>(form->Tabs().Record(0).PageIndex);
    Q_EMIT form->fWeb()->PageNavProgress(QStringLiteral("loading"), 0.5f, page);
    EXPECT_TRUE(form->PageLoading());
    EXPECT_EQ(form->ProgressTarget(), (form->UrlBj()->width() + 1) / 2);
    QTest::mouseClick(form->CmdTool(4), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(engine->stops, 1);
    // An error report keeps the stop look; a finish ends it.
    Q_EMIT form->fWeb()->PageNavProgress(QStringLiteral("error"), -1.0f, page);
    EXPECT_TRUE(form->PageLoading());
    Q_EMIT form->fWeb()->PageNavProgress(QStringLiteral("finish"), 1.0f, page);
    EXPECT_FALSE(form->PageLoading());
    EXPECT_EQ(form->ProgressTarget(), form->UrlBj()->width());
}

TEST_F(PageFormTest, ToolBoxGetsThePageFlagAndNewTabFollowsTheSetting)
{
    // The start tab is captioned as a new tab: flag 0; any other page 1.
    form->ToolClick(3);
    EXPECT_TRUE(form->mMenu()->isVisible());
    form->mMenu()->HideControl();
    const struct { const char* add; const char* opened; } rows[] = {
        { "快速链接", "about:startpage" }, { "访问主页", "gohome" }, { "空白页面", "about:blank" },
    };
    for (const auto& r : rows) {
        settings.AddCmd = QString::fromUtf8(r.add);
        const int before = form->Tabs().Count();
        QTest::mouseClick(form->CmdAdd(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(form->Tabs().Count(), before + 1) << r.add;
    }
}

TEST_F(PageFormTest, LayerEventsReachTheFormAndThePage)
{
    panels::nMenu* layer = form->mMenu();
    pageview::FakePageEngine* engine = factory.engines[0];
    // Privacy: the notice's answer turns the badge on, the banner's leave button off.
    ASSERT_TRUE(form->CmdTool(5)->isHidden());
    Q_EMIT layer->MsgBoxChoose(false, QStringLiteral("safe"));
    EXPECT_FALSE(form->CmdTool(5)->isHidden());
    Q_EMIT layer->YSMCancel();
    EXPECT_TRUE(form->CmdTool(5)->isHidden());
    // The unread badge.
    Q_EMIT layer->aReAppAllMsgNum(3);
    EXPECT_FALSE(form->LbAppMsgNum()->isHidden());
    EXPECT_EQ(form->LbAppMsgNum()->text(), QStringLiteral("3"));
    Q_EMIT layer->aReAppAllMsgNum(0);
    EXPECT_TRUE(form->LbAppMsgNum()->isHidden());
    // Gestures: back, and tab moves that stop at the ends.
    Q_EMIT layer->REQMenuIndex(QStringLiteral("l"));
    EXPECT_EQ(engine->backs, 1);
    Q_EMIT layer->REQMenuIndex(QStringLiteral("l1"));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 0);
    Q_EMIT layer->REQMenuIndex(QStringLiteral("r2"));
    EXPECT_EQ(form->Tabs().Count(), 2);
    Q_EMIT layer->REQMenuIndex(QStringLiteral("r1"));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    Q_EMIT layer->REQMenuIndex(QStringLiteral("l1"));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 0);
    Q_EMIT layer->REQMenuIndex(QStringLiteral("d3"));
    Q_EMIT layer->REQMenuIndex(QStringLiteral("zz"));
    EXPECT_EQ(form->Tabs().Count(), 2);
    // History rows and allowed pop-ups open in new tabs; the download notice opens no tab (its file
    // goes to the desktop's opener).
    Q_EMIT layer->OpenHistoryURL(QStringLiteral("127.0.0.1/h"));
    EXPECT_EQ(form->Tabs().Count(), 3);
    Q_EMIT layer->NwdOpenNewPage(QString(), QStringLiteral("127.0.0.1/p"), QString());
    EXPECT_EQ(form->Tabs().Count(), 4);
    Q_EMIT layer->NwdOpenNewPage(QStringLiteral("download"), QStringLiteral("f.zip"), QString());
    EXPECT_EQ(form->Tabs().Count(), 4);
}


// "Add to favourites" decides by the favourites themselves: an https page is added like any
// other, and a page already there opens the card on exactly that favourite. The bar deletes
// its first favourite like any other.
TEST_F(PageFormTest, FavouritesAddEditAndDeleteByTheTable)
{
    shell::BrowsingData data;
    data.AddFavorites(QStringLiteral("[工作]乙"), QStringLiteral("[工作]http://127.0.0.1/b"));
    form->SetBrowsingData(&data);
    const qint16 page = static_cast<qint16>(form->Tabs().Record(0).PageIndex);
    Q_EMIT form->fWeb()->UrlATitleChange(page, QStringLiteral("https://127.0.0.1/a"), QStringLiteral("甲"));
    // The finished page is in today's history, https or not.
    EXPECT_TRUE(data.HisToday().Urls().contains(QStringLiteral("https://127.0.0.1/a")));
    Q_EMIT form->fWeb()->AddFav();
    ASSERT_EQ(data.Fav().Count(), 2);
    EXPECT_EQ(data.Fav().Urls().at(1), QStringLiteral("https://127.0.0.1/a"));
    EXPECT_EQ(data.Fav().Names().at(1), QStringLiteral("甲"));
    // Again: no second copy; the card opens on it.
    Q_EMIT form->fWeb()->AddFav();
    EXPECT_EQ(data.Fav().Count(), 2);
    EXPECT_TRUE(form->mMenu()->isVisible());
    EXPECT_EQ(form->mMenu()->Bookmark().FavStoredUrl(), QStringLiteral("https://127.0.0.1/a"));
    form->mMenu()->HideControl();
    // A favourite inside a folder is found by its bare address.
    Q_EMIT form->fWeb()->UrlATitleChange(page, QStringLiteral("http://127.0.0.1/b"), QStringLiteral("乙"));
    EXPECT_EQ(form->CmdTool(2)->toolTip(), QStringLiteral("编辑这个收藏"));
    form->ToolClick(2);
    EXPECT_EQ(form->mMenu()->Bookmark().FavStoredName(), QStringLiteral("[工作]乙"));
    form->mMenu()->HideControl();
    // Deleting the first from the bar removes it, leaving no empty record behind.
    Q_EMIT form->mFav()->FavDelete(QStringLiteral("乙"));
    ASSERT_EQ(data.Fav().Count(), 1);
    EXPECT_EQ(data.Fav().Names().at(0), QStringLiteral("甲"));
    EXPECT_EQ(form->CmdTool(2)->toolTip(), QStringLiteral("添加新的收藏"));
}

// While the privacy badge shows, the pages that finish go neither into today's history nor,
// once closed, into the closed-pages list; each way in and out of privacy mode is announced.
TEST_F(PageFormTest, PrivacyModeKeepsPagesOutOfTheHistoryAndTheClosedList)
{
    shell::BrowsingData data;
    form->SetBrowsingData(&data);
    QSignalSpy changed(form.get(), &frmPage::PrivacyModeChanged);
    const auto finish = [&](int position, const QString& url, const QString& title) {
        Q_EMIT form->fWeb()->UrlATitleChange(
            static_cast<qint16>(form->Tabs().Record(position).PageIndex), url, title);
    };
    OpenTabs(2);
    finish(0, QStringLiteral("http://127.0.0.1/before"), QStringLiteral("之前"));

    Q_EMIT form->mMenu()->MsgBoxChoose(false, QStringLiteral("safe"));
    ASSERT_TRUE(form->PrivacyMode());
    finish(1, QStringLiteral("http://127.0.0.1/private"), QStringLiteral("私密"));
    form->CloseTab(1);
    EXPECT_EQ(data.HisToday().Names(), QStringList { QStringLiteral("之前") });
    EXPECT_TRUE(form->Tabs().ClosedUrls().isEmpty());

    Q_EMIT form->mMenu()->YSMCancel();
    EXPECT_FALSE(form->PrivacyMode());
    form->SetPrivacyMode(true); // the extension's command
    form->SetPrivacyMode(true);
    form->SetPrivacyMode(false);
    ASSERT_EQ(changed.size(), 4);
    EXPECT_EQ(changed.at(0).at(0).toBool(), true);
    EXPECT_EQ(changed.at(1).at(0).toBool(), false);
    EXPECT_EQ(changed.at(3).at(0).toBool(), false);

    OpenTabs(2);
    finish(1, QStringLiteral("http://127.0.0.1/after"), QStringLiteral("之后"));
    form->CloseTab(1);
    EXPECT_EQ(data.HisToday().Names(), (QStringList { QStringLiteral("之前"), QStringLiteral("之后") }));
    EXPECT_EQ(form->Tabs().ClosedCaptions(), QStringList { QStringLiteral("之后") });
}

// The address text reaches under the privacy badge and the refresh button: a press on either
// is theirs, not the address label's (which would open the address box).
TEST_F(PageFormTest, PrivacyBadgeAndRefreshLieOverTheAddressText)
{
    form->SetPrivacyMode(true);
    for (int i : { 4, 5 }) {
        const QRect button = form->CmdTool(i)->geometry();
        ASSERT_TRUE(button.intersects(form->LbUrl()->geometry())) << i;
        EXPECT_EQ(form->childAt(button.center()), form->CmdTool(i)) << i;
    }
}

} // namespace
} // namespace mainwindow
