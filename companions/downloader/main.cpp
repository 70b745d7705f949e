// VeltranaDownloader: fetches one file for the manager and reports on it.

#include "companions/common/WorkerRequest.h"
#include "companions/downloader/DownloadWorker.h"
#include "companions/downloader/DownloaderWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <memory>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString request = companions::RequestFromArguments(arguments);

    if (request.isEmpty()) {
        // Started by hand: the window is the whole interface.
        QApplication app(argc, argv);
        companions::DownloadWorker worker(nullptr, [] { QCoreApplication::exit(0); });
        companions::DownloaderWindow window(worker);
        window.show();
        worker.StartPolling();
        return app.exec();
    }

    // Started by the manager: the window stays hidden, so no display is needed.
    QCoreApplication app(argc, argv);
    companions::DownloadWorker worker;
    worker.StartPolling();
    QTimer::singleShot(0, &worker, [&worker, request] { worker.iGetMessage(request); });
    return app.exec();
}
