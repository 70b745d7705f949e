#include "controls/window/FileListTexts.h"
#include "controls/window/WindowUtils.h"
#include "imaging/codecs/CodecRegistration.h"
#include "programs/browser/Browser.h"
#include "programs/browser/TerminationSignals.h"
#include "pageview/WebEngineFactory.h"
#include "platform/AppPath.h"
#include "platform/Interface.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/StartMarks.h"
#include "resources/Resources.h"
#include "shell/startup/BrowserInstance.h"
#include "shell/startup/CommandLine.h"
#include "shell/startup/LoggingRules.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build: the web engine's own code, which of our programs only this one loads,
// deletes some of its objects through a base of another size when a page goes. The sized delete
// check would end the browser there over code that is not ours, so this program's own defaults
// leave it out; ASAN_OPTIONS still has the last word, and every other program keeps the check.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

// Whether a message box can be seen: a window system to show it on. Without one (a start from a
// console, or a display-less platform) a box would wait for a click that never comes.
bool CanShowWindows()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    if (platform.startsWith("wayland"))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Says what went wrong on stderr and, where there is a screen, in a message box; the process
// then ends with 1.
int ReportStartProblem(int argc, char** argv, const QString& problem,
                       QMessageBox::Icon icon = QMessageBox::Critical)
{
    std::fprintf(stderr, "Veltrana4: %s\n", problem.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!CanShowWindows())
        return 1;
    QApplication app(argc, argv);
    platform::UseChineseInterface(app);
    const QString title = QStringLiteral("星澜浏览器");
    QString text = problem.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // Without a title bar the box says whose it is as its first line.
    const bool framed = controls::WindowManagerRunning();
    if (!framed)
        text = QStringLiteral("<b>") + title + QStringLiteral("</b><br><br>") + text;
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    controls::FrameWhereNoWindowManager(&box);
    box.exec();
    return 1;
}

// A second launch whose command line could not reach the running browser: the person learns
// that it runs and that the address did not get there, rather than nothing at all.
int ReportLostHandOver(int argc, char** argv, const QString& commandLine)
{
    const bool address = shell::ParseCommandLine(commandLine).kind == shell::StartCommand::Kind::Address;
    return ReportStartProblem(argc, argv,
        address ? QStringLiteral("星澜浏览器已经在运行，但无法把网址交给它。")
                : QStringLiteral("星澜浏览器已经在运行，但无法与它取得联系。"),
        QMessageBox::Warning);
}

} // namespace

int main(int argc, char** argv)
{
    platform::StartMark("main");
    // Left at the very end, once the lock file, the endpoint and the sessions handed over have
    // gone with the objects below: the runtime folder goes with the last of the programs.
    const platform::dde::RuntimeDirUse runtimeFolder;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    shell::BrowserInstance instance;
    // A second launch only passes its command line on: it needs no display and ends at once,
    // unless the running browser cannot be reached.
    // A browser that was ending as this one started is waited for: this one then starts itself.
    if (instance.IsSecondLaunch()) {
        const QString commandLine = shell::JoinArguments(arguments);
        auto outcome = shell::BrowserInstance::Outcome::Lost;
        {
            QCoreApplication app(argc, argv);
            outcome = instance.HandOver(commandLine);
        }
        if (outcome == shell::BrowserInstance::Outcome::HandedOver)
            return 0;
        if (outcome == shell::BrowserInstance::Outcome::Lost)
            return ReportLostHandOver(argc, argv, commandLine);
    }
    if (const QString problem = pageview::WebEngineFactory::StartProblem(); !problem.isEmpty())
        return ReportStartProblem(argc, argv, problem);
    InitVeltranaResources(); // the skin pictures and the icon file ":/res/ICO/ICO"
    imaging::RegisterCodecs(); // the toolkit's own PNG, GIF, ICO and BMP readers
    // The engine's start-up report and libpng's remarks on pictures of pages are not for the user.
    shell::UseQuietLoggingRules();
    pageview::WebEngineFactory::UseEngineSwitches(); // read once, when the engine starts
    // Drawn in software, nothing in the browser draws with GL (see UseEngineSwitches), but the
    // engine still asks the toolkit for a GL context to share, which loads the graphics driver
    // for nothing: the X11 connection is then made without GL. Only this process: the programs
    // it starts get the variable as it was.
    const bool glChosen = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") || !pageview::WebEngineFactory::DrawsInSoftware();
    if (!glChosen)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    if (!glChosen)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    platform::StartMark("application");
    platform::UseChineseInterface(app);
    controls::UseFileListTexts(app); // sizes and times in the file pickers' lists
    // The pickers' last folders and columns are the person's, kept with the rest of their data.
    platform::KeepToolkitSettingsIn(platform::AppPath() + QStringLiteral("User"));
    shell::Browser browser(instance); // its windows go before the application object
    // A termination signal during the start-up waits in its pipe until the loop runs.
    shell::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &shell::TerminationSignals::Received, &browser,
                     &shell::Browser::EndSession);
    if (!browser.StartBrowser(arguments))
        return 0;
    platform::StartMark("loop");
    return app.exec();
}
