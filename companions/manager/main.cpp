// VeltranaManager: the background hub between the browser, its workers and the app extensions.

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "companions/manager/CMain.h"
#include "companions/wheel/WheelRelay.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/process/SingleInstance.h"

#include "platform/Interface.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // At the end, after the lock file and the endpoint have gone.
    const platform::dde::RuntimeDirUse runtimeFolder;
    QCoreApplication app(argc, argv);
    platform::UseChineseInterface(app);

    // A second start ends before it opens the endpoint or sends anything.
    platform::SingleInstance instance(companions::ManagerProgram());
    if (!instance.TryLock())
        return 0;

    companions::CMain manager;
    // The manager ends at once when its browser has ended: its destructors would wait on texts
    // still queued for the browser that is gone (up to the send time-out) and kill and wait for
    // each worker it started. Its endpoint's socket goes before that (see CMain) and its lock
    // file here, so that a normal end leaves nothing in the runtime folder.
    QObject::connect(&manager, &companions::CMain::EndRequested, &app, [&instance] {
        instance.Release();
        companions::EndProcessNow(0);
    });
    manager.Start();
    // The mouse wheel becomes scroll messages for the browser; without an X display the
    // manager runs on without it.
    companions::WheelRelay wheel([&manager](const QString& text) { manager.SendMessageToVeltrana(text); });
    wheel.Start();
    return app.exec();
}
