#include "controls/button/mButton.h"
#include "pageview/mWN.h"
#include "pageview/panels/ErrorPanel.h"
#include "pageview/panels/StartPanel.h"
#include "pageview/tests/FakePageEngine.h"
#include "platform/AppPath.h"
#include "shell/OpenedBy.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace pageview;

namespace {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

class PageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        qputenv("VELTRANA_ADDRESS_PRODUCTHOME", "http://maker.test/");
        services.SendMessageToManager = [this](const QString& m) { sent << m; };
        services.AddDebugLine = [this](const QString& m) { trace << m; };
        services.ShowMonitor = [this] { ++monitorShown; };
        services.ShowAbout = [this] { ++aboutShown; };
        services.LoadAppData = [this] { ++appDataLoads; };
        services.DoLoadTheme = [this] { ++themeLoads; };
        services.ShowMessageBox = [this](const QString& t, const QString& x) { boxes << t + QLatin1Char('|') + x; };
        services.AppInstallIcon = [] { return QByteArray("\x89PNG-placeholder"); };
        // What the browser is told to await, with the number of messages sent by then.
        services.InstallRequested = [this](bool theme, const QString& installerUrl, const QString& folder, const QObject*) {
            requested << QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(theme ? "theme" : "app"), installerUrl, folder).arg(sent.size());
        };
        services.ChooseSaveFile = [this](const QString&, const QString&) { return chosenFile; };
        auto owned = std::make_unique<FakePageEngine>();
        engine = owned.get();
        view = std::make_unique<mWN>(settings, services, std::move(owned));
        view->resize(800, 600);
    }
    void TearDown() override
    {
        view.reset();
        platform::SetAppPath(QString());
        qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME");
    }
    PageEngineClient* client() const { return engine->client_; }
    QString AppFolder(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }

    QTemporaryDir dir;
    shell::Settings settings;
    PageServices services;
    FakePageEngine* engine = nullptr;
    std::unique_ptr<mWN> view;
    QStringList sent, trace, boxes, requested;
    QString chosenFile; // what the person picks in the save dialog
    int monitorShown = 0, aboutShown = 0, appDataLoads = 0, themeLoads = 0;
};

TEST_F(PageViewTest, StartsOnTheStartPage)
{
    EXPECT_EQ(engine->navigated, QStringList{QStringLiteral("about:startpage")});
    EXPECT_EQ(view->ReZoom(), 100);
    EXPECT_FALSE(view->zNoAnimation()); // the start panel appears when the start page completes
    engine->Complete(QStringLiteral("about:startpage"));
    EXPECT_TRUE(view->zNoAnimation());
    EXPECT_EQ(view->PageTitle(), QStringLiteral("起始页"));
    EXPECT_TRUE(view->PageUrl().isEmpty());
}

struct OpenCase {
    const char* name;
    const char* home;
    const char* asked;
    const char* opened;
};

class PageViewOpenTest : public PageViewTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PageViewOpenTest, OpensTheRightAddress)
{
    const OpenCase& c = GetParam();
    settings.HomePage = QString::fromUtf8(c.home);
    engine->navigated.clear();
    view->OpenUrl(QString::fromUtf8(c.asked));
    EXPECT_EQ(engine->navigated, QStringList{QString::fromUtf8(c.opened)});
}

const OpenCase kOpenCases[] = {
    {"HomeMarker", "http://home.test/", "gohome", "http://home.test/"},
    {"HomeMarkerWithoutHome", "", "gohome", "about:startpage"},
    {"Empty", "x", "", "about:startpage"},
    {"ClosedPage", "x", "about:vtclose", "about:startpage"},
    {"BlankUnchanged", "x", "about:blank", "about:blank"},
    {"MarkerIsExact", "http://home.test/", "GoHome", "GoHome"},
    {"Ordinary", "x", "www.example.com", "www.example.com"},
};
INSTANTIATE_TEST_SUITE_P(Addresses, PageViewOpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageViewTest, InternalAddressesAreHandledNotLoaded)
{
    QSignalSpy before(view.get(), &mWN::BeforeNav);
    EXPECT_FALSE(engine->Link(QStringLiteral("Veltrana://MONITOR/")));
    EXPECT_EQ(monitorShown, 1);
    EXPECT_FALSE(engine->Link(QStringLiteral("veltrana://about/")));
    EXPECT_EQ(aboutShown, 1);
    EXPECT_EQ(before.count(), 0);
    // Without its final "/" the monitor address is an ordinary navigation.
    EXPECT_TRUE(engine->Link(QStringLiteral("veltrana://monitor")));
    EXPECT_EQ(monitorShown, 1);
    EXPECT_EQ(before.count(), 1);
}

TEST_F(PageViewTest, BeforeNavReportsTheTopLevelOnly)
{
    engine->title = QString();
    view->OpenUrl(QStringLiteral("http://a.test/"));
    engine->Complete(QStringLiteral("http://a.test/"));
    static_cast<PageEngineClient*>(engine->client_)->EngineTitleChange(QStringLiteral("Old page"));
    QSignalSpy before(view.get(), &mWN::BeforeNav);
    EXPECT_TRUE(engine->Link(QStringLiteral("http://b.test/go?to=http://c.test/")));
    EXPECT_TRUE(engine->Link(QStringLiteral("http://frame.test/"), false));
    EXPECT_TRUE(engine->Link(QStringLiteral("about:vtclose")));
    ASSERT_EQ(before.count(), 2);
    EXPECT_EQ(before.at(0).at(0).toString(), QStringLiteral("b.test/go?to=c.test/"));
    EXPECT_EQ(before.at(0).at(1).toString(), QStringLiteral("Old page"));
    EXPECT_EQ(before.at(1).at(0).toString(), QString());
}

TEST_F(PageViewTest, DownloadLinkIsCancelledAndHandedOn)
{
    QSignalSpy downloads(view.get(), &mWN::ReFileDownload);
    QSignalSpy before(view.get(), &mWN::BeforeNav);
    EXPECT_FALSE(engine->Link(QStringLiteral("http://a.test/setup.exe?v=1")));
    ASSERT_EQ(downloads.count(), 1);
    // The page stays: nothing tells the address bar of a navigation.
    EXPECT_EQ(before.count(), 0);
    // The whole address: the query may be what the server needs (a token, a version).
    EXPECT_EQ(downloads.at(0).at(0).toString(), QStringLiteral("http://a.test/setup.exe?v=1"));
    EXPECT_EQ(view->DownloadLink(), QStringLiteral("http://a.test/setup.exe?v=1"));
    // A look-alike host is browsed normally.
    EXPECT_TRUE(engine->Link(QStringLiteral("http://www.target.com/")));
    EXPECT_EQ(downloads.count(), 1);
}

TEST_F(PageViewTest, CompletedDocumentsSetAddressTitleAndPanels)
{
    QSignalSpy done(view.get(), &mWN::RePageUrlAndTitle);
    QSignalSpy progress(view.get(), &mWN::RePageNavProgress);

    engine->Complete(QStringLiteral("about:blank"));
    EXPECT_EQ(view->PageTitle(), QStringLiteral("空白页"));
    EXPECT_TRUE(view->PageUrl().isEmpty());
    EXPECT_FALSE(view->zNoAnimation());

    engine->Complete(QStringLiteral("about:vtclose")); // shown like the start page, not reported
    EXPECT_TRUE(view->StartPanel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->PageTitle(), QStringLiteral("起始页"));

    client()->EngineTitleChange(QStringLiteral("A page"));
    engine->Complete(QStringLiteral("http://a.test/x/#"));
    EXPECT_FALSE(view->zNoAnimation());
    EXPECT_EQ(view->PageUrl(), QStringLiteral("http://a.test/x"));

    engine->Complete(QStringLiteral("javascript:void(0)"));

    ASSERT_EQ(done.count(), 2);
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("about:blank"));
    EXPECT_EQ(done.at(0).at(1).toString(), QStringLiteral("空白页"));
    EXPECT_EQ(done.at(1).at(0).toString(), QStringLiteral("http://a.test/x/#"));
    EXPECT_EQ(done.at(1).at(1).toString(), QStringLiteral("A page"));
    EXPECT_EQ(progress.count(), 4);
    EXPECT_EQ(progress.at(0).at(0).toString(), QStringLiteral("finish"));
    EXPECT_EQ(progress.at(0).at(1).toFloat(), 1.0f);
    EXPECT_TRUE(engine->scripts.contains(QStringLiteral("document.body.style.zoom='100%'")));
}

TEST_F(PageViewTest, FailedLoadShowsTheErrorPanel)
{
    QSignalSpy done(view.get(), &mWN::RePageUrlAndTitle);
    QSignalSpy progress(view.get(), &mWN::RePageNavProgress);
    engine->Fail(QStringLiteral("http://down.test/"));
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(0).at(0).toString(), QStringLiteral("error"));
    EXPECT_EQ(progress.at(0).at(1).toFloat(), -1.0f);
    EXPECT_EQ(progress.at(1).at(0).toString(), QStringLiteral("finish"));
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("http://down.test/"));
    EXPECT_EQ(done.at(0).at(1).toString(), QStringLiteral("无法载入这个网页"));
    EXPECT_TRUE(view->ErrorPanel()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->zNoAnimation());
    engine->Complete(QStringLiteral("http://up.test/"));
    EXPECT_FALSE(view->zNoAnimation());
}

// A page whose renderer died shows the panel with its reload but no network repair; the tab
// keeps the page's address and title. A failed load afterwards brings the repair back.
TEST_F(PageViewTest, DeadRendererShowsThePanelWithItsReload)
{
    client()->EngineTitleChange(QStringLiteral("A page"));
    engine->Complete(QStringLiteral("http://a.test/"));
    QSignalSpy done(view.get(), &mWN::RePageUrlAndTitle);
    QSignalSpy progress(view.get(), &mWN::RePageNavProgress);
    view->show();

    engine->RendererGone(true);
    ErrorPanel& panel = view->ErrorPanelParts();
    EXPECT_TRUE(view->ErrorPanel()->isVisible());
    EXPECT_EQ(panel.ShownCause(), ErrorPanel::Cause::RendererGone);
    EXPECT_EQ(panel.TitleText(), QStringLiteral("无法显示这个网页"));
    EXPECT_TRUE(panel.ReloadButton()->isVisible());
    EXPECT_FALSE(panel.RepairButton()->isVisible());
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(view->PageTitle(), QStringLiteral("A page"));
    // The load it cut short has ended for the toolbar.
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toString(), QStringLiteral("finish"));

    panel.ReloadClicked();
    EXPECT_EQ(engine->reloads, 1);
    EXPECT_FALSE(view->zNoAnimation());

    engine->Fail(QStringLiteral("http://a.test/"));
    EXPECT_EQ(panel.ShownCause(), ErrorPanel::Cause::LoadFailed);
    EXPECT_EQ(panel.TitleText(), QStringLiteral("无法载入这个网页"));
    EXPECT_TRUE(panel.RepairButton()->isVisible());
    // A renderer lost under the failed load's panel leaves it as it is (reload and repair).
    engine->RendererGone();
    EXPECT_EQ(panel.ShownCause(), ErrorPanel::Cause::LoadFailed);
    EXPECT_TRUE(panel.RepairButton()->isVisible());
}

// Under the start panel a lost renderer shows nothing: the panel covers the page whole.
TEST_F(PageViewTest, DeadRendererUnderTheStartPanelChangesNothing)
{
    engine->Complete(QStringLiteral("about:startpage"));
    engine->RendererGone();
    EXPECT_TRUE(view->ErrorPanel()->isHidden());
    EXPECT_FALSE(view->StartPanel()->isHidden());
}

TEST_F(PageViewTest, ProgressOnlyForRatiosBetweenZeroAndOne)
{
    QSignalSpy progress(view.get(), &mWN::RePageNavProgress);
    client()->EngineProgressChange(0, 100);
    client()->EngineProgressChange(50, 100);
    client()->EngineProgressChange(100, 100);
    client()->EngineProgressChange(5, 0);
    client()->EngineProgressChange(-1, 100);
    client()->EngineProgressChange(150, 100);
    client()->EngineProgressChange(0, 0);
    ASSERT_EQ(progress.count(), 3);
    EXPECT_EQ(progress.at(1).at(0).toString(), QStringLiteral("loading"));
    EXPECT_FLOAT_EQ(progress.at(1).at(1).toFloat(), 0.5f);
}

TEST_F(PageViewTest, TitlesAreCleanedBeforeTheyAreReported)
{
    QSignalSpy titles(view.get(), &mWN::QuickPageTitleChange);
    client()->EngineTitleChange(QStringLiteral("无法找到网页"));
    client()->EngineTitleChange(QStringLiteral("News - Internet Explorer"));
    ASSERT_EQ(titles.count(), 2);
    EXPECT_EQ(titles.at(0).at(0).toString(), QStringLiteral("无法载入这个网页"));
    EXPECT_EQ(titles.at(1).at(0).toString(), QStringLiteral("News - "));
    EXPECT_EQ(view->PageTitle(), QStringLiteral("News - "));
}

TEST_F(PageViewTest, HoverLinkKeepsWebAndFileAddressesOnly)
{
    client()->EngineStatusTextChange(QStringLiteral("HTTPS://a.test/"));
    EXPECT_EQ(view->HoverLink(), QStringLiteral("HTTPS://a.test/"));
    client()->EngineStatusTextChange(QStringLiteral("mailto:x@y"));
    EXPECT_TRUE(view->HoverLink().isEmpty());
}

struct WindowCase {
    const char* name;
    const char* url;
    bool gesture;
    int newPage;  // NewPage raised
    int newPage2; // NewPage2 raised
    int download; // ReFileDownload raised
};

class NewWindowGateTest : public PageViewTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(NewWindowGateTest, Gates)
{
    const WindowCase& c = GetParam();
    view->mPageZoom(150);
    QSignalSpy tab(view.get(), &mWN::NewPage);
    QSignalSpy ask(view.get(), &mWN::NewPage2);
    QSignalSpy download(view.get(), &mWN::ReFileDownload);
    client()->EngineNewWindow(QString::fromUtf8(c.url), c.gesture);
    EXPECT_EQ(tab.count(), c.newPage);
    EXPECT_EQ(ask.count(), c.newPage2);
    EXPECT_EQ(download.count(), c.download);
    if (tab.count() == 1) {
        EXPECT_EQ(tab.at(0).at(0).toString(), QString::fromUtf8(c.url));
        EXPECT_EQ(tab.at(0).at(1).toString(), QStringLiteral("tab"));
        EXPECT_EQ(tab.at(0).at(2).value<qint16>(), 150);
    }
}

const WindowCase kWindowCases[] = {
    {"ClickOpensTab", "http://a.test/", true, 1, 0, 0},
    {"ScriptIsOffered", "http://a.test/", false, 0, 1, 0},
    {"DownloadWithGesture", "http://a.test/f.zip", true, 0, 0, 1},
    {"DownloadWithoutGesture", "http://a.test/f.zip", false, 0, 0, 1},
    {"EmptyDropped", "", true, 0, 0, 0},
    {"EmptyHostDropped", "http:///", false, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Windows, NewWindowGateTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageViewTest, SetNoNavSkipsTheStartPanelOnlyBeforeAnyLoad)
{
    view->setNoNav();
    engine->Complete(QStringLiteral("about:startpage"));
    EXPECT_FALSE(view->zNoAnimation());
    // The flag lasts one start page; after a load, setNoNav changes nothing.
    view->setNoNav();
    engine->Complete(QStringLiteral("about:startpage"));
    EXPECT_TRUE(view->zNoAnimation());
}

TEST_F(PageViewTest, ThemeStorePageGetsALargerPageArea)
{
    view->resize(640, 480);
    engine->Complete(QStringLiteral("http://maker.test/veltrana4theme/"));
    EXPECT_EQ(view->PageHolder()->size(), QSize(655, 495));
    EXPECT_EQ(engine->Widget()->geometry(), QRect(-2, -2, 659, 499));
    engine->Complete(QStringLiteral("http://maker.test/other/"));
    EXPECT_EQ(view->PageHolder()->size(), QSize(640, 480));
}

TEST_F(PageViewTest, PropertiesDefaultAndRoundTrip)
{
    view->ReadProperties({});
    EXPECT_EQ(view->PageIndex(), 0);
    EXPECT_FALSE(view->aFocus());
    EXPECT_TRUE(view->WriteProperties().isEmpty());
    view->ReadProperties({{QStringLiteral("pageindex"), 7}, {QStringLiteral("AFOCUS"), true}});
    EXPECT_EQ(view->PageIndex(), 7);
    EXPECT_TRUE(view->aFocus());
    const QVariantMap bag = view->WriteProperties();
    EXPECT_EQ(bag.value(QStringLiteral("PageIndex")).toInt(), 7);
    EXPECT_TRUE(bag.value(QStringLiteral("aFocus")).toBool());
}

TEST_F(PageViewTest, ThemeWithoutPictureChangesOnlyTheLayout)
{
    settings.Theme = QStringLiteral("Sea");
    settings.BackPicAlign = QStringLiteral("left");
    const QColor before = view->palette().color(QPalette::Window);
    view->DoZephLoadTheme();
    EXPECT_EQ(settings.BackPicAlign, QStringLiteral("left"));
    EXPECT_EQ(view->palette().color(QPalette::Window), before);

    // The default theme's picture makes the pages white and the picture right-aligned.
    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Theme/default"))));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(AppFolder(QStringLiteral("Theme/default/backpicture.jpg")), "JPG"));
    settings.Theme = QStringLiteral("默认蓝雅");
    view->DoZephLoadTheme();
    EXPECT_EQ(settings.BackPicAlign, QStringLiteral("right"));
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(view->BackPicture().isNull());

    // A name that would leave the theme folder is never read, even with a picture at its end.
    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Outside"))));
    ASSERT_TRUE(picture.save(AppFolder(QStringLiteral("Outside/backpicture.jpg")), "JPG"));
    ASSERT_TRUE(QFile::copy(AppFolder(QStringLiteral("Outside/backpicture.jpg")),
        AppFolder(QStringLiteral("Outside/style.ini"))));
    settings.Theme = QStringLiteral("../Outside");
    settings.BackPicAlign = QStringLiteral("left");
    view->DoZephLoadTheme();
    EXPECT_EQ(settings.BackPicAlign, QStringLiteral("left"));
}

// Every tab shows the theme's picture: the page views share one copy of it, and a picture
// written over the file is read again.
TEST_F(PageViewTest, PageViewsShareTheThemePictureUntilItsFileChanges)
{
    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Theme/default"))));
    const QString file = AppFolder(QStringLiteral("Theme/default/backpicture.jpg"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file, "JPG"));
    settings.Theme = QStringLiteral("默认蓝雅");
    view->DoZephLoadTheme();
    mWN second(settings, services, std::make_unique<FakePageEngine>());
    ASSERT_FALSE(view->BackPicture().isNull());
    EXPECT_EQ(second.BackPicture().cacheKey(), view->BackPicture().cacheKey());

    QImage larger(16, 12, QImage::Format_RGB32);
    larger.fill(Qt::red);
    ASSERT_TRUE(larger.save(file, "JPG"));
    mWN third(settings, services, std::make_unique<FakePageEngine>());
    EXPECT_EQ(third.BackPicture().size(), QSize(16, 12));
    EXPECT_EQ(view->BackPicture().size(), QSize(8, 8)); // until it loads the theme again
    view->DoZephLoadTheme();
    EXPECT_EQ(view->BackPicture().cacheKey(), third.BackPicture().cacheKey());
}

// Without a theme picture the panels show the built-in one: drawn once, one copy for the start and
// error panels of every tab.
TEST_F(PageViewTest, PanelsWithoutAThemePictureShareOneBuiltInPicture)
{
    view->DoZephLoadTheme();
    mWN second(settings, services, std::make_unique<FakePageEngine>());
    second.DoZephLoadTheme();
    ASSERT_TRUE(view->BackPicture().isNull());
    const QPixmap shown = view->StartPanelParts().Background()->pixmap();
    ASSERT_FALSE(shown.isNull());
    for (mWN* page : { view.get(), &second }) {
        EXPECT_EQ(page->StartPanelParts().Background()->pixmap().cacheKey(), shown.cacheKey());
        EXPECT_EQ(page->ErrorPanelParts().Background()->pixmap().cacheKey(), shown.cacheKey());
    }
}

TEST_F(PageViewTest, SearchCaptions)
{
    settings.SearchName = QStringLiteral("百度搜索");
    settings.SearchUrl = QStringLiteral("http://s.test/?q=[URL]");
    view->uapplySearchsetting();
    EXPECT_EQ(view->NormalSearchCaption(), QStringLiteral("用百度搜索"));
    EXPECT_EQ(view->SelectSearchCaption(), QStringLiteral("用百度搜索选择文字"));
    EXPECT_EQ(view->SearchTemplate(), settings.SearchUrl);
    view->SetNormalSearchType(QStringLiteral("Bing"), QStringLiteral("http://b.test/?q=[URL]"));
    EXPECT_EQ(view->NormalSearchCaption(), QStringLiteral("用 Bing 搜索"));
    EXPECT_EQ(view->SelectSearchCaption(), QStringLiteral("用 Bing 搜索选择文字"));
    EXPECT_EQ(view->SearchTemplate(), QStringLiteral("http://b.test/?q=[URL]"));
}

TEST_F(PageViewTest, TabOnViewTakesTheKeyboardBack)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 0, 100, 20);
    view->setParent(&window);
    view->setGeometry(0, 30, 300, 200);
    window.resize(320, 240);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        GTEST_SKIP() << "no active window on this display";
    bool panelOpen = false;
    services.PanelLayerVisible = [&] { return panelOpen; };

    engine->Complete(QStringLiteral("http://a.test/"));
    view->setaFocus(true);
    EXPECT_TRUE(engine->Widget()->hasFocus());
    other->setFocus();
    EXPECT_TRUE(WaitFor([&] { return engine->Widget()->hasFocus(); }));

    // Not while a panel is open, and not for a tab that is not on view.
    panelOpen = true;
    other->setFocus();
    QTest::qWait(30);
    EXPECT_TRUE(other->hasFocus());
    panelOpen = false;
    view->setaFocus(false);
    other->setFocus();
    QTest::qWait(30);
    EXPECT_TRUE(other->hasFocus());
    view->setParent(nullptr);
}

// A page or its print is never written into the program folder, by whatever road the chosen file
// leads there: nothing goes to the engine and a box says why. Elsewhere both are written.
TEST_F(PageViewTest, SaveAndPrintIntoTheProgramFolderAreRefused)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Apps/notes"))));
    ASSERT_TRUE(QFile::link(dir.path(), elsewhere.filePath(QStringLiteral("to-program"))));
    ASSERT_TRUE(QFile::link(AppFolder(QStringLiteral("page.html")), elsewhere.filePath(QStringLiteral("into-program.html"))));
    struct Case {
        const char* name;
        QString file;
        bool refused;
    };
    const Case cases[] = {
        {"the program folder", AppFolder(QStringLiteral("page.html")), true},
        {"a folder below it", AppFolder(QStringLiteral("Apps/notes/page.html")), true},
        {"a folder below it still to be made", AppFolder(QStringLiteral("New/Deeper/page.html")), true},
        {"a link to it", elsewhere.filePath(QStringLiteral("to-program/page.html")), true},
        {"a file that is a link into it", elsewhere.filePath(QStringLiteral("into-program.html")), true},
        {"elsewhere", elsewhere.filePath(QStringLiteral("page.html")), false},
    };
    const QString why = QStringLiteral("不能保存到浏览器的程序文件夹，请选择其他文件夹。");
    for (const Case& c : cases) {
        chosenFile = c.file;
        boxes.clear();
        engine->saved.clear();
        engine->printed.clear();
        view->mSavePage();
        view->mPrintPage();
        EXPECT_EQ(engine->saved, c.refused ? QStringList() : QStringList{c.file}) << c.name;
        EXPECT_EQ(engine->printed, c.refused ? QStringList() : QStringList{c.file}) << c.name;
        EXPECT_EQ(boxes, c.refused ? QStringList({QStringLiteral("保存网页|") + why, QStringLiteral("打印|") + why})
                                   : QStringList())
            << c.name;
    }
}

// Refused, the save dialog and the print's come back for another folder once the person has
// confirmed the box (as often as a refused folder is chosen); a box closed without 确定 brings
// nothing back.
TEST_F(PageViewTest, ARefusedSaveOrPrintAsksAgainForAnotherFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    std::function<void()> confirm;
    services.ShowMessageBoxThen = [&](const QString& t, const QString&, std::function<void()> confirmed) {
        boxes << t;
        confirm = std::move(confirmed);
    };
    QStringList asked;
    QStringList picks;
    services.ChooseSaveFile = [&](const QString& title, const QString&) {
        asked << title;
        return picks.isEmpty() ? QString() : picks.takeFirst();
    };
    const QString refused = AppFolder(QStringLiteral("page.html"));
    const QString good = elsewhere.filePath(QStringLiteral("page.html"));
    for (const bool print : { false, true }) {
        SCOPED_TRACE(print ? "print" : "save");
        const QString title = print ? QStringLiteral("打印") : QStringLiteral("保存网页");
        asked.clear();
        boxes.clear();
        picks = { refused, refused, good };
        print ? view->mPrintPage() : view->mSavePage();
        EXPECT_EQ(asked.size(), 1);
        ASSERT_EQ(boxes, QStringList { title });
        std::exchange(confirm, {})();
        EXPECT_EQ(asked.size(), 2);
        ASSERT_EQ(boxes.size(), 2);
        std::exchange(confirm, {})();
        EXPECT_EQ(asked, QStringList(3, title));
        EXPECT_EQ(print ? engine->printed : engine->saved, QStringList { good });
        EXPECT_FALSE(confirm);
    }
    // Closed another way, the box's 确定 never comes: nothing is asked again.
    asked.clear();
    picks = { refused };
    view->mSavePage();
    EXPECT_EQ(asked.size(), 1);
    picks.clear();
    view.reset();
    confirm(); // the view went meanwhile: nothing follows
    EXPECT_EQ(asked.size(), 1);
}

// --- store links ---------------------------------------------------------------------------

const char kAppLink[] = "http://maker.test/veltrana4appstore/downloads/veltrana4appinstall_notes.html";
const char kThemeLink[] = "http://maker.test/veltrana4theme/downloads/veltrana4theme_ocean.html";

// The store links below are followed by the user on a page of the maker's site.
class StoreLinkViewTest : public PageViewTest
{
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        engine->location = QStringLiteral("http://maker.test/veltrana4appstore/");
        asked = std::make_unique<QSignalSpy>(view.get(), &mWN::StoreInstallAsked);
    }
    // The person's answer to the last question the page asked.
    void Answer(bool install)
    {
        ASSERT_FALSE(asked->isEmpty());
        view->AnswerStoreQuestion(asked->last().at(0).toULongLong(), install);
    }
    // Nothing of an install is there: no folder, no icon, no request, no new theme.
    void ExpectNothingMade()
    {
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("Apps/notes"))));
        EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("Theme/ocean"))));
        EXPECT_EQ(appDataLoads, 0);
        EXPECT_NE(settings.Theme, QStringLiteral("ocean"));
    }

    std::unique_ptr<QSignalSpy> asked;
};

TEST_F(StoreLinkViewTest, AppStoreLinkAsksFirstThenPreparesTheAppAndAsksForTheInstaller)
{
    QSignalSpy errors(view.get(), &mWN::AppInstallError);
    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kAppLink)));
    ASSERT_EQ(asked->count(), 1);
    EXPECT_FALSE(asked->at(0).at(1).toBool()); // an app, not a theme
    EXPECT_EQ(asked->at(0).at(2).toString(), QStringLiteral("notes"));
    EXPECT_EQ(asked->at(0).at(3).toString(), QStringLiteral("网站 maker.test"));
    EXPECT_TRUE(view->StoreQuestionPending());
    ExpectNothingMade();

    Answer(true);
    EXPECT_FALSE(view->StoreQuestionPending());
    EXPECT_EQ(errors.count(), 0);
    QFile icon(AppFolder(QStringLiteral("Apps/notes/App_Icon.png")));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), QByteArray("\x89PNG-placeholder"));
    EXPECT_EQ(appDataLoads, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0), QStringLiteral("veltranainstallapp://ID=app\\\\\\URL=http://maker.test/veltrana4appstore/"
                                         "downloads/veltrana4appinstall_notes.exe\\\\\\TYPE=start\\\\\\PATH=") +
                              platform::AppPath() + QStringLiteral("Apps/notes\\\\\\NAME=installapp.exe\\\\\\"));
    // The browser awaits that installer, told before the request left.
    EXPECT_EQ(requested, QStringList{QStringLiteral("app|http://maker.test/veltrana4appstore/downloads/"
                                                    "veltrana4appinstall_notes.exe|") + platform::AppPath()
                                     + QStringLiteral("Apps/notes|0")});
    // A second answer to the same question does nothing more.
    Answer(true);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(requested.size(), 1);

    // The same app again: its folder exists, so there is nothing to ask.
    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kAppLink)));
    EXPECT_EQ(asked->count(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("notes"));
    EXPECT_EQ(sent.size(), 1);
}

// 取消, the page going elsewhere or closing: nothing is made, and a later 安装 for that question
// does nothing. While a question stands another store link asks nothing and changes nothing.
TEST_F(StoreLinkViewTest, NoAnswerButInstallMakesAnything)
{
    QSignalSpy withdrawn(view.get(), &mWN::StoreQuestionWithdrawn);
    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kAppLink)));
    Answer(false);
    ExpectNothingMade();
    EXPECT_TRUE(requested.isEmpty());

    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kAppLink)));
    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kThemeLink)));
    EXPECT_EQ(asked->count(), 2); // the theme link while the app's question stands asks nothing
    EXPECT_TRUE(engine->Link(QStringLiteral("http://maker.test/next.html")));
    ASSERT_EQ(withdrawn.count(), 1);
    EXPECT_EQ(withdrawn.at(0).at(0), asked->last().at(0));
    Answer(true);
    ExpectNothingMade();

    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kThemeLink)));
    EXPECT_EQ(asked->count(), 3);
    view->ClosePage();
    EXPECT_EQ(withdrawn.count(), 2);
    Answer(true);
    ExpectNothingMade();
}

// A name that is no install name makes the link no valid install link: it says so, asks nothing
// and makes nothing, for an app as for a theme. The trace names it with what could break or turn
// its line written out.
TEST_F(StoreLinkViewTest, StoreLinkWithABadNameIsRefusedAsNoInstallLink)
{
    struct Case {
        const char* encoded;
        const char* traced;
    };
    const Case cases[] = {
        {"%2E%2E%2F%2E%2E%2Fescape", "../../escape"},
        {"notes%E2%80%A8", "notes<U+2028>"},
        {"a%E2%80%AEexe.txt", "a<U+202E>exe.txt"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    };
    QSignalSpy errors(view.get(), &mWN::AppInstallError);
    QSignalSpy refused(view.get(), &mWN::StoreLinkRefused);
    QSignalSpy changes(view.get(), &mWN::ThemeChange);
    settings.Theme = QStringLiteral("默认蓝雅");
    int n = 0;
    for (const Case& c : cases) {
        for (const char* store : {"veltrana4appstore/downloads/veltrana4appinstall_", "veltrana4theme/downloads/veltrana4theme_"}) {
            const QString link = QStringLiteral("http://maker.test/") + QLatin1String(store) + QLatin1String(c.encoded)
                                 + QStringLiteral(".html");
            EXPECT_FALSE(engine->Follow(link)) << link.toStdString();
            EXPECT_EQ(refused.count(), ++n) << link.toStdString();
            EXPECT_TRUE(trace.last().endsWith(QStringLiteral(" name: ") + QString::fromUtf8(c.traced)))
                << trace.last().toStdString();
        }
    }
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(asked->isEmpty());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(settings.Theme, QStringLiteral("默认蓝雅"));
    EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("escape"))));
    EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("Apps"))));
}

// The question, the folder and the installer's address spell the name as the link does; an app or
// theme installed before under another spelling of that name (the stores' names were once made
// lower case) is found as the same one.
TEST_F(StoreLinkViewTest, TheLinksSpellingNamesTheAppAndAnEarlierSpellingIsTheSameApp)
{
    EXPECT_FALSE(engine->Follow(QStringLiteral("http://maker.test/veltrana4appstore/downloads/veltrana4appinstall_My%20Notes.html")));
    ASSERT_EQ(asked->count(), 1);
    EXPECT_EQ(asked->at(0).at(2).toString(), QStringLiteral("My Notes"));
    Answer(true);
    EXPECT_TRUE(QFileInfo(AppFolder(QStringLiteral("Apps/My Notes"))).isDir());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).contains(QStringLiteral("URL=http://maker.test/veltrana4appstore/downloads/"
                                                   "veltrana4appinstall_My%20Notes.exe\\\\\\")))
        << sent.at(0).toStdString();
    EXPECT_TRUE(sent.at(0).contains(QStringLiteral("PATH=") + platform::AppPath() + QStringLiteral("Apps/My Notes\\\\\\")));

    // Installed before as "weather": the link's "Weather" is that app.
    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Apps/weather"))));
    QSignalSpy errors(view.get(), &mWN::AppInstallError);
    EXPECT_FALSE(engine->Follow(QStringLiteral("http://maker.test/veltrana4appstore/downloads/veltrana4appinstall_Weather.html")));
    EXPECT_EQ(asked->count(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("weather"));
    EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("Apps/Weather"))));

    // A theme in place as "ocean": "Ocean" applies it, under its own spelling.
    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Theme/ocean"))));
    QFile style(AppFolder(QStringLiteral("Theme/ocean/style.ini")));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.close();
    EXPECT_FALSE(engine->Follow(QStringLiteral("http://maker.test/veltrana4theme/downloads/veltrana4theme_Ocean.html")));
    EXPECT_EQ(asked->count(), 1);
    EXPECT_EQ(settings.Theme, QStringLiteral("ocean"));
    EXPECT_EQ(themeLoads, 1);
    EXPECT_EQ(sent.size(), 1);
}

// One name is one app however the link writes it: an accent written as a mark of its own is
// taken composed (the folder and the question spell it so; the installer's address keeps the
// link's bytes), and that app is then found under its other spellings: composed, in capitals,
// in full-width letters.
TEST_F(StoreLinkViewTest, LookAlikeSpellingsOfANameAreOneApp)
{
    const QString cafe = QString::fromUtf8("caf\u00e9");
    EXPECT_FALSE(engine->Follow(QStringLiteral("http://maker.test/veltrana4appstore/downloads/veltrana4appinstall_cafe%CC%81.html")));
    ASSERT_EQ(asked->count(), 1);
    EXPECT_EQ(asked->at(0).at(2).toString(), cafe);
    Answer(true);
    EXPECT_EQ(QDir(AppFolder(QStringLiteral("Apps"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{cafe});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).contains(QStringLiteral("veltrana4appinstall_cafe%CC%81.exe\\\\\\"))) << sent.at(0).toStdString();
    EXPECT_TRUE(sent.at(0).contains(QStringLiteral("PATH=") + platform::AppPath() + QStringLiteral("Apps/") + cafe + QStringLiteral("\\\\\\")));

    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Apps/app"))));
    QSignalSpy errors(view.get(), &mWN::AppInstallError);
    const struct {
        const char* link;
        QString installed;
    } spellings[] = {
        {"caf%C3%A9", cafe},
        {"CAFE%CC%81", cafe},
        {"%EF%BD%83%EF%BD%81%EF%BD%86%C3%A9", cafe},
        {"%EF%BD%81%EF%BD%90%EF%BD%90", QStringLiteral("app")},
        {"APP", QStringLiteral("app")},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.link);
        const int before = int(errors.count());
        EXPECT_FALSE(engine->Follow(QStringLiteral("http://maker.test/veltrana4appstore/downloads/veltrana4appinstall_")
                                    + QLatin1String(spelling.link) + QStringLiteral(".html")));
        ASSERT_EQ(errors.count(), before + 1);
        EXPECT_EQ(errors.last().at(0).toString(), spelling.installed);
    }
    EXPECT_EQ(asked->count(), 1);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(QDir(AppFolder(QStringLiteral("Apps"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("app"), cafe}));
}

TEST_F(StoreLinkViewTest, AppStorePrefixElsewhereInTheAddressIsAnOrdinaryLink)
{
    EXPECT_TRUE(engine->Link(QStringLiteral("http://other.test/?next=") + QString::fromUtf8(kAppLink)));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("Apps"))));
}

TEST_F(StoreLinkViewTest, AppIconThatCannotBeHadIsAnInstallError)
{
    services.AppInstallIcon = [] { return QByteArray(); };
    QSignalSpy errors(view.get(), &mWN::AppInstallError);
    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kAppLink)));
    Answer(true);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(StoreLinkViewTest, ThemeStoreLinkDownloadsANewThemeAfterTheQuestion)
{
    QSignalSpy changes(view.get(), &mWN::ThemeChange);
    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kThemeLink)));
    ASSERT_EQ(asked->count(), 1);
    EXPECT_TRUE(asked->at(0).at(1).toBool());
    EXPECT_EQ(asked->at(0).at(2).toString(), QStringLiteral("ocean"));
    ExpectNothingMade();
    EXPECT_EQ(changes.count(), 0);
    Answer(true);
    EXPECT_EQ(settings.Theme, QStringLiteral("ocean"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(QFileInfo(AppFolder(QStringLiteral("Theme/ocean"))).isDir());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0), QStringLiteral("veltranadownloadtheme://ID=theme\\\\\\URL=http://maker.test/veltrana4theme/"
                                         "downloads/veltrana4theme_ocean.exe\\\\\\TYPE=start\\\\\\PATH=") +
                              platform::AppPath() + QStringLiteral("Theme/ocean\\\\\\NAME=installtheme.exe\\\\\\"));
    EXPECT_EQ(requested, QStringList{QStringLiteral("theme|http://maker.test/veltrana4theme/downloads/"
                                                    "veltrana4theme_ocean.exe|") + platform::AppPath()
                                     + QStringLiteral("Theme/ocean|0")});
    EXPECT_EQ(themeLoads, 0);
}

TEST_F(StoreLinkViewTest, ThemeStoreLinkAppliesAThemeAlreadyThere)
{
    ASSERT_TRUE(QDir().mkpath(AppFolder(QStringLiteral("Theme/ocean"))));
    QFile style(AppFolder(QStringLiteral("Theme/ocean/style.ini")));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.close();
    EXPECT_FALSE(engine->Follow(QString::fromUtf8(kThemeLink)));
    EXPECT_TRUE(asked->isEmpty()); // nothing is fetched or run: no question
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(themeLoads, 1);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("更换主题|新的主题已经应用，尽情享受新的主题吧。")});

    // The default theme is applied at once too.
    EXPECT_FALSE(engine->Follow(QStringLiteral(
        "http://maker.test/veltrana4theme/downloads/veltrana4theme_%E9%BB%98%E8%AE%A4%E8%93%9D%E9%9B%85.html")));
    EXPECT_EQ(settings.Theme, QStringLiteral("默认蓝雅"));
    EXPECT_EQ(themeLoads, 2);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(asked->isEmpty());
}

TEST_F(StoreLinkViewTest, ThemeStoreLinkWithABadNameChangesNothing)
{
    settings.Theme = QStringLiteral("默认蓝雅");
    QSignalSpy changes(view.get(), &mWN::ThemeChange);
    QSignalSpy refused(view.get(), &mWN::StoreLinkRefused);
    EXPECT_FALSE(engine->Follow(QStringLiteral("http://maker.test/veltrana4theme/downloads/veltrana4theme_a%5C..%5Cb.html")));
    EXPECT_EQ(settings.Theme, QStringLiteral("默认蓝雅"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(sent.isEmpty());
}

// A store link acts only when the user followed it on the maker's own site: a script's navigation,
// a frame, another site's page, a load the engine starts by itself or the same link over another
// scheme installs nothing, changes no theme and loads nothing.
TEST_F(StoreLinkViewTest, StoreLinkNotFollowedByTheUserOnTheMakersSiteDoesNothing)
{
    QSignalSpy errors(view.get(), &mWN::AppInstallError);
    QSignalSpy changes(view.get(), &mWN::ThemeChange);
    settings.Theme = QStringLiteral("默认蓝雅");
    for (const char* link : {kAppLink, kThemeLink}) {
        const QString address = QString::fromUtf8(link);
        engine->location = QStringLiteral("http://maker.test/veltrana4appstore/");
        EXPECT_FALSE(engine->Link(address)) << link; // a script of the maker's page
        EXPECT_FALSE(engine->Link(address, false)) << link; // a frame
        engine->Navigate(address); // a load of the engine's own
        EXPECT_TRUE(engine->cancelled.contains(address)) << link;
        engine->location = QStringLiteral("http://evil.test/page.html");
        EXPECT_FALSE(engine->Follow(address)) << link; // clicked on another site's page
        engine->location = QStringLiteral("https://maker.test/veltrana4appstore/");
        EXPECT_FALSE(engine->Follow(address)) << link; // the maker's host, but another scheme
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("Apps/notes"))));
    EXPECT_FALSE(QFileInfo::exists(AppFolder(QStringLiteral("Theme/ocean"))));
    EXPECT_EQ(settings.Theme, QStringLiteral("默认蓝雅"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(asked->isEmpty());
    for (const QString& loaded : engine->navigated)
        EXPECT_FALSE(loaded.contains(QLatin1String("/downloads/"))) << loaded.toStdString();
}

// The browser itself asked to open a store link (typed, a favourite, a kept tab, an app's message)
// asks the same question and loads nothing; 安装 installs. The same address over another scheme
// is an ordinary page.
TEST_F(StoreLinkViewTest, StoreLinkTheBrowserOpensAsksTheSameQuestion)
{
    engine->location = QStringLiteral("http://elsewhere.test/");
    {
        // The card names who asked: here the address bar, not the store's site.
        const shell::OpenedBy bar(shell::OpenedBy::AddressBar());
        view->OpenUrl(QString::fromUtf8(kAppLink));
    }
    ASSERT_EQ(asked->count(), 1);
    EXPECT_EQ(asked->at(0).at(2).toString(), QStringLiteral("notes"));
    EXPECT_EQ(asked->at(0).at(3).toString(), QStringLiteral("地址栏"));
    EXPECT_FALSE(engine->navigated.contains(QString::fromUtf8(kAppLink)));
    ExpectNothingMade();
    Answer(true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(AppFolder(QStringLiteral("Apps/notes"))));
    ASSERT_FALSE(engine->navigated.isEmpty());
    EXPECT_EQ(engine->navigated.last(), QStringLiteral("about:startpage")); // the tab had shown nothing yet

    const QString otherScheme = QStringLiteral("https://maker.test/veltrana4theme/downloads/veltrana4theme_ocean.html");
    view->OpenUrl(otherScheme);
    EXPECT_EQ(asked->count(), 1);
    EXPECT_TRUE(engine->navigated.contains(otherScheme));
}

// Under an https site the store is reached over https: its installer address keeps the scheme.
TEST_F(StoreLinkViewTest, StoreOfAnHttpsSiteAsksForItsInstallerOverHttps)
{
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", "https://maker.test/");
    engine->location = QStringLiteral("https://maker.test/veltrana4appstore/");
    EXPECT_FALSE(engine->Follow(QStringLiteral("https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_notes.html")));
    Answer(true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.at(0).startsWith(QStringLiteral(
        "veltranainstallapp://ID=app\\\\\\URL=https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_notes.exe")))
        << sent.at(0).toStdString();
}

} // namespace
