// VeltranaRepairNet: the network repair the browser offers when a page cannot be loaded.
// Started by the manager with the request as its command line.

#include "companions/common/CompanionProcess.h"
#include "companions/common/ManagerLink.h"
#include "companions/common/ManagerWatch.h"
#include "companions/common/WorkerRequest.h"
#include "companions/repairnet/FrmMain.h"
#include "platform/AppPath.h"
#include "platform/dde/DdeEndpoint.h"

#include "platform/Interface.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    const platform::dde::RuntimeDirUse runtimeFolder; // left at the end
    QCoreApplication app(argc, argv);
    platform::UseChineseInterface(app);

    const QString request = companions::RequestFromArguments(QCoreApplication::arguments());
    if (request.isEmpty())
        return 0;

    companions::ManagerLink link;
    companions::repairnet::FrmMain form(platform::AppPath(), [&link](const QString& text) {
        link.SendMessageToManager(text);
    });
    bool ended = false;
    QObject::connect(&form, &companions::repairnet::FrmMain::Ended, [&ended] { ended = true; });

    // The steps run straight from the start-up; the manager watch only runs between events
    // afterwards, so a repair once begun is finished.
    form.iGetMessage(request);
    if (ended)
        companions::EndProcessNow(0);

    // Timer1: a worker left idle after a single step ends once the manager is gone.
    companions::ManagerWatch watch;
    QObject::connect(&watch, &companions::ManagerWatch::ManagerGone, [] {
        companions::EndProcessNow(0);
    });
    watch.Start();
    return app.exec();
}
