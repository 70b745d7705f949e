// VeltranaManager: the background hub between the browser, its workers and the app extensions.

#include "companions/common/CompanionNames.h"
#include "companions/common/CompanionProcess.h"
#include "companions/manager/CMain.h"
#include "platform/process/SingleInstance.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    // A second start ends before it opens the endpoint or sends anything.
    platform::SingleInstance instance(companions::ManagerProgram());
    if (!instance.TryLock())
        return 0;

    companions::CMain manager;
    QObject::connect(&manager, &companions::CMain::EndRequested, &app, [] { companions::EndProcessNow(0); });
    manager.Start();
    // The mouse-wheel relay is built here beside the manager and sends its scroll messages
    // through manager.SendMessageToVeltrana.
    return app.exec();
}
