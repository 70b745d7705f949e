// The smallest Qt 6 web browser there is, for the start-up benches to set beside the real ones:
// one window with one web view that loads the address given on its command line. Its profile
// keeps its data in the folder given with --profile (a fresh one per run, as the browsers get),
// so that it does the same disk work at start as they do.

#include "platform/StartMarks.h"

#include <QApplication>
#include <QDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    platform::StartMark("main");
    QApplication app(argc, argv);
    platform::StartMark("application");
    QString address;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--profile") && i + 1 < args.size())
            folder = args[++i];
        else
            address = args[i];
    }
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/minimal-web-view");
    QWebEngineProfile profile(QStringLiteral("minimal"));
    profile.setPersistentStoragePath(folder);
    profile.setCachePath(folder + QStringLiteral("/Cache"));
    platform::StartMark("profile made");
    QWebEngineView view;
    auto* page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.resize(1024, 720);
    QObject::connect(page, &QWebEnginePage::loadFinished, [] { platform::StartMark("load finished"); });
    view.load(QUrl::fromUserInput(address));
    platform::StartMark("load asked");
    view.show();
    platform::StartMark("view shown");
    const int code = app.exec();
    view.setPage(nullptr);
    delete page;
    return code;
}
