#include "shell/messages/MessageDispatcher.h"

#include "shell/OpenedBy.h"
#include "shell/Settings.h"
#include "shell/messages/AppCommands.h"
#include "shell/messages/InstallerRunner.h"
#include "platform/AppPath.h"
#include "platform/dde/MessageFields.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

// The first characters of `text`, as many as `scheme` has, compared lower-cased.
bool StartsAnyCase(const QString& text, const QLatin1String& scheme)
{
    return text.size() >= scheme.size()
           && QStringView(text).left(scheme.size()).toString().toLower() == scheme;
}

const QLatin1String kDownloadBack("veltranadownloaderback://");
const QLatin1String kHandOver("openveltrana://");
const QLatin1String kHistoryPicture("veltranascreenshotback://id=qh");
const QLatin1String kQuickLinkPicture("veltranascreenshotback://id=ql");
const QLatin1String kRepair("veltranarepairnetre://");
const QLatin1String kScroll("veltrana.page.scroll");
const QLatin1String kApp("veltranaapp://");
const QLatin1String kAppInstaller("veltranainstallappback://");
const QLatin1String kThemeInstaller("veltranadownloadthemeback://");
const QLatin1String kManagerRunning("veltranamanagerisrunning");
const QLatin1String kUpdateFinished("veltranaupdatedownloadfinish");

} // namespace

MessageDispatcher::MessageDispatcher(const BrowserServices& services, Settings& settings,
                                     AppCommands& appCommands, InstallerRunner& installers)
    : m_services(services), m_settings(settings), m_appCommands(appCommands),
      m_installers(installers)
{
    // The theme is applied and announced only once its installer has run and succeeded.
    m_installers.SetFinishedHandler([this](InstallerRunner::Kind kind, bool succeeded) {
        // An app's installer has put its files in place: an open box shows its real icon now.
        if (kind == InstallerRunner::Kind::App)
            m_services.panels->LoadAppData();
        if (kind == InstallerRunner::Kind::Theme && succeeded) {
            m_services.pageForm->DoLoadTheme();
            m_services.pageForm->ShowMessageBox(QStringLiteral("更换主题"),
                                                QStringLiteral("新的主题已经应用，尽情享受新的主题吧。"));
        }
    });
}

MessageDispatcher::~MessageDispatcher()
{
    m_installers.SetFinishedHandler({});
}

QString MessageDispatcher::DropQuotePair(const QString& text)
{
    if (text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

MessageDispatcher::Kind MessageDispatcher::Recognise(const QString& text)
{
    if (StartsAnyCase(text, kDownloadBack))
        return Kind::DownloadReport;
    if (text.startsWith(kHandOver, Qt::CaseSensitive))
        return Kind::HandOver;
    if (StartsAnyCase(text, kHistoryPicture))
        return Kind::HistoryPicture;
    if (StartsAnyCase(text, kQuickLinkPicture))
        return Kind::QuickLinkPicture;
    if (StartsAnyCase(text, kRepair))
        return Kind::RepairReport;
    if (StartsAnyCase(text, kScroll))
        return Kind::Scroll;
    if (StartsAnyCase(text, kApp))
        return Kind::AppCommand;
    if (StartsAnyCase(text, kAppInstaller))
        return Kind::AppInstaller;
    if (StartsAnyCase(text, kThemeInstaller))
        return Kind::ThemeInstaller;
    if (StartsAnyCase(text, kManagerRunning))
        return Kind::ManagerRunning;
    if (StartsAnyCase(text, kUpdateFinished))
        return Kind::UpdateFinished;
    return Kind::None;
}

MessageDispatcher::Kind MessageDispatcher::Dispatch(const QString& text)
{
    const Kind kind = Recognise(text);
    switch (kind) {
    case Kind::None:
    case Kind::ManagerRunning:
        break;
    case Kind::DownloadReport:
        m_services.panels->GetDwnMessage(text);
        break;
    case Kind::HandOver:
        HandOver(text);
        break;
    case Kind::HistoryPicture:
        m_services.pageWindows->HistoryTileMessage(text);
        break;
    case Kind::QuickLinkPicture:
        m_services.pageForm->Refresh();
        m_services.configForm->LoadQlPic(text);
        break;
    case Kind::RepairReport:
        m_settings.RepairStatus = QString(text).remove(QStringLiteral("veltranarepairnetre://"));
        RepairEngineData(m_settings.RepairStatus);
        break;
    case Kind::Scroll:
        Scroll(text);
        break;
    case Kind::AppCommand:
        m_appCommands.SendAppActive(QString(text).remove(QStringLiteral("veltranaapp://")));
        break;
    case Kind::AppInstaller:
        // Progress reports come this way too: only a success or a failure that answers a person's
        // 安装 goes on.
        if (const InstallerRunner::Outcome outcome = m_installers.Run(text, InstallerRunner::Kind::App);
            outcome != InstallerRunner::Outcome::NotSuccess && outcome != InstallerRunner::Outcome::Unasked) {
            m_services.panels->LoadAppData();
            if (outcome == InstallerRunner::Outcome::Failed)
                TellInstallFailed(text, false);
        }
        break;
    case Kind::ThemeInstaller:
        // The theme follows from the finished handler, once the installer has succeeded.
        if (m_installers.Run(text, InstallerRunner::Kind::Theme) == InstallerRunner::Outcome::Failed)
            TellInstallFailed(text, true);
        break;
    case Kind::UpdateFinished:
        if (m_settings.CurrentPageName == QLatin1String("frmpage"))
            m_services.pageForm->MsgUpdateFinish();
        break;
    }
    return kind;
}

void MessageDispatcher::TellInstallFailed(const QString& report, bool theme)
{
    // The report named the installer's place, Apps/<name>/ or Theme/<name>/ (taken back by now):
    // the name is shown.
    const QString installer = QDir::cleanPath(platform::ToDiskPath(platform::dde::MessageField(report, QStringLiteral("PATH"))));
    const QString name = QFileInfo(QFileInfo(installer).absolutePath()).fileName();
    if (!theme)
        m_services.pageForm->ShowMessageBox(QStringLiteral("安装应用"),
            QStringLiteral("未能取得应用“%1”的安装程序，应用没有安装。请稍后再试。").arg(name));
    else
        m_services.pageForm->ShowMessageBox(QStringLiteral("更换主题"),
            QStringLiteral("未能取得主题“%1”的安装程序，主题没有安装。请稍后再试。").arg(name));
}

void MessageDispatcher::HandOver(const QString& text)
{
    QString url = QString(text).remove(kHandOver, Qt::CaseSensitive);
    // A window the person has on the screen only comes to the front: taking it to nothing and
    // fading it back would make the whole window blink for an address handed to it.
    const bool onView = m_services.mainFrame->OnView();
    // The window comes back as it was left: maximised, or at its normal place and size.
    m_services.pageForm->SetExitChooseZero();
    m_services.mainFrame->RestoreWindowState();
    if (m_settings.CurrentPageName != QLatin1String("frmpage"))
        m_services.pageWindows->ShowWelcomePage();
    else
        m_services.pageForm->ShowPage();
    m_settings.MainWindowClosed = false;
    if (onView) {
        m_services.mainFrame->BringForward();
    } else {
        m_services.mainFrame->SetFormAlpha(0);
        m_services.mainFrame->CentreOnScreen();
        m_services.mainFrame->ShowFrmmain();
    }
    if (!url.isEmpty()) {
        url = DropQuotePair(url);
        if (!url.isEmpty()) {
            const OpenedBy start(OpenedBy::OtherProgram());
            m_services.pageForm->aOpenURL(url);
        }
    }
}

void MessageDispatcher::Scroll(const QString& text)
{
    if (m_settings.CurrentPageName != QLatin1String("frmpage") || !m_services.mainFrame->IsActiveWindow())
        return;
    const bool up = text.endsWith(QLatin1String("up"), Qt::CaseSensitive);
    if (m_services.panels->IsVisible())
        m_services.panels->SetScroll(up);
    else if (up)
        m_services.pages->zScrollUpMini();
    else
        m_services.pages->zScrollDownMini();
}

void MessageDispatcher::RepairEngineData(const QString& word)
{
    // While the browser runs, the repair worker leaves the engine's files to it: the engine
    // holds them open, so only the engine itself can clear them at once. Other words (the DNS
    // steps) have nothing in the engine to act on.
    EngineDataServices* engine = m_services.engineData;
    if (!engine)
        return;
    if (word == QLatin1String("repaircachefinish"))
        engine->ClearHttpCache();
    else if (word == QLatin1String("cheantempfinish"))
        engine->ClearTemporaryData();
    else if (word == QLatin1String("cleancookies"))
        engine->DeleteAllCookies();
}

} // namespace shell
