// The worker's window for manual use, loaded by the program only when it is started by hand.

#include "companions/downloader/DownloadWorker.h"
#include "companions/downloader/DownloaderWindow.h"
#include "platform/Interface.h"

#include <QApplication>
#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) int VeltranaDownloaderWindowMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::UseChineseInterface(app);
    companions::DownloadWorker worker(nullptr, [] { QCoreApplication::exit(0); });
    companions::DownloaderWindow window(worker);
    window.show();
    worker.StartPolling();
    return app.exec();
}
