// VeltranaScreenshot: takes a picture of one web page for the browser and reports it to the
// manager. Started by the manager with the request as its command line.

#include "companions/common/CompanionProcess.h"
#include "companions/common/ManagerLink.h"
#include "companions/common/ManagerWatch.h"
#include "companions/common/WorkerRequest.h"
#include "companions/screenshot/FrmMain.h"
#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/Interface.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    const platform::dde::RuntimeDirUse runtimeFolder; // left at the end
    // The page is only ever drawn off screen, so without a display (a manager started outside
    // the desktop session) the worker draws into memory instead of failing to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Nothing of the worker's is kept outside the program folder: neither the toolkit nor the GL
    // driver keeps the shaders it compiles in the user's cache folder (a picture needs a few).
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    // The web engine's start-up report is for its developers; QT_LOGGING_RULES still turns it on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    platform::UseChineseEngineLanguage(); // pages are asked for in Chinese, as the browser asks
    QApplication app(argc, argv);
    platform::UseChineseInterface(app);

    const QString request = companions::RequestFromArguments(QCoreApplication::arguments());
    if (request.isEmpty())
        return 0;

    companions::ManagerLink link;
    companions::screenshot::FrmMain window(
        platform::AppPath() + QStringLiteral("Temp/"),
        [&link](const QString& text) { link.SendMessageToManager(text); });
    // Timer1: the worker ends at once, without a report, when the manager is gone.
    companions::ManagerWatch watch;
    QObject::connect(&watch, &companions::ManagerWatch::ManagerGone, [] {
        companions::EndProcessNow(0);
    });
    QObject::connect(&window, &companions::screenshot::FrmMain::Ended, [] {
        companions::EndProcessNow(0);
    });
    watch.Start();

    window.show();
    window.iGetMessage(request);
    return app.exec();
}
