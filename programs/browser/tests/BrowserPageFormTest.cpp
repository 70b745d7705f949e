// The browser with its real page form, in this process: tabs opened the three ways, selected,
// closed, reopened and all closed, the window-wide keys while a web page has the focus, and the
// close questions. Pages come from a server on 127.0.0.1.

#include "mainwindow/form/frmPage.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tests/LocalPageServer.h"
#include "pageview/panels/StartPanel.h"
#include "pageview/tint/FrmBrowserMode.h"
#include "controls/quicklink/mQuickLink.h"
#include "panels/layer/InstallCard.h"
#include "panels/layer/nMenu.h"
#include "panels/layer/MessageBoxCard.h"
#include "platform/AppPath.h"
#include "platform/FetchTrust.h"
#include "programs/browser/Browser.h"
#include "programs/browser/PageFormAdapter.h"
#include "shell/frame/frmMain.h"
#include "shell/data/FrmLoadConfig.h"
#include "shell/data/BrowsingData.h"
#include "shell/startup/BrowserInstance.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    // Asked once a round: a condition may act (send, type) as it asks.
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return held;
}

QByteArray TitledPage(const char* title, const QByteArray& body = {})
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:0'>" + body + "</body></html>";
}

class BrowserPageFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(runtime.isValid());
        platform::SetAppPath(program.path());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        ASSERT_TRUE(server.Start());
        server.AddPage("/one", TitledPage("甲"));
        server.AddPage("/two", TitledPage("乙"));
        server.AddPage("/three", TitledPage("丙"));
        // One link over the whole page, so that a click anywhere follows it.
        server.AddPage("/opener", TitledPage("开窗",
            "<a target='_blank' href='/child' style='display:block;width:100vw;height:100vh'>子页</a>"));
        server.AddPage("/child", TitledPage("子页"));
    }
    void TearDown() override
    {
        browser.reset();
        qunsetenv("VELTRANA_RUNTIME_DIR");
        platform::SetAppPath(QString());
    }

    void Start(const QStringList& arguments)
    {
        browser = std::make_unique<shell::Browser>(instance);
        // No manager runs for a browser inside the test: the page form is told one does.
        browser->SetManagerCheck([] { return true; });
        ASSERT_TRUE(browser->StartBrowser(arguments));
        frame = qobject_cast<shell::frmMain*>(browser->MainFrame());
        form = browser->PageForm();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return frame->Activated(); }));
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
    }

    QStringList Titles() const { return browser->PageFormWiring()->TabTitles(); }

    // The web view of the page on view, its input widget focused in the active window. Tests
    // run side by side on one display, and another's window may have taken the activation.
    QWidget* FocusPage()
    {
        const bool active = WaitUntil([&] {
            frame->activateWindow();
            QApplication::setActiveWindow(frame);
            return QApplication::activeWindow() == frame;
        }, 10000);
        if (!active)
            return nullptr;
        pageview::mWN* page = form->fWeb()->CurrentPage();
        if (!page)
            return nullptr;
        auto* view = page->findChild<QWebEngineView*>();
        if (!view || !view->focusProxy())
            return nullptr;
        QWidget* input = view->focusProxy();
        input->setFocus(Qt::MouseFocusReason);
        return input;
    }

    QTemporaryDir program;
    QTemporaryDir runtime;
    pageview::LocalPageServer server;
    shell::BrowserInstance instance;
    std::unique_ptr<shell::Browser> browser;
    shell::frmMain* frame = nullptr;
    mainwindow::frmPage* form = nullptr;
};

TEST_F(BrowserPageFormTest, TabsOpenSelectCloseReopenAndAllClose)
{
    Start({ server.Url("/one") });
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "甲" }; })) << Titles().join('|').toStdString();
    EXPECT_EQ(browser->settings().CurrentPageName, "frmpage");

    // Ctrl+T while the web page holds the focus: a new empty tab at the end, selected.
    QWidget* input = FocusPage();
    ASSERT_NE(input, nullptr);
    QTest::keyClick(input, Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Titles().size() == 2; }));
    EXPECT_EQ(Titles().at(1), "新标签页");
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_EQ(browser->PageFormWiring()->AddressText(), "输入网址或搜索");

    // An address for the browser goes into the empty tab, not into a third one.
    browser->PageFormWiring()->aOpenURL(server.Url("/two"));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "甲", "乙" }); }))
        << Titles().join('|').toStdString();

    // The new-tab button; then the address fills that tab too.
    QTest::mouseClick(form->CmdAdd(), Qt::LeftButton, {}, QPoint(11, 15));
    ASSERT_TRUE(WaitUntil([&] { return Titles().size() == 3; }));
    browser->PageFormWiring()->aOpenURL(server.Url("/opener"));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "甲", "乙", "开窗" }); }))
        << Titles().join('|').toStdString();

    // A link with target=_blank: its page comes right after the opener and is selected. The
    // first tab is selected first, so the new one must not land at the end by chance.
    form->SelectTab(0);
    form->SelectTab(2);
    ASSERT_TRUE(WaitUntil([&] { return form->fWeb()->CurrentPage() && form->fWeb()->CurrentPage()->isVisible(); }));
    // Clicked again only when a click brought no window for a long while (the page did not take
    // clicks yet): a slow machine's window must not be asked for twice.
    ASSERT_TRUE(WaitUntil([&] {
        if (Titles().size() >= 4)
            return true;
        if (QWidget* w = FocusPage())
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(40, 40));
        return WaitUntil([&] { return Titles().size() >= 4; }, 20000);
    }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "甲", "乙", "开窗", "子页" }); }))
        << Titles().join('|').toStdString();
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 3);

    // Select the first, close the middle one and the last one.
    form->SelectTab(0);
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 0);
    form->CloseTab(1);
    EXPECT_EQ(Titles(), QStringList({ "甲", "开窗", "子页" }));
    form->CloseTab(2);
    EXPECT_EQ(Titles(), QStringList({ "甲", "开窗" }));
    EXPECT_EQ(form->Tabs().CurrentTabIndex(), 1);
    EXPECT_EQ(form->Tabs().ClosedCaptions(), QStringList({ "乙", "子页" }));

    // Reopen: a left click brings the newest back, in a new tab (the current one is not empty);
    // the menu lists the rest, oldest on top.
    form->TabBackClick(1);
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "甲", "开窗", "子页" }); }))
        << Titles().join('|').toStdString();
    QMenu* menu = form->ClosedPagesMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), "乙");
    menu->actions().at(0)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "甲", "开窗", "子页", "乙" }); }))
        << Titles().join('|').toStdString();
    EXPECT_EQ(form->ClosedPagesMenu(), nullptr);

    // Ctrl+W in the page closes the current tab.
    input = FocusPage();
    ASSERT_NE(input, nullptr);
    QTest::keyClick(input, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Titles(), QStringList({ "甲", "开窗", "子页" }));

    // Closing all ends on the welcome page, with one empty tab left behind.
    ASSERT_EQ(Titles().size(), 3);
    form->CloseAllPage();
    EXPECT_EQ(browser->settings().CurrentPageName, "frmwelpage");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Titles(), QStringList({ "新标签页" }));
}

TEST_F(BrowserPageFormTest, CloseAsksAboutManyTabsAndRunningDownloads)
{
    Start({ server.Url("/one") });
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "甲" }; }));
    browser->settings().ExitRemind = QStringLiteral("开");
    browser->settings().QuickReView = QStringLiteral("关");
    browser->PageFormWiring()->aOpenURL(server.Url("/two"));
    ASSERT_TRUE(WaitUntil([&] { return Titles().size() == 2; }));

    panels::nMenu* layer = form->mMenu();
    auto answer = [&](const char* button) {
        QTest::mouseClick(layer->Button(QString::fromLatin1(button)), Qt::LeftButton);
        return WaitUntil([&] { return !layer->isVisible(); });
    };
    const struct
    {
        bool downloads;
        const char* title;
        const char* flag;
    } boxes[] = { { true, "仍有下载任务在进行！", "dwn" }, { false, "关闭浏览器提示", "exit" } };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.flag);
        browser->PageFormWiring()->SetDownloadsRunning([&] { return box.downloads; });
        // The close button: the question comes instead of the close.
        Q_EMIT form->WinCmd(2)->Click(1);
        ASSERT_TRUE(WaitUntil([&] { return layer->isVisible() && layer->Shown("Msg_Bj"); }));
        EXPECT_EQ(layer->Label("Msg_Label(0)")->text(), QString::fromUtf8(box.title));
        EXPECT_EQ(layer->MessageBox().MsgFlag(), box.flag);
        EXPECT_TRUE(frame->isVisible());
        // Cancel keeps the window; the next close asks again.
        ASSERT_TRUE(WaitUntil([&] { return layer->Button("Msg_Cancel")->isVisible(); }));
        ASSERT_TRUE(answer("Msg_Cancel"));
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(frame->FadeRunning());
        EXPECT_EQ(form->ExitDecision().Choice(), 0);
    }

    // OK to the many-tabs question: the window fades out and the browser ends.
    Q_EMIT form->WinCmd(2)->Click(1);
    ASSERT_TRUE(WaitUntil([&] { return layer->isVisible() && layer->Button("Msg_Ok2")->isVisible(); }));
    ASSERT_TRUE(answer("Msg_Ok2"));
    EXPECT_TRUE(browser->settings().MainWindowClosed);
    ASSERT_TRUE(WaitUntil([&] { return !frame->isVisible(); }));
    // The end of the fade closes again; this time nothing holds the close.
    QFile settings(program.path() + "/User/Vt4Setting.dat");
    EXPECT_TRUE(WaitUntil([&] { return settings.exists(); }));
}

TEST_F(BrowserPageFormTest, InstalledThemeIsAppliedAndAnnounced)
{
    // A theme of the user's with its picture, and a new one the person installs from the store:
    // its installer brings its colours and picture.
    auto style = [](const QColor& c) {
        return QByteArray("[style]\r\nwebpagebackcolor=") + QByteArray::number(c.red() | c.green() << 8 | c.blue() << 16)
            + "\r\nwebpagelinecolor=255\r\nwebpagefontcolor=0\r\n";
    };
    const QColor before(0x20, 0x60, 0xa0);
    const QColor after(0xd0, 0x40, 0x90);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(program.filePath(name)).absolutePath());
        QFile file(program.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write("Theme/t1/style.ini", style(before)));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QDir().mkpath(program.filePath("Theme/t1"));
    ASSERT_TRUE(picture.save(program.filePath("Theme/t1/backpicture.jpg"), "JPG"));
    ASSERT_TRUE(write("User/Vt4Setting.dat", "<Theme>=t1\r\n"));
    const QByteArray site = "https://127.0.0.1:9/";
    qputenv("VELTRANA_ADDRESS_PRODUCTHOME", site);
    struct Unset { ~Unset() { qunsetenv("VELTRANA_ADDRESS_PRODUCTHOME"); } } unset;

    Start({ server.Url("/one") });
    ASSERT_TRUE(WaitUntil([&] { return form->isVisible(); }));
    EXPECT_EQ(form->BackgroundColour(), before);

    // The person's 安装 to the store's link of the theme "new", once it counts: its folder is made.
    const QString store = site + "veltrana4theme/downloads/veltrana4theme_new";
    browser->PageFormWiring()->aOpenURL(store + ".html");
    panels::nMenu* layer = form->mMenu();
    ASSERT_TRUE(
        WaitUntil([&] { return layer->Install().InstallQuestionOpen() && layer->Install().InstallArmed(); }));
    QTest::mouseClick(layer->Button("Ins_Ok"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(program.filePath("Theme/new")).isDir(); }));
    EXPECT_EQ(form->BackgroundColour(), before);
    // The installer as the download worker leaves it: with its record of having come over https
    // from the product's site.
    ASSERT_TRUE(write("Theme/new/installtheme.exe",
        "#!/bin/sh\nprintf '" + style(after).replace("\r\n", "\\r\\n") + "' > style.ini\ncp ../t1/backpicture.jpg .\n"));
    ASSERT_TRUE(platform::WriteFetchRecord(program.filePath("Theme/new/installtheme.exe"), { store + ".exe" }));

    // The manager's report of the theme's download, through the browser's endpoint.
    QProcess send;
    send.start(SEND_BINARY, { "--timeout", "20000", "bravikVeltrana", "VeltranaConfig", "-" });
    send.write(("veltranadownloadthemeback://ID=theme\\\\\\TP=success\\\\\\PATH="
        + program.filePath("Theme/new/installtheme.exe") + "\\\\\\").toUtf8());
    send.closeWriteChannel();
    ASSERT_TRUE(WaitUntil([&] { return form->BackgroundColour() == after; }));
    ASSERT_TRUE(WaitUntil([&] { return layer->isVisible(); }));
    EXPECT_EQ(layer->Label("Msg_Label(0)")->text(), "更换主题");
    EXPECT_EQ(layer->Label("Msg_Label(1)")->text(), "新的主题已经应用，尽情享受新的主题吧。");
    WaitUntil([&] { return send.state() == QProcess::NotRunning; }, 20000);
}

TEST_F(BrowserPageFormTest, QuickReturnHidesWithoutAskingAndAddressesKeepTheirTabs)
{
    Start({});
    browser->settings().ExitRemind = QStringLiteral("开");
    browser->settings().QuickReView = QStringLiteral("开");
    // Two addresses in quick succession: the empty tab takes the first, a new tab the second.
    browser->PageFormWiring()->aOpenURL(server.Url("/one"));
    browser->PageFormWiring()->aOpenURL(server.Url("/two"));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "甲", "乙" }); }))
        << Titles().join('|').toStdString();

    browser->PageFormWiring()->SetDownloadsRunning([] { return true; });
    frame->close();
    EXPECT_FALSE(form->mMenu()->isVisible());
    EXPECT_TRUE(browser->settings().MainWindowClosed);
    ASSERT_TRUE(WaitUntil([&] { return !frame->isVisible() && !frame->FadeRunning(); }));
    // Still running, resident: the tabs are kept.
    EXPECT_EQ(Titles(), QStringList({ "甲", "乙" }));
}

// A download link clicked in a page brings up the new-download dialog over the page form.
TEST_F(BrowserPageFormTest, ClickedDownloadLinkOpensTheNewDownloadDialog)
{
    server.AddPage("/report.zip", "zip", "application/zip");
    server.AddPage("/links", TitledPage("链接",
        "<a href='/report.zip' style='display:block;width:100vw;height:100vh'>report.zip</a>"));
    Start({ server.Url("/links") });
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "链接" }); }));
    ASSERT_TRUE(WaitUntil([&] {
        if (form->mMenu()->Shown("Ndw_Pic"))
            return true;
        if (QWidget* w = FocusPage())
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(40, 40));
        return WaitUntil([&] { return form->mMenu()->Shown("Ndw_Pic"); }, 1500);
    }, 60000));
    EXPECT_EQ(form->mMenu()->Label("Ndw_Label(0)")->text(), "report.zip");
}

// Browsing by hand: the address bar opens the address box, Enter opens what was typed in the
// tab and the bar shows it; words go to the search template with its encoding; the toolbar
// goes back, forward and reloads, and opens the tool box.
TEST_F(BrowserPageFormTest, AddressBarAndToolbarBrowse)
{
    server.AddPage("/s", TitledPage("天气_百度搜索",
        "<div style='font:16px sans-serif;padding:24px'><h2 style='color:#2b4a6b'>天气</h2>"
        "<p>北京 晴 12°C ~ 21°C</p><p>上海 多云 15°C ~ 22°C</p><p>广州 小雨 20°C ~ 27°C</p></div>"));
    Start({ server.Url("/one") });
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "甲" }; })) << Titles().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return form->LbUrl()->text() == server.Url("/one"); }))
        << form->LbUrl()->text().toStdString();
    browser->settings().SearchUrl = server.Url("/s?ie=GB2312&wd=[URL]");

    panels::nMenu* layer = form->mMenu();
    auto* box = qobject_cast<QLineEdit*>(layer->Control(QStringLiteral("Url_Txt")));
    ASSERT_NE(box, nullptr);
    const auto typeInBar = [&](const QString& text) {
        QTest::mouseClick(form->LbUrl(), Qt::LeftButton, {}, QPoint(5, 5));
        if (!WaitUntil([&] { return layer->isVisible() && box->isVisible(); }, 10000)) {
            ADD_FAILURE() << "the address box did not open";
            return false;
        }
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        // Latin text by keys; other text as an input method commits it.
        if (text.toLatin1() == text.toUtf8()) {
            QTest::keyClicks(box, text);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(box, &commit);
        }
        QTest::keyClick(box, Qt::Key_Return);
        if (!WaitUntil([&] { return !layer->isVisible(); }, 10000)) {
            ADD_FAILURE() << "the address box stayed open with " << box->text().toStdString();
            return false;
        }
        return true;
    };

    // Pictures for looking at, when asked for.
    const auto shot = [&](const char* name) {
        const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (!dir.isEmpty()) {
            QTest::qWait(600); // fades settle
            frame->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
        }
    };

    // The box opens on the current address.
    QTest::mouseClick(form->LbUrl(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(WaitUntil([&] { return layer->isVisible() && box->isVisible(); }, 10000));
    EXPECT_EQ(box->text(), server.Url("/one"));
    shot("address-box.png");
    layer->HideControl();
    ASSERT_TRUE(WaitUntil([&] { return !layer->isVisible(); }, 10000));

    // An address opens in this tab, and the bar follows the page.
    ASSERT_TRUE(typeInBar(server.Url("/two")));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "乙" }; })) << Titles().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return form->LbUrl()->text() == server.Url("/two"); }))
        << form->LbUrl()->text().toStdString();

    // Words are searched for, GB2312-encoded for this template; the result page shows the words.
    ASSERT_TRUE(typeInBar(QStringLiteral("天气")));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/s?ie=GB2312&wd=%CC%EC%C6%F8"); }))
        << server.Requested().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "天气_百度搜索" }; }))
        << Titles().join('|').toStdString();
    EXPECT_EQ(form->Tabs().Count(), 1);
    ASSERT_TRUE(WaitUntil([&] { return form->LbUrl()->text() == "天气"; })) << form->LbUrl()->text().toStdString();
    EXPECT_EQ(form->PageTypeTag(), "search");
    EXPECT_EQ(form->SearchEngineKey(), "baidu");
    shot("search-page.png");

    // Back, forward, reload by the toolbar.
    QTest::mouseClick(form->CmdBack(), Qt::LeftButton, {}, QPoint(50, 30));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "乙" }; })) << Titles().join('|').toStdString();
    QTest::mouseClick(form->CmdTool(0), Qt::LeftButton, {}, QPoint(15, 15));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "天气_百度搜索" }; }))
        << Titles().join('|').toStdString();
    QTest::mouseClick(form->CmdBack(), Qt::LeftButton, {}, QPoint(50, 30));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "乙" } && !form->PageLoading(); }));
    const int before = server.Requested().count("/two");
    QTest::mouseClick(form->CmdTool(4), Qt::LeftButton, {}, QPoint(15, 15));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().count("/two") > before; }))
        << server.Requested().join('|').toStdString();

    // The tool box from its button.
    QTest::mouseClick(form->CmdTool(3), Qt::LeftButton, {}, QPoint(30, 15));
    ASSERT_TRUE(WaitUntil([&] {
        QWidget* card = layer->Control(QStringLiteral("Tol_Pic"));
        return layer->isVisible() && card && card->isVisible();
    }, 10000));
    shot("tool-box.png");
    layer->HideControl();

    // The pages are in today's history; the right button on back opens the history box.
    const shell::BrowsingData& data = browser->ConfigForm()->Data();
    const auto inHistory = [&](const QString& path) {
        for (const QString& url : data.HisToday().Urls()) {
            if (url.endsWith(QStringLiteral("127.0.0.1:%1%2").arg(server.serverPort()).arg(path)))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(inHistory("/two")) << data.HisToday().Urls().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !layer->isVisible(); }, 10000));
    QTest::mouseClick(form->CmdBack(), Qt::RightButton, {}, QPoint(50, 30));
    ASSERT_TRUE(WaitUntil([&] {
        QWidget* box = layer->Control(QStringLiteral("His_Bj"));
        return layer->isVisible() && box && box->isVisible();
    }, 10000));
    shot("history-box.png");
    // A row of it opens in a new tab.
    Q_EMIT layer->OpenHistoryURL(server.Url("/one"));
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList({ "乙", "甲" }); })) << Titles().join('|').toStdString();
    layer->HideControl();

    // Words into a new tab: the address box's second way of opening.
    Q_EMIT layer->zOpenNewUrl(QStringLiteral("hello"));
    ASSERT_TRUE(WaitUntil([&] { return Titles().size() == 3; })) << Titles().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/s?ie=GB2312&wd=hello"); }))
        << server.Requested().join('|').toStdString();
}

// The form as the program ends with it: three tabs whose pages still work, one drawing every frame
// and asking the server again and again, one whose page the server never finishes sending, one
// at rest. The test ends there; the form, its pages and the web engine go with the program's end.
TEST_F(BrowserPageFormTest, LivePagesInItsTabsAsTheProgramEnds)
{
    server.AddPage("/busy", TitledPage("忙",
        "<canvas id='c' width='200' height='200'></canvas><script>"
        "const c = document.getElementById('c').getContext('2d'); let n = 0;"
        "(function draw() { c.fillStyle = n++ % 2 ? '#2b6cb0' : '#c53030'; c.fillRect(0, 0, 200, 200);"
        " requestAnimationFrame(draw); })();"
        "setInterval(() => fetch('/tick'), 50);</script>"));
    server.AddPage("/tick", "tick", "text/plain");
    server.AddPage("/slow", TitledPage("慢"), "text/html; charset=utf-8", 600000);
    Start({ server.Url("/busy") });
    browser->PageFormWiring()->aOpenURL(server.Url("/one"));
    browser->PageFormWiring()->aOpenURL(server.Url("/slow"));
    ASSERT_TRUE(WaitUntil([&] { return Titles().size() == 3 && Titles().mid(0, 2) == QStringList({ "忙", "甲" }); }))
        << Titles().join('|').toStdString();
    // The busy page's script runs, and the slow page's request is on its way.
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().count("/tick") >= 3 && server.Requested().contains("/slow"); }))
        << server.Requested().join(' ').toStdString();
}

// The program's own end, with the browser's page form holding live pages and the web engine
// running (the test above): this program is run once more for that test alone, and it must end,
// passed. A program that hangs as it ends is ended by its own watch a minute after its tests, with
// where its threads stood on its error output, shown here.
TEST_F(BrowserPageFormTest, TheProgramEndsWithTheFormsLivePagesAndTheEngine)
{
    const QString test = QStringLiteral("BrowserPageFormTest.LivePagesInItsTabsAsTheProgramEnds");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&run, &QProcess::readyRead, [&] { output += run.readAll(); });
    run.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + test });
    ASSERT_TRUE(run.waitForStarted(10000));
    // A bound for a hang only: the test itself and the minute the program's watch gives its end.
    const bool ended = WaitUntil([&] { return run.state() == QProcess::NotRunning; }, 240000);
    if (!ended) {
        run.kill();
        run.waitForFinished(10000);
    }
    output += run.readAll();
    EXPECT_TRUE(ended) << "still running after 240 s:\n" << output.toStdString();
    EXPECT_FALSE(output.contains("its tests ran, but it has not ended")) << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[       OK ] " + test.toLatin1())) << output.toStdString();
}

} // namespace

// The tool box's browse-mode choice sets the mode and brings the tint overlay over the main
// frame; quick links stored anew reach the start panel of every page.
TEST_F(BrowserPageFormTest, BrowseModeChoiceShowsTheTintAndStoredQuickLinksReachThePages)
{
    Start({ server.Url("/one") });
    ASSERT_TRUE(WaitUntil([&] { return Titles() == QStringList { "甲" }; }));
    EXPECT_EQ(browser->BrowserModeWindow(), nullptr);
    panels::nMenu* layer = form->mMenu();
    // The choices in the strip's order: eye-care, night, normal.
    Q_EMIT layer->zToolChangeBrsMode(1);
    EXPECT_EQ(browser->settings().BrowserModeState, -1);
    ASSERT_NE(browser->BrowserModeWindow(), nullptr);
    EXPECT_EQ(browser->BrowserModeWindow()->parentWidget(), frame);
    Q_EMIT layer->zToolChangeBrsMode(0);
    EXPECT_EQ(browser->settings().BrowserModeState, 1);
    // Normal mode fades the tint out and lets the overlay rest until a mode is chosen again.
    Q_EMIT layer->zToolChangeBrsMode(2);
    EXPECT_EQ(browser->settings().BrowserModeState, 0);
    EXPECT_TRUE(WaitUntil([&] { return browser->BrowserModeWindow()->Resting(); }));
    Q_EMIT layer->zToolChangeBrsMode(1);
    EXPECT_FALSE(browser->BrowserModeWindow()->Resting());

    shell::BrowsingData& data = browser->ConfigForm()->Data();
    data.QuickLink().SetQLTitle(3, QStringLiteral("新链接"));
    data.QuickLink().SetQLUrl(3, server.Url("/two"));
    data.LoadQlPic(QStringLiteral("ql3"), program.filePath("missing.png"));
    pageview::mWN* page = form->fWeb()->CurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->StartPanelParts().Tile(3)->ql_Caption(), QStringLiteral("新链接"));
    EXPECT_EQ(page->StartPanelParts().Tile(3)->ql_Url(), server.Url("/two"));
}
