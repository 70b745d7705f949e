#include "programs/browser/Browser.h"

#include "controls/textbox/mTextBox.h"
#include "mainwindow/form/frmPage.h"
#include "pages/about/FrmAbout.h"
#include "pages/option/FrmOption.h"
#include "pages/welcome/FrmWelPage.h"
#include "pages/welcome/mWelpage.h"
#include "pages/welcome/WelcomeFrameLink.h"
#include "pageview/PageDialogGate.h"
#include "pageview/PageLogin.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "pageview/tint/FrmBrowserMode.h"
#include "panels/layer/LoginCard.h"
#include "panels/layer/MessageBoxCard.h"
#include "panels/layer/QuickLinkSlots.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/nMenu.h"
#include "platform/AppPath.h"
#include "platform/ProductVersion.h"
#include "platform/StartMarks.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/MessageFields.h"
#include "platform/process/ProcessList.h"
#include "programs/browser/BrowserApps.h"
#include "programs/browser/LastPagesKeeper.h"
#include "programs/browser/LazyFramePages.h"
#include "programs/browser/PageContainerAdapter.h"
#include "programs/browser/PageFormAdapter.h"
#include "shell/OpenedBy.h"
#include "shell/data/BrowsingData.h"
#include "shell/data/FrmLoadConfig.h"
#include "shell/data/LastPages.h"
#include "shell/frame/MainFramePages.h"
#include "shell/frame/frmMain.h"
#include "shell/messages/AppCommands.h"
#include "shell/messages/BrowserEndpoint.h"
#include "shell/messages/InstallerRunner.h"
#include "shell/messages/MessageDispatcher.h"
#include "shell/messages/MessageSender.h"
#include "shell/startup/ConfigFormAdapter.h"
#include "shell/startup/ThemeRepair.h"
#include "shell/startup/WindowIcon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private session's head never reaches a disk: it goes through a named pipe of the runtime
// folder, whose bytes the kernel keeps in memory only while some process holds the pipe open. The
// browser holds each one until the worker took its name away (or the manager removed it for a
// start no worker read), two minutes at most.
class HeadPipes : public QObject
{
public:
    static HeadPipes& Instance()
    {
        static HeadPipes* pipes = new HeadPipes(QCoreApplication::instance());
        return *pipes;
    }

    // Makes the pipe `path` holding `content`; false when it cannot (nothing is left behind).
    bool Make(const QByteArray& path, const QByteArray& content)
    {
        if (::mkfifo(path.constData(), 0600) != 0)
            return false;
        // Opened for reading too, so that the open does not wait for a reader and the bytes
        // stay when none has come yet.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            ::unlink(path.constData());
            return false;
        }
        if (::fcntl(fd, F_GETPIPE_SZ) < content.size())
            ::fcntl(fd, F_SETPIPE_SZ, int(content.size()));
        if (::write(fd, content.constData(), size_t(content.size())) != content.size()) {
            ::close(fd);
            ::unlink(path.constData());
            return false;
        }
        m_held.append({fd, path, st.st_dev, st.st_ino, m_clock.elapsed() + kLongestHoldMs});
        if (!m_check.isActive())
            m_check.start();
        return true;
    }

private:
    static constexpr qint64 kLongestHoldMs = 120000;
    struct Held {
        int fd;
        QByteArray path;
        dev_t device;
        ino_t inode;
        qint64 until;
    };

    explicit HeadPipes(QObject* parent)
        : QObject(parent)
    {
        m_clock.start();
        m_check.setInterval(250);
        connect(&m_check, &QTimer::timeout, this, &HeadPipes::Check);
    }
    ~HeadPipes() override
    {
        for (const Held& h : std::as_const(m_held))
            Release(h, true);
    }

    void Check()
    {
        const qint64 now = m_clock.elapsed();
        for (qsizetype i = m_held.size() - 1; i >= 0; --i) {
            const Held& h = m_held.at(i);
            struct stat st {};
            const bool there = ::lstat(h.path.constData(), &st) == 0 && st.st_dev == h.device && st.st_ino == h.inode;
            if (there && now < h.until)
                continue;
            Release(h, there);
            m_held.removeAt(i);
        }
        if (m_held.isEmpty())
            m_check.stop();
    }
    static void Release(const Held& h, bool unlinkToo)
    {
        if (unlinkToo)
            ::unlink(h.path.constData());
        ::close(h.fd);
    }

    QList<Held> m_held;
    QTimer m_check;
    QElapsedTimer m_clock;
};

// A download's start or resume as the download worker should make its request: the session of
// the page it came from goes with it. The cookies of the engine's session `session`, its user
// agent, languages and the address of the download's page are handed over in a private file of
// the runtime folder (mode 0600; a pipe for a private session's download) that the worker reads
// and removes at once; the command names it in its HEAD field. Other commands pass as they are.
QString WithRequestHead(
    const QString& text, const pageview::WebEngineFactory& engines, const QString& pageAddress, int session)
{
    const QString type = platform::dde::MessageField(text, QStringLiteral("TYPE"));
    if (!text.startsWith(QLatin1String("veltranadownload://"))
        || (type != QLatin1String("start") && type != QLatin1String("continue")))
        return text;
    const QUrl url(platform::dde::MessageField(text, QStringLiteral("URL")));
    if (!url.isValid())
        return text;
    const pageview::RequestHead head = engines.HeadFor(url, session);
    const auto line = [](const char* name, const QByteArray& value) {
        // A value that would break its line is no value.
        if (value.isEmpty() || value.contains('\r') || value.contains('\n') || value.contains('\0'))
            return QByteArray();
        return QByteArray(name) + ": " + value + '\n';
    };
    QByteArray content = line("Cookie", head.cookie) + line("User-Agent", head.userAgent)
        + line("Accept-Language", head.acceptLanguage);
    const QUrl page(pageAddress);
    // (The worker cuts it down for each request as the engine would.)
    if (page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https"))
        content += line("Referer", page.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment));
    const QString folder = platform::dde::RuntimeDir();
    if (folder.isEmpty() || content.isEmpty())
        return text;
    const QString name = QStringLiteral("downloadhead-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
    // A private page's address never reaches a disk either, also once privacy mode has ended.
    if (session != 0) {
        if (!HeadPipes::Instance().Make(path, content))
            return text;
        return text + QStringLiteral("HEAD=") + name + QStringLiteral("\\\\\\");
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return text;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    if (!written) {
        ::unlink(path.constData());
        return text;
    }
    return text + QStringLiteral("HEAD=") + name + QStringLiteral("\\\\\\");
}

} // namespace

namespace shell {

namespace {

// The message hub's welcome page, about box and app manager (each made on its first need).
class BrowserPageWindows final : public PageWindowsServices
{
public:
    BrowserPageWindows(std::function<welcome::FrmWelPage&()> welcome, std::function<pages::FrmAbout&()> about,
        std::function<BrowserApps&()> apps)
        : m_welcome(std::move(welcome))
        , m_about(std::move(about))
        , m_apps(std::move(apps))
    {
    }
    void ShowWelcomePage() override { m_welcome().ShowWelcomePage(); }
    void HistoryTileMessage(const QString& message) override { m_welcome().HistoryTileMessage(message); }
    QString VersionText() const override { return m_about().LbVerson()->text(); }
    void ShowAppManager() override { m_apps().ShowAppManager(); }

private:
    std::function<welcome::FrmWelPage&()> m_welcome;
    std::function<pages::FrmAbout&()> m_about;
    std::function<BrowserApps&()> m_apps;
};

// The longest the start waits for the early load's request before it builds the windows.
constexpr qint64 kEarlyRequestWaitMs = 3000;
// A start on an address makes the welcome and settings pages this long after the frame is
// shown (or when one of them is asked for first), once the page is on the screen; a start that
// has not finished by then (its page loaded and drawn) is waited for, up to the second span: a
// moment past the longest the frame itself waits for its page (a frame never shown finishes no
// start).
constexpr int kOtherPagesAfterMs = 1000;
constexpr int kOtherPagesLongestWaitMs = shell::frmMain::kStartPageWaitMilliseconds + 1000;

welcome::HistoryTable TableOf(const PairedList& list)
{
    return { list.Names(), list.Urls() };
}

} // namespace

Browser::Browser(BrowserInstance& instance, QObject* parent)
    : QObject(parent)
    , m_instance(instance)
    , m_sender(new MessageSender(m_trace, this))
{
}

Browser::~Browser()
{
    // The text boxes read the touch setting through this browser's settings, which end here.
    controls::mTextBox::SetTouchModeSource(nullptr);
    pageview::PageDialogGate::SetTrace(nullptr);
    pageview::PageLogin::SetAsker(nullptr);
}

QWidget* Browser::MainFrame() const
{
    return m_mainFrame.get();
}

QString Browser::ManagerProgram()
{
    return platform::AppPath() + QStringLiteral("VeltranaManager");
}

bool Browser::StartBrowser(const QStringList& arguments)
{
    const QString commandLine = JoinArguments(arguments);
    if (m_instance.IsSecondLaunch() && m_instance.HandOver(commandLine) != BrowserInstance::Outcome::Start)
        return false;
    // Private tab titles a run killed in privacy mode left behind.
    BrowsingData::ForgetPrivatePageTitles();

    // The endpoint listens before anything slow is built, so that a second launch in these first
    // moments finds it; what arrives is held until the windows it acts on exist.
    m_endpoint = std::make_unique<BrowserEndpoint>();
    // A message does not wait for the welcome page's opening: the page form is made from the
    // loop's next turn (the windows exist by then). The manager's greeting at its start asks for
    // nothing and waits with the rest.
    connect(m_endpoint.get(), &BrowserEndpoint::TextHeld, this, [this](const QString& text) {
        if (!text.startsWith(QLatin1String("veltranamanagerisrunning"), Qt::CaseInsensitive))
            QTimer::singleShot(0, this, [this] { PageForm(); });
    });
    // Named beside the data also when it listens nowhere: a second start under another runtime
    // folder then learns at once that it cannot hand over, rather than after its whole wait.
    m_instance.NameEndpointFolder(m_endpoint->Listen() ? platform::dde::RuntimeDir() : QString());

    // Reaching the frame creates it; its icon comes before the settings.
    m_mainFrame = std::make_unique<frmMain>(m_settings);
    SetMainWindowIcon(m_mainFrame.get());
    // Where pages are composed on the graphics chip, the frame's window is made ready for the web
    // views that come after it is shown: a first one added to a shown window would make the
    // toolkit re-create, and flash, the window.
    if (!pageview::WebEngineFactory::DrawsInSoftware())
        (new QOpenGLWidget(m_mainFrame.get()))->hide();
    platform::StartMark("frame made");

    const StartCommand command = ParseCommandLine(commandLine);
    switch (command.kind) {
    case StartCommand::Kind::Empty:
        m_settings.NoLoadMode = false;
        m_settings.LoadSettings(&m_trace);
        break;
    case StartCommand::Kind::NoLoad:
        m_settings.NoLoadMode = true;
        m_mainFrame->show();
        m_settings.LoadDefaultSettings();
        break;
    case StartCommand::Kind::Address:
        m_settings.NoLoadMode = false;
        m_startUrl = command.address;
        m_settings.LoadSettings(&m_trace);
        // The engine starts on the address now and fetches the page while the windows are
        // built; the first page view takes the load over when the frame opens the address.
        // The start does not wait for the page itself: a page loaded into a view that is not on
        // the screen is drawn only once the view is shown, the whole page at once and after the
        // window's own first picture, while a view already on the screen draws it as it comes.
        pageview::WebEngineFactory::UseEngineSwitches();
        m_engineFactory = std::make_unique<pageview::WebEngineFactory>();
        platform::StartMark("profile made");
        // Where the tabs of the last session open first, the address comes in a tab after them.
        if (!OpensLastPages() || LastPages::Read().urls.isEmpty()) {
            m_engineFactory->StartEarly(m_startUrl);
            platform::StartMark("early load asked");
            WaitForEarlyRequest();
            platform::StartMark("early request sent");
        }
        break;
    }

    // With an address the manager starts now, before the page form that asks for it; without
    // one it starts with the hidden windows, after the welcome page's opening.
    if (m_engineFactory)
        StartManager();
    LetEngineWork();

    m_settings.Theme = RepairTheme(m_settings.Theme);

    CreateWindows();
    platform::StartMark("windows made");
    m_mainFrame->SetStartUrl(m_startUrl);
    // With an address the frame comes up with the page form, and the page view holding the
    // early load, already laid over it: the view is on the screen from the frame's first
    // picture on, so the page is drawn as soon as it comes. (The frame's first activation then
    // shows that form and opens the address in it, as it does for a form it makes itself.)
    if (!m_startUrl.isEmpty()) {
        if (QWidget* form = PageForm())
            form->setGeometry(m_mainFrame->rect());
    }
    m_mainFrame->MakeShadow();
    m_mainFrame->show();
    platform::StartMark("frame shown");

    // The form serves the browser's endpoint from here until it goes. What came during the
    // start-up is handled, in the order it came, once the frame has chosen its first page (the
    // show above queued that first).
    // (Or once the page form is made, which the dispatcher's services need.)
    m_hostedEndpoint = m_configForm->Host(std::move(m_endpoint));
    if (m_dispatcher)
        QTimer::singleShot(0, m_hostedEndpoint, [this] { m_hostedEndpoint->SetDispatcher(*m_dispatcher); });

    // The desktop session's end: the session manager first asks for a save, then ends the loop.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { SaveState(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Browser::EndSession);
    return true;
}

void Browser::EndSession()
{
    if (m_ended || !m_mainFrame)
        return;
    StopTakingHandOvers();
    // No page dialog and no wait for one outlives the end: each answers no now, and one asked for
    // after it returns at once. The session ends once their nested loops have unwound: the pages
    // they stand on the stack of go only after them.
    pageview::PageDialogGate::End();
    if (pageview::PageDialogGate::Busy()) {
        pageview::PageDialogGate::AfterEndedCalls([this] { EndSession(); });
        return;
    }
    HandleHeldMessages();
    // The page form lets the close go on without asking, as at the end of the fade-out; the
    // frame's close then saves and runs the shutdown steps.
    if (MainFramePages* pages = m_mainFrame->Pages())
        pages->SetExitMe();
    m_mainFrame->close();
    if (!m_ended) {
        // A page window kept the frame open: the session ends all the same.
        SaveSettingsAndWindowState();
        if (m_lastPages)
            m_lastPages->Flush();
        BrowsingData::ForgetPrivatePageTitles();
        m_ended = true;
        m_configForm->close();
        QCoreApplication::quit();
    }
    // A history save still waiting is written now: a session's end may not wait for it.
    m_configForm->Data().FlushPendingSaves();
}

void Browser::SaveState()
{
    if (m_ended || !m_mainFrame)
        return;
    HandleHeldMessages();
    SaveSettingsAndWindowState();
    if (m_lastPages)
        m_lastPages->Flush();
    m_configForm->Data().FlushPendingSaves();
}

void Browser::HandleHeldMessages()
{
    // Messages accepted before the page form was made are acted on before anything is saved:
    // their senders were told they arrived.
    if (m_hostedEndpoint && m_hostedEndpoint->HasHeldTexts() && PageForm() && m_dispatcher)
        m_hostedEndpoint->SetDispatcher(*m_dispatcher);
}

void Browser::StopTakingHandOvers()
{
    // The note first: a start whose text this endpoint now refuses looks at it next.
    m_instance.NoteEnding();
    if (m_endpoint)
        m_endpoint->Close();
    if (m_hostedEndpoint)
        m_hostedEndpoint->Close();
}

void Browser::SaveSettingsAndWindowState()
{
    m_settings.WindowS = m_settings.MaximizedFlag ? QStringLiteral("T") : QStringLiteral("F");
    m_settings.SaveSettings();
}

void Browser::ShowAbout()
{
    if (!m_configForm)
        return;
    MakeAbout();
    // In the middle of the frame, above it.
    const QRect frame = m_mainFrame->frameGeometry();
    m_about->move(frame.center() - QPoint(m_about->width() / 2, m_about->height() / 2));
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void Browser::CreateWindows()
{
    // In this order: configuration form, welcome page; the page form with the web engine under
    // it comes with MakePageForm, once the frame asks for the page form or the welcome page has
    // finished its opening, and the windows not on view at the start (app manager, about box,
    // settings page) with it or on their first need. A start with an address makes the page
    // form first and the welcome page and the hidden windows once its page has loaded.
    pageview::WebEngineFactory::UseEngineSwitches();
    // Every text box's long press asks the touch setting as it stands at that moment, so that a
    // change on the settings page holds from the next press on.
    controls::mTextBox::SetTouchModeSource([this] { return m_settings.TouchMode; });
    m_configForm = std::make_unique<FrmLoadConfig>(m_trace);
    m_configForm->SetSendToManager([this](const QString& text) { m_sender->SendMessageToManager(text); });
    // The data window's "检查更新" reads the about box's check as it stands at the click; a box
    // not made yet has found nothing.
    m_configForm->SetUpdateLabel([this] { return m_about ? m_about->LbUpdate()->text() : QString(); });
    m_configAdapter = std::make_unique<ConfigFormAdapter>(*m_configForm);
    platform::StartMark("configuration form made");
    // The frame's exact-second hook fires on every tick of 00:00:00; the data clears a day
    // once and writes a save still waiting for the ended day first.
    m_mainFrame->SetMidnightClear([this] { m_configForm->Data().CheckNewDay(); });
    // The start choice "打开未关闭的网页" opens the tabs of the last session in the page form.
    m_mainFrame->SetLastPagesOpener([this] {
        if (PageForm() && m_lastPages)
            m_lastPages->Reopen(!m_startUrl.isEmpty());
    });
    // After the frame saved the settings: the other windows go, then the process ends.
    m_mainFrame->SetShutdownSteps([this] {
        StopTakingHandOvers();
        if (m_lastPages)
            m_lastPages->Flush();
        BrowsingData::ForgetPrivatePageTitles();
        m_ended = true;
        m_configForm->close();
        QCoreApplication::quit();
    });

    m_pageWindows = std::make_unique<BrowserPageWindows>(
        [this]() -> welcome::FrmWelPage& {
            MakeOtherPages();
            return *m_welcome;
        },
        [this]() -> pages::FrmAbout& {
            MakeAbout();
            return *m_about;
        },
        [this]() -> BrowserApps& {
            MakeApps();
            return *m_apps;
        });

    // Start-up with the welcome page: the engine is made once its opening has been drawn.
    LazyFramePages::Parts parts;
    parts.makeOthers = [this] { MakeOtherPages(); };
    parts.makeOption = [this] { MakeOptionPage(); };
    parts.optionRefresh = [this] {
        if (m_option)
            m_option->optRefreshMe();
    };
    parts.welcomeExitMe = [this] {
        if (m_welcome)
            m_welcome->SetExitMe();
    };
    parts.make = [this]() -> MainFramePages* {
        MakePageForm();
        return m_formAdapter.get();
    };
    m_lazyPages = std::make_unique<LazyFramePages>(std::move(parts));
    m_mainFrame->SetPages(m_lazyPages.get());
    // Messages wait for the page form: it is there in a few seconds whatever is on view.
    QTimer::singleShot(8000, this, [this] {
        m_lazyPages->Made();
        MakeHiddenWindows();
    });

    // The page of an address given at the start comes first: the welcome and settings pages are
    // made once it is on the screen (or on their first need).
    if (m_startUrl.isEmpty())
        MakeOtherPages();
    else
        QTimer::singleShot(kOtherPagesAfterMs, this, [this] { MakeOtherPagesAfterTheFirstLoad(); });
}

void Browser::MakeOtherPagesAfterTheFirstLoad()
{
    if (m_welcome)
        return;
    const auto makeAll = [this] {
        MakeOtherPages();
        MakeHiddenWindows();
    };
    if (m_mainFrame->StartFinished()) {
        makeAll();
        return;
    }
    // Making them holds the engine's steps back (they run on this thread), and with them the
    // drawing of the page: the page is on the screen first.
    connect(m_mainFrame.get(), &frmMain::StartHasFinished, this,
        [this, makeAll] { QTimer::singleShot(0, this, makeAll); }, Qt::SingleShotConnection);
    QTimer::singleShot(kOtherPagesLongestWaitMs, this, makeAll);
}

void Browser::StartManager()
{
    if (m_managerStarted)
        return;
    m_managerStarted = true;
    // A missing manager is not reported; it keeps itself to one instance. It is spawned, not
    // started from a copy of this process, which would cost the start-up thread a while.
    platform::SpawnProgram(ManagerProgram(), {}, platform::AppPath());
}

void Browser::MakeApps()
{
    if (m_apps)
        return;
    // The app manager: made hidden, its list and timer run from now.
    m_apps = std::make_unique<BrowserApps>(*m_configForm, m_settings,
        [this](const QString& text) { m_sender->SendMessageToManager(text); });
}

void Browser::MakeHiddenWindows()
{
    StartManager();
    MakeApps();
    m_apps->MakeManager();
    MakeAbout();
    MakeOptionPage();
    // What the page form left until its first page was on the screen.
    if (m_form)
        m_form->FinishStartUp();
}

void Browser::JoinAboutToWelcome()
{
    // Welcome page and about box: a check that ends after the date was shown still gives the notice.
    if (m_about && m_welcome)
        connect(m_about.get(), &pages::FrmAbout::CheckFinished, m_welcome, &welcome::FrmWelPage::UpdateCheckFinished);
}

void Browser::MakeAbout()
{
    if (m_about)
        return;
    // The about box: made with the other windows so that its update check runs from the start
    // (on a start with an address, with the welcome page whose notice reads it); the page form's
    // menu and "veltrana://about/" show it.
    pages::FrmAbout::Actions aboutActions;
    aboutActions.openNewPage = [this](const QString& url) { PageContainer()->OpenNewPage(url); };
    m_about = std::make_unique<pages::FrmAbout>(aboutActions, platform::kProductVersion);
    JoinAboutToWelcome();
}

void Browser::MakeOtherPages()
{
    if (m_welcome || !m_lazyPages)
        return;
    // The welcome page: the start page with the default settings and after the last tab closes.
    m_welcome = new welcome::FrmWelPage(m_settings, platform::AppPath(), m_mainFrame.get());
    m_welcome->hide();
    welcome::WelcomeFrameHooks hooks;
    hooks.addDebugLine = [this](const QString& line) { m_configForm->AddDebugLine(line); };
    hooks.sendToManager = [this](const QString& text) { m_sender->SendMessageToManager(text); };
    welcome::LinkToMainFrame(*m_welcome, *m_mainFrame, hooks);
    platform::StartMark("welcome page made");
    m_welcome->SetHistorySource([this] {
        const BrowsingData& data = m_configForm->Data();
        return std::vector<welcome::HistoryTable> { TableOf(data.HisToday()), TableOf(data.HisYesterday()),
            TableOf(data.HisBefore()) };
    });
    // The welcome page reads the about box's check once it has shown its date; a box not made
    // yet has no result, and its check's end gives the notice then.
    m_welcome->SetUpdateCaptionSource([this] { return m_about ? m_about->LbUpdate()->text() : QString(); });
    JoinAboutToWelcome();
    connect(m_welcome, &welcome::FrmWelPage::OpeningFinished, this, [this] {
        // The opening's last step is put on the screen before the loop is busy for a while.
        m_welcome->repaint();
        QTimer::singleShot(0, this, [this] {
            m_lazyPages->Made();
            MakeHiddenWindows();
        });
    });
    m_lazyPages->SetWelcome(m_welcome, m_welcome->MaximiseButton());
    if (m_formAdapter)
        JoinWelcomeToPageForm();
}

void Browser::MakeOptionPage()
{
    if (m_option || !m_lazyPages)
        return;
    // The settings page.
    pages::FrmOption::Actions optionActions;
    optionActions.changePage = [this](const QString& page, const QString& url) { m_mainFrame->ChangePage(page, url); };
    optionActions.setShowSettingTip = [this] { PageForm()->SetShowSettingTip(); };
    optionActions.drag = [this] { m_mainFrame->Drag(); };
    // The settings page's two app-manager rows.
    optionActions.showAppManager = [this](int view) {
        MakeApps();
        m_apps->ShowAppManager(view);
    };
    m_option = new pages::FrmOption(m_settings, optionActions, m_mainFrame.get());
    m_option->hide();
    platform::StartMark("settings page made");
    m_lazyPages->SetOption(m_option);
}

void Browser::JoinWelcomeToPageForm()
{
    m_formAdapter->SetWelcomePage(m_welcome, m_welcome->MaximiseButton(), [this] { m_welcome->SetExitMe(); });
}

void Browser::MakePageForm()
{
    if (m_form)
        return;
    // The page form's app box leads to the apps (their manager window comes with the hidden
    // windows), and its pages need the manager's messages.
    StartManager();
    MakeApps();
    platform::StartMark("page form");
    // The page form holds the page container; the web engine's profile is made first.
    pageview::PageServices pageServices;
    pageServices.SendMessageToManager = [this](const QString& text) { m_sender->SendMessageToManager(text); };
    pageServices.AddDebugLine = [this](const QString& line) { m_configForm->AddDebugLine(line); };
    pageServices.ShowMonitor = [this] { m_configForm->ShowMonitor(); };
    pageServices.ShowAbout = [this] { ShowAbout(); };
    // The start panel's tiles, and whether a card of the panel layer is open over the pages.
    pageServices.QuickLinkTable = [this]() -> const QuickLinks* { return &m_configForm->Data().QuickLink(); };
    pageServices.PanelLayerVisible = [this] { return m_form && m_form->mMenu()->isVisible(); };
    pageServices.KeepCopiedPicture = [this](const QImage& picture) {
        if (m_form)
            m_form->mMenu()->NewDownload().SetCopiedPicture(picture);
    };
    pageServices.LoadAppData = [this] {
        if (m_form)
            m_form->mMenu()->LoadAppData();
    };
    // A theme link of a theme already here (or the default one): the page form takes the theme
    // at once and says so in its "更换主题" box.
    pageServices.DoLoadTheme = [this] {
        if (m_form)
            m_form->DoLoadTheme();
    };
    pageServices.ShowMessageBox = [this](const QString& title, const QString& text) {
        if (m_form)
            m_form->ShowMessageBox(title, text);
    };
    pageServices.ShowMessageBoxThen = [this](const QString& title, const QString& text, std::function<void()> confirmed) {
        if (m_form)
            m_form->ShowMessageBox(title, text, std::move(confirmed));
    };
    // A person's 安装: the installer its report names runs once, and no installer runs for a
    // report that answers no such request (nor once the page it was made on has gone).
    pageServices.InstallRequested = [this](bool theme, const QString& installerUrl, const QString& folder,
                                           const QObject* page) {
        if (m_installers)
            m_installers->Expect(theme ? InstallerRunner::Kind::Theme : InstallerRunner::Kind::App, installerUrl,
                                 folder, page);
    };
    if (!m_engineFactory) {
        m_engineFactory = std::make_unique<pageview::WebEngineFactory>();
        platform::StartMark("profile made");
    }
    m_container = new pageview::mWB(m_settings, std::move(pageServices), *m_engineFactory);
    m_pages = std::make_unique<PageContainerAdapter>(*m_container, m_settings);
    platform::StartMark("page container made");
    // A load, a stop or a closed tab leaves freed memory behind: the working set is trimmed once
    // it has settled (a closed tab's page and its view go with it; the heap they held goes back).
    connect(m_container, &pageview::mWB::PageNavProgress, m_mainFrame.get(), &frmMain::TrimSoon);
    connect(m_container, &pageview::mWB::PageReleased, m_mainFrame.get(), &frmMain::TrimSoon);
    connect(m_container, &pageview::mWB::PageNavProgress, m_mainFrame.get(),
        [frame = m_mainFrame.get()](const QString& type, float, qint16) {
            if (type == QLatin1String("finish") || type == QLatin1String("error"))
                frame->PageLoaded();
        });
    connect(m_container, &pageview::mWB::PageLoadedPictureShown, m_mainFrame.get(), &frmMain::PageDrawn);
    m_form = new mainwindow::frmPage(m_container, m_mainFrame.get());
    m_form->SetSettings(&m_settings);
    if (m_managerCheck)
        m_form->SetManagerCheck(m_managerCheck);
    m_form->SetBrowsingData(&m_configForm->Data());
    connect(m_form, &mainwindow::frmPage::ManagerMessage, this,
        [this](const QString& text) { m_sender->SendMessageToManager(text); });
    // From the person's 确认 on, the browser is on its way out (the box and the frame still fade):
    // an address handed over now would open in a window about to close. With quick return the
    // frame only hides, and it takes hand-overs to come back.
    connect(m_form, &mainwindow::frmPage::EndConfirmed, this, [this] {
        if (m_settings.QuickReView == Settings::Off)
            StopTakingHandOvers();
    });
    // The panel layer's cards: the browsing data they list, and what they send to the manager.
    panels::nMenu* layer = m_form->mMenu();
    layer->SetBrowsingData(&m_configForm->Data());
    layer->SetTouchModeSource([this] { return m_settings.TouchMode; }); // the address box's long press
    connect(layer, &panels::nMenu::DwnSendToManager, this, [this](const QString& text) {
        const DownloadOrigin origin = DownloadOriginFor(text);
        m_sender->SendMessageToManager(WithRequestHead(text, *m_engineFactory, origin.page, origin.session));
    });
    // A page's dialog that waits for the install question, and when the question's 安装 counts
    // and when it waits again, for the debug trace.
    pageview::PageDialogGate::SetTrace([this](const QString& line) { m_configForm->AddDebugLine(line); });
    // A site's question for a name and password: the login box over the page of its tab.
    pageview::PageLogin::SetAsker([this](QWidget* view, const pageview::PageLogin::Question& asked, QString* user,
                                      QString* password) {
        const panels::LoginCard::Question question { asked.site, asked.realm, asked.user, asked.attempt > 1 };
        // Counted as the page's dialog: its page's going and the program's end let it return first.
        const QPointer<QWidget> page(view);
        return pageview::PageDialogGate::Nest(
            view,
            [&] {
                return panels::LoginCard::Ask(view, question, user, password,
                    [this](const QString& line) { m_configForm->AddDebugLine(line); });
            },
            [page] { panels::LoginCard::TakeAwayOver(page); });
    });
    connect(layer, &panels::nMenu::InstallQuestionArmed, this, [this](bool armed, int focus, quint64 lastInputAt) {
        m_configForm->AddDebugLine(armed ? QStringLiteral("store question armed on %1 after input at %2")
                                               .arg(focus == 1 ? QStringLiteral("安装") : QStringLiteral("取消"))
                                               .arg(lastInputAt)
                                         : QStringLiteral("store question waits"));
    });
    connect(layer, &panels::nMenu::InstallQuestionPlaced, this,
        [this](const QRect& card, const QRect& cancel, const QRect& install) {
            const auto rect = [](const QRect& r) {
                return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            m_configForm->AddDebugLine(QStringLiteral("store question placed: card %1 取消 %2 安装 %3")
                                           .arg(rect(card), rect(cancel), rect(install)));
        });
    connect(layer, &panels::nMenu::OpeningWaits, this, [this](bool waits) {
        m_configForm->AddDebugLine(waits ? QStringLiteral("layer: an opening waits for the answer of the box on view")
                                         : QStringLiteral("layer: an opening that waited comes"));
    });
    connect(layer, &panels::nMenu::AppSendToManager, this,
        [this](const QString& text) { m_sender->SendMessageToManager(text); });
    connect(layer, &panels::nMenu::DownloadPathAccepted, this, [this](const QString& folder) {
        m_settings.DownloadPath = folder;
    });
    m_formAdapter = std::make_unique<PageFormAdapter>(*m_form, *m_mainFrame, m_settings, *m_pages);
    // The tabs are kept from now on; a start that opens the last session's tabs (with an address
    // or without) keeps them once they are open again, so that its file is not replaced before it
    // was read.
    m_lastPages = std::make_unique<LastPagesKeeper>(*m_form, *m_container);
    if (!OpensLastPages())
        m_lastPages->Keep();
    if (m_welcome)
        JoinWelcomeToPageForm();
    // The configuration form's closed-page menu opens its entry as the reopen button does.
    connect(m_configForm.get(), &FrmLoadConfig::OpenUrlRequested, m_formAdapter.get(),
        [this](const QString& url) {
            const shell::OpenedBy closed(shell::OpenedBy::ClosedPage());
            m_formAdapter->aOpenURL(url);
        });
    m_formAdapter->SetWelcomeNavigation([this] {
        MakeOtherPages();
        m_welcome->PageHome()->hide();
        m_welcome->ShowNav();
    });
    connect(m_form, &mainwindow::frmPage::AboutRequested, this, &Browser::ShowAbout);
    // The app box of the layer: its tiles, the chosen tile and the app manager's button.
    m_apps->JoinPageForm(*m_form);
    // Quick links: the editor's new link is stored and its picture asked of the screenshot
    // worker; the tile menu's rows edit, open or empty the slot; the worker's picture, once the
    // data has it, reaches every page's start panel.
    connect(layer, &panels::nMenu::SetNewQl, this, [this](qint16 slot, const QString& url, const QString& title) {
        m_sender->SendMessageToManager(panels::QuickLinkPictureRequest(slot, url));
        panels::StoreQuickLink(m_configForm->Data(), slot, url, title);
        m_container->RefreshQL();
        m_form->update();
    });
    connect(layer, &panels::nMenu::QMMMenuClick, this,
        [this](qint16 slot, qint16 row, const QPixmap& picture, const QString& url, const QString& title) {
            const QuickLinks& links = m_configForm->Data().QuickLink();
            if (row == 1) {
                m_form->mMenu()->aShowQLEdit(picture, slot, title, url);
            } else if (row == 2) {
                if (QuickLinks::IsSlot(slot) && !links.QLUrl(slot).isEmpty())
                    m_container->OpenNewPage(links.QLUrl(slot));
            } else if (row == 3) {
                panels::EmptyQuickLink(m_configForm->Data(), slot);
                m_container->RefreshQL();
            }
        });
    m_services.pageForm = m_formAdapter.get();
    m_services.pages = m_pages.get();
    m_services.panels = m_form->mMenu();
    m_services.mainFrame = m_mainFrame.get();
    m_services.pageWindows = m_pageWindows.get();
    m_services.configForm = m_configAdapter.get();
    m_services.engineData = &m_engineFactory->StoredData();

    // The tint overlay joins the tint app commands and the tool box's browse-mode choice.
    m_pages->SetBrowserModeWindow([this] { ShowBrowserMode(); }, [this] {
        if (m_browserMode)
            m_browserMode->Unload();
    });
    connect(m_form, &mainwindow::frmPage::BrowseModeChosen, this, [this](int state) {
        m_settings.BrowserModeState = static_cast<qint16>(state);
        if (state != 0)
            ShowBrowserMode();
        else if (m_browserMode)
            m_browserMode->Unload();
    });
    // Privacy mode's pages run in a profile that keeps nothing, as the notice entering it says;
    // leaving it ends them, and the titles of theirs an extension was given.
    connect(m_form, &mainwindow::frmPage::PrivacyModeChanged, this, [this](bool on) {
        m_engineFactory->SetPrivacyMode(on);
        if (!on)
            BrowsingData::ForgetPrivatePageTitles();
    });
    // Quick links stored anew reach every page's start panel.
    connect(&m_configForm->Data(), &BrowsingData::RefreshQL, m_container, &pageview::mWB::RefreshQL);

    m_installers = std::make_unique<InstallerRunner>(m_trace);
    m_appCommands = std::make_unique<AppCommands>(m_services, m_settings, *m_sender, m_trace);
    m_dispatcher = std::make_unique<MessageDispatcher>(m_services, m_settings, *m_appCommands, *m_installers);
    platform::StartMark("page form made");
    // What came to the endpoint meanwhile is handled, in the order it came, from the next turn
    // of the loop: after the frame has shown the page it was choosing.
    if (m_hostedEndpoint)
        QTimer::singleShot(0, m_hostedEndpoint, [this] { m_hostedEndpoint->SetDispatcher(*m_dispatcher); });
}

void Browser::WaitForEarlyRequest()
{
    // The engine's steps to the first request of a fresh start (its network and stored data
    // coming up) run on this thread between long waits on its own threads: the thread is left
    // to them until the request has gone, rather than having them wait for each window made.
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.start(20);
    while (!m_engineFactory->EarlyRequestSent() && waited.elapsed() < kEarlyRequestWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents
            | QEventLoop::ExcludeSocketNotifiers);
}

void Browser::LetEngineWork()
{
    // While an address given at the start loads, the engine's own steps of that load (they run
    // on this thread, between the toolkit's events) go on before the windows are built. Only
    // before them: nothing of the windows is waiting in the queue yet. Input waits, and so do
    // messages (they wait for the windows).
    if (m_engineFactory && !m_form && !m_configForm)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool Browser::OpensLastPages() const
{
    return !m_settings.NoLoadMode && m_settings.StartPage == QStringLiteral("打开未关闭的网页");
}

Browser::DownloadOrigin Browser::DownloadOriginFor(const QString& request)
{
    using platform::dde::MessageField;
    const QString id = MessageField(request, QStringLiteral("ID"));
    const QString type = MessageField(request, QStringLiteral("TYPE"));
    // A download starts over the page it came from (the dialog stands over that page).
    if (type == QLatin1String("start")) {
        const pageview::mWN* page = m_container ? m_container->CurrentPage() : nullptr;
        const DownloadOrigin origin { page ? page->Engine().Location() : QString(),
            m_engineFactory->Session() };
        m_downloadOrigins.insert(id, origin);
        return origin;
    }
    if (type == QLatin1String("cancel"))
        return m_downloadOrigins.take(id);
    // A resume asks as its start did, whatever page is on view now; one this run never started
    // names no page.
    return m_downloadOrigins.value(id, DownloadOrigin { QString(), m_engineFactory->Session() });
}

mainwindow::frmPage* Browser::PageForm()
{
    if (m_lazyPages)
        m_lazyPages->Made();
    return m_form;
}

pageview::mWB* Browser::PageContainer()
{
    PageForm();
    return m_container;
}

void Browser::ShowBrowserMode()
{
    if (m_browserMode) {
        m_browserMode->Show();
        return;
    }
    if (!m_mainFrame)
        return;
    pageview::FrmBrowserMode::Inputs inputs;
    inputs.PanelLayerVisible = [this] { return m_form && m_form->mMenu()->isVisible(); };
    inputs.PageContainerTop = [this] {
        return m_container ? m_container->mapTo(m_mainFrame.get(), QPoint(0, 0)).y() : 0;
    };
    inputs.OwnDialogArea = [this] {
        if (!m_form)
            return QRect();
        const panels::nMenu* layer = m_form->mMenu();
        // No card is on view before the cards are built: asking must not build them.
        const QRect box = layer->CardsBuilt() ? layer->MessageBox().MsgBoxArea() : QRect();
        return box.isEmpty() ? box : QRect(layer->mapTo(m_mainFrame.get(), box.topLeft()), box.size());
    };
    m_browserMode = new pageview::FrmBrowserMode(m_mainFrame.get(), m_settings, std::move(inputs));
}

PageFormAdapter* Browser::PageFormWiring()
{
    PageForm();
    return m_formAdapter.get();
}

} // namespace shell
