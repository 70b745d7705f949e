#include "shell/frame/frmMain.h"

#include "controls/window/FirstPictureHold.h"
#include "controls/window/WindowUtils.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"
#include "shell/frame/tests/StandInPage.h"
#include "shell/frame/tests/StandInPages.h"
#include "shell/frame/frmMain_Shadow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using shell::frmMain;

// A main frame with stand-in pages in a temporary program folder; the shutdown is recorded
// instead of ending the test process.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitVeltranaResources();
        ASSERT_TRUE(program.isValid());
        platform::SetAppPath(program.path());
        settings.LoadDefaultSettings();
        frame = std::make_unique<frmMain>(settings);
        // The pages become children of the frame, so the frame has to exist first. The empty
        // Actions leave the pages' drag and button callbacks unset.
        pages = std::make_unique<shell::StandInPages>(frame.get(), settings, shell::StandInPages::Actions {});
        frame->SetPages(pages.get());
        frame->SetShutdownSteps([this] { ++shutdowns; });
    }
    void TearDown() override
    {
        // The frame goes first, while the page set it points to still exists; plain member
        // destruction would take the pages before the frame.
        frame.reset();
        platform::SetAppPath(QString());
    }

    // Which page is on view: its name, or "" for none.
    QString PageOnView() const
    {
        // isVisibleTo tells whether the page would be seen if the frame were shown, so the answer
        // also holds while the frame is hidden or was never shown.
        if (pages->WelcomePage()->isVisibleTo(frame.get()))
            return "frmwelpage";
        if (pages->PageForm()->isVisibleTo(frame.get()))
            return "frmpage";
        if (pages->OptionPage()->isVisibleTo(frame.get()))
            return "frmoption";
        return "";
    }

    // Declared first and so destroyed last: the folder is removed after the objects that work in
    // it.
    QTemporaryDir program;
    shell::Settings settings;
    std::unique_ptr<frmMain> frame;
    std::unique_ptr<shell::StandInPages> pages;
    // Counts runs of the shutdown steps; tests compare it with 0 or 1 to see whether and how often
    // the frame shut down.
    int shutdowns = 0;
};

struct ChangeCase
{
    const char* name;
    const char* page;
    const char* url;
    const char* onView;
    QStringList requests;
};

class ChangePageTable : public MainFrameTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(ChangePageTable, ShowsOnePageByName)
{
    const ChangeCase& c = GetParam();
    // Begins with the settings page on view, so that the cases expecting no page prove that a
    // visible one was hidden.
    frame->ChangePage("frmoption");
    frame->ChangePage(QString::fromUtf8(c.page), QString::fromUtf8(c.url));
    EXPECT_EQ(PageOnView(), QString::fromUtf8(c.onView));
    QStringList requests = pages->Requests();
    requests.removeFirst(); // the settings page's refresh from the first switch
    EXPECT_EQ(requests, c.requests);
}

// Page names are matched exactly: "frmPage" differs from "frmpage" only in its capital and selects
// nothing. In the settings case two refreshes are made, and one is left after the first is
// removed.
INSTANTIATE_TEST_SUITE_P(Names, ChangePageTable,
    ::testing::Values(ChangeCase { "welcome", "frmwelpage", "", "frmwelpage", {} },
        ChangeCase { "pageFormWithoutAddress", "frmpage", "", "frmpage", {} },
        ChangeCase { "pageFormOpensAddress", "frmpage", "http://127.0.0.1/", "frmpage",
            { "OpenUrl http://127.0.0.1/" } },
        ChangeCase { "settingsRefreshes", "frmoption", "", "frmoption", { "optRefreshMe" } },
        ChangeCase { "unknownHidesAll", "frmPage", "", "", {} },
        ChangeCase { "emptyHidesAll", "", "", "", {} }),
    [](const auto& info) { return std::string(info.param.name); });

struct StartCase
{
    const char* name;
    const char* startUrl;
    const char* startPage;
    const char* onView;
    QStringList requests;
};

class LoadFrmsTable : public MainFrameTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(LoadFrmsTable, ChoosesTheFirstPage)
{
    const StartCase& c = GetParam();
    frame->SetStartUrl(QString::fromUtf8(c.startUrl));
    settings.StartPage = QString::fromUtf8(c.startPage);
    frame->LoadFrms();
    EXPECT_EQ(PageOnView(), QString::fromUtf8(c.onView));
    EXPECT_EQ(pages->Requests(), c.requests);
}

// The first case sets both an address and a start page: the address wins and goes through
// aOpenURL, while the home page goes through OpenUrl. The last value is only the beginning of the
// welcome page's value and shows no page, just as an empty one does.
INSTANTIATE_TEST_SUITE_P(Rules, LoadFrmsTable,
    ::testing::Values(
        StartCase { "commandLineAddress", "example.org", "欢迎页面", "frmpage", { "aOpenURL example.org" } },
        StartCase { "homePage", "", "访问主页", "frmpage", { "OpenUrl gohome" } },
        StartCase { "unclosedPages", "", "打开未关闭的网页", "frmpage", {} },
        StartCase { "blankPage", "", "空白页面", "frmpage", {} },
        StartCase { "newTab", "", "新标签页", "frmpage", {} },
        StartCase { "welcome", "", "欢迎页面", "frmwelpage", {} }, StartCase { "empty", "", "", "", {} },
        StartCase { "otherValue", "", "欢迎", "", {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, PageFormHostsTheContainerBelowItsTitleBar)
{
    // Made without a parent and not deleted here, since the page form takes it over in
    // SetPageContainer.
    auto* container = new QWidget;
    QStringList opened;
    pages->SetPageContainer(
        container, [&](const QString& url) { opened << "current " + url; },
        [&](const QString& text) { opened << "input " + text; });
    EXPECT_EQ(container->parentWidget(), pages->PageForm());

    frame->resize(900, 600);
    // Qt delivers resize events to a visible widget at once but holds them back for a hidden one,
    // so the frame must be shown for the geometry checks right after each resize.
    frame->show();
    frame->ChangePage("frmpage", "http://127.0.0.1/a");
    frame->SetStartUrl("127.0.0.1/b");
    frame->LoadFrms();
    EXPECT_EQ(opened, (QStringList { "current http://127.0.0.1/a", "input 127.0.0.1/b" }));
    // It follows the page form through every size change, the title bar and its buttons left free.
    for (const QSize size : { QSize(900, 600), QSize(1400, 900), QSize(500, 300) }) {
        frame->resize(size);
        const QWidget* form = pages->PageForm();
        EXPECT_EQ(form->size(), size);
        EXPECT_EQ(container->geometry(),
            QRect(0, shell::StandInPage::kTitleHeight, size.width(), size.height() - shell::StandInPage::kTitleHeight));
        EXPECT_TRUE(container->isVisibleTo(frame.get()));
    }
}

TEST_F(MainFrameTest, FirstActivationRunsOnceAfterStartUpReturns)
{
    // Also the check against a second run further down: repeating the activation would bring this
    // page back in place of the settings page.
    settings.StartPage = QStringLiteral("欢迎页面");
    frame->show();
    EXPECT_FALSE(frame->Activated()); // queued, not run inside the show
    QApplication::processEvents();
    ASSERT_TRUE(frame->Activated());
    ASSERT_NE(frame->Shadow(), nullptr);
    EXPECT_EQ(PageOnView(), "frmwelpage");
    EXPECT_EQ(settings.CurrentPageName, "frmwelpage");
    EXPECT_TRUE(frame->Shadow()->isVisible());
    // The main window stands inside the shadow frame.
    EXPECT_EQ(frame->geometry(), shell::frmMain_Shadow::MainPlace(frame->Shadow()->geometry()));

    shell::frmMain_Shadow* shadow = frame->Shadow();
    frame->ChangePage("frmoption");
    frame->hide();
    frame->show();
    // Called directly as well as through the second show, so both ways in are covered; the same
    // shadow frame and the untouched settings page show that neither did the work again.
    frame->FirstActivation();
    QApplication::processEvents();
    EXPECT_EQ(frame->Shadow(), shadow);
    EXPECT_EQ(PageOnView(), "frmoption");
}

// A part of the page that counts its drawings.
class CountedPart : public QWidget
{
public:
    using QWidget::QWidget;
    int drawings = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++drawings; }
};

// The page the first activation shows right after the frame's first show is in the window's
// first picture, and is not drawn all over again just after it.
TEST_F(MainFrameTest, PageShownAtTheFirstActivationIsDrawnOnce)
{
    settings.StartPage = QStringLiteral("空白页面");
    auto* part = new CountedPart;
    pages->SetPageContainer(part, [](const QString&) {}, [](const QString&) {});
    auto* hold = frame->findChild<controls::FirstPictureHold*>();
    ASSERT_NE(hold, nullptr);
    // Connected before the frame is shown, so that a release during the first wait is not missed.
    // The count is looked at first below, because waiting for a signal that has already come would
    // run into the timeout.
    QSignalSpy released(hold, &controls::FirstPictureHold::Released);
    frame->resize(900, 600);
    frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return part->drawings > 0; }, 10000));
    // The hold lets go once the server has the first picture, and then draws what was asked
    // meanwhile.
    ASSERT_TRUE(released.count() > 0 || released.wait(10000));
    // Delivers any repaint still queued after the release, so that a second drawing would be
    // counted before the check.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(PageOnView(), "frmpage");
    EXPECT_EQ(part->drawings, 1);
}

TEST_F(MainFrameTest, FadeOutThenShutdownSavesTheWindowState)
{
    frame->show();
    QApplication::processEvents();
    // This value makes the end of the fade a shutdown; the next test covers the values that keep
    // the program resident.
    settings.QuickReView = QStringLiteral("关");
    settings.MaximizedFlag = true;
    frame->UnloadFrmmain();
    QList<int> applied;
    // No events are processed between the ticks, so exactly the steps called here are counted.
    // Each takes 17 off: 255 − 17 = 238, and 15 × 17 = 255 reaches 0 on the fifteenth.
    for (int i = 0; i < 15; ++i) {
        frame->FadeTick();
        applied << controls::FormAlpha(frame.get());
    }
    EXPECT_EQ(applied, QList<int>({ 238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 51, 34, 17, 0 }));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(shutdowns, 0);
    // Reaching 0 does not end the fade: the sixteenth tick hides the window and runs the shutdown
    // steps.
    frame->FadeTick();
    EXPECT_FALSE(frame->FadeRunning());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(pages->Requests().contains("SetExitMe"));

    ASSERT_TRUE(QFileInfo(platform::AppFile("User\\Vt4Run.dat")).isFile());
    // A separate settings object reads the file, so the "T" for the maximised flag comes from disk
    // and not from memory.
    shell::Settings reread;
    reread.LoadSettings();
    EXPECT_EQ(reread.WindowS, "T");
}

TEST_F(MainFrameTest, FadeOutStaysResidentUnlessQuickReturnIsOff)
{
    // An empty value counts as on, the same as the explicit one. The second pass also shows that a
    // hidden, fully transparent frame can be shown and faded out again.
    for (const char* value : { "开", "" }) {
        frame->show();
        QApplication::processEvents();
        settings.QuickReView = QString::fromUtf8(value);
        frame->UnloadFrmmain();
        // Fifteen steps down to 0 and one more to finish.
        for (int i = 0; i < 16; ++i)
            frame->FadeTick();
        EXPECT_FALSE(frame->isVisible()) << value;
        EXPECT_EQ(controls::FormAlpha(frame.get()), 0) << value;
        EXPECT_EQ(shutdowns, 0) << value;
        EXPECT_FALSE(QFileInfo(platform::AppFile("User\\Vt4Run.dat")).exists()) << value;
    }
}

TEST_F(MainFrameTest, FadeInAndARestartFromTheOtherDirection)
{
    frame->ShowFrmmain();
    EXPECT_TRUE(frame->isVisible());
    QList<int> applied;
    for (int i = 0; i < 15; ++i) {
        frame->FadeTick();
        applied << controls::FormAlpha(frame.get());
    }
    // Mirrors the fade-out: 17 after the first tick, 15 × 17 = 255 after the fifteenth, and the
    // sixteenth only ends it, leaving the window opaque.
    EXPECT_EQ(applied.first(), 17);
    EXPECT_EQ(applied.last(), 255);
    EXPECT_TRUE(frame->FadeRunning());
    frame->FadeTick();
    EXPECT_FALSE(frame->FadeRunning());
    EXPECT_EQ(controls::FormAlpha(frame.get()), 255);

    // A fade-out called while fading in starts from its own value.
    frame->ShowFrmmain();
    frame->FadeTick();
    frame->FadeTick();
    frame->UnloadFrmmain();
    EXPECT_TRUE(frame->FadeOut());
    frame->FadeTick();
    // 255 − 17, the same first step as in a fade-out from rest; the two fade-in ticks do not
    // shorten it.
    EXPECT_EQ(controls::FormAlpha(frame.get()), 238);
}

TEST_F(MainFrameTest, NoLoadModeShutsDownWithoutWritingFiles)
{
    settings.NoLoadMode = true;
    settings.QuickReView = QStringLiteral("关");
    frame->show();
    QApplication::processEvents();
    // Closing shuts down within the call, with no fade ticks needed. The quick-return value is the
    // one that leads to a saved state file in the fade test, so its absence here is due to
    // NoLoadMode.
    frame->close();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_FALSE(QFileInfo(platform::AppFile("User\\Vt4Run.dat")).exists());
}

// A page set whose settings page is made on first need, as the browser's is at start-up.
class SettingsMadeOnNeed : public shell::MainFramePages
{
public:
    explicit SettingsMadeOnNeed(shell::StandInPages& pages)
        : m_pages(pages)
    {
    }
    // Set by the first call of OptionPage. The wrapped page exists from the start; this flag only
    // stands for its making.
    bool made = false;

    QWidget* WelcomePage() override { return m_pages.WelcomePage(); }
    QWidget* PageForm() override { return m_pages.PageForm(); }
    QWidget* OptionPage() override
    {
        made = true;
        return m_pages.OptionPage();
    }
    // Lets the frame ask for the page without causing it to be made; null until OptionPage has
    // been called.
    QWidget* OptionPageIfMade() override { return made ? m_pages.OptionPage() : nullptr; }
    void aOpenURL(const QString& url) override { m_pages.aOpenURL(url); }
    void OpenUrl(const QString& url) override { m_pages.OpenUrl(url); }
    void SetExitMe() override { m_pages.SetExitMe(); }
    void optRefreshMe() override { m_pages.optRefreshMe(); }
    imaging::PngImage* WelcomeMaximiseButton() override { return m_pages.WelcomeMaximiseButton(); }
    imaging::PngImage* PageMaximiseButton() override { return m_pages.PageMaximiseButton(); }

private:
    // Not owned: the wrapped set must outlive this object.
    shell::StandInPages& m_pages;
};

// The frame lays out, switches and closes its pages without making a settings page that was
// never on view, and makes it, in the frame's whole client area, when it is to be shown.
TEST_F(MainFrameTest, SettingsPageIsMadeOnlyWhenItIsShown)
{
    SettingsMadeOnNeed lazy(*pages);
    frame->SetPages(&lazy);
    settings.StartPage = QStringLiteral("欢迎页面");
    settings.QuickReView = QStringLiteral("关");
    frame->show();
    QApplication::processEvents();
    // PageOnView asks the wrapped set and not lazy, so looking does not itself mark the settings
    // page as made.
    ASSERT_EQ(PageOnView(), "frmwelpage");
    // Forces a new layout while the settings page is still unmade; the switches and the close
    // after it cover the frame's other uses of its pages.
    frame->resize(frame->size() + QSize(40, 30));
    QApplication::processEvents();
    frame->ChangePage("frmpage");
    frame->ChangePage("frmwelpage");
    frame->close();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_FALSE(lazy.made);

    frame->ChangePage("frmoption");
    EXPECT_TRUE(lazy.made);
    EXPECT_EQ(PageOnView(), "frmoption");
    // The page missed the earlier resize, so it has to be given the frame's present size when it
    // is made.
    EXPECT_EQ(pages->OptionPage()->geometry(), frame->rect());
    // The local page set ends with this test body, before TearDown destroys the frame, so the
    // frame is given back the fixture's set.
    frame->SetPages(pages.get());
}

} // namespace
