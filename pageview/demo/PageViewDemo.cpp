// Shows the page container with a local page, the way the page form will hold it. Used to
// look at the container on a display (or under Xvfb) and to take a picture of it:
//   pageview_demo [address] [--shot picture.png] [--slide] [--windows]
// Without an address it shows a page of its own. With --shot it saves a picture of the window
// once the page has loaded and ends; --slide first opens a second page with the slide;
// --windows opens the windows a page asks for without a click as new pages too (where the
// page form would ask the user first), at once and without the slide.
#include "pageview/WebEngineFactory.h"
#include "pageview/mWB.h"
#include "platform/AppPath.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

const char kPage[] =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>星澜浏览器 本地页面</title></head>"
    "<body style='margin:0;font-family:sans-serif;background:linear-gradient(#2b6cb0,#90cdf4);height:100vh'>"
    "<h1 style='color:white;padding:40px'>星澜浏览器</h1>"
    "<p style='color:white;padding:0 40px;font-size:20px'>A local page inside the page container.</p>"
    "<a href='second.html' target='_blank' style='color:#fff;padding:40px'>open second page</a>"
    "</body></html>";
const char kSecond[] =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Second</title></head>"
    "<body style='margin:0;background:#c53030;height:100vh'><h1 style='color:white;padding:40px'>Second page</h1>"
    "</body></html>";

} // namespace

namespace {

int RunDemo(int argc, char** argv, QString* folder)
{
    QApplication app(argc, argv);
    QString address;
    QString shot;
    bool slide = false;
    bool windows = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--shot") && i + 1 < args.size())
            shot = args.at(++i);
        else if (args.at(i) == QLatin1String("--slide"))
            slide = true;
        else if (args.at(i) == QLatin1String("--windows"))
            windows = true;
        else
            address = args.at(i);
    }

    // A program folder of its own, so the engine's data never mixes with a real browser's.
    QTemporaryDir programFolder;
    programFolder.setAutoRemove(false); // removed once the engine has shut down
    *folder = programFolder.path();
    platform::SetAppPath(programFolder.path());
    auto write = [&](const char* name, const char* text) {
        QFile file(programFolder.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return QUrl::fromLocalFile(file.fileName()).toString();
    };
    const QString first = write("first.html", kPage);
    const QString second = write("second.html", kSecond);
    if (address.isEmpty())
        address = first;

    shell::Settings settings;
    pageview::WebEngineFactory factory;
    QWidget window;
    window.setWindowTitle(QStringLiteral("星澜浏览器"));
    window.resize(1000, 680);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto container = std::make_unique<pageview::mWB>(settings, pageview::PageServices{}, factory, &window);
    layout->addWidget(container.get());

    // The page form's part, as far as this program needs it: new pages open as the next
    // page with the slide.
    QObject::connect(container.get(), &pageview::mWB::NewPage,
                     [&](qint16 index, const QString& url, const QString&, qint16) {
                         container->ChangePage(index, -1, url);
                     });
    QObject::connect(container.get(), &pageview::mWB::OpenNewPage2, [&](const QString& url) {
        if (windows)
            container->ChangePage(container->LoadNewPage(), 0, url);
    });
    QObject::connect(container.get(), &pageview::mWB::UrlATitleChange,
                     [&](qint16 index, const QString& url, const QString& title) {
                         std::printf("page %d: %s | %s\n", index, qPrintable(url), qPrintable(title));
                         std::fflush(stdout);
                         if (index == container->CurrentPageIndex() && !title.isEmpty())
                             window.setWindowTitle(title + QStringLiteral(" - 星澜浏览器"));
                     });

    bool done = false;
    auto takeShot = [&] {
        if (done || shot.isEmpty())
            return;
        done = true;
        // Give the engine a moment to put its frame on screen.
        QTimer::singleShot(800, &app, [&] {
            const bool ok = window.grab().save(shot);
            std::printf("picture %s: %s\n", qPrintable(shot), ok ? "saved" : "failed");
            container.reset();
            app.exit(ok ? 0 : 1);
        });
    };
    QObject::connect(container.get(), &pageview::mWB::UrlATitleChange,
                     [&](qint16 index, const QString& url, const QString&) {
                         if (slide && index == 0 && !url.startsWith(QLatin1String("about:"))) {
                             slide = false;
                             container->ChangePage(1, -1, second);
                             return;
                         }
                         if (!slide && index == container->CurrentPageIndex() && !url.startsWith(QLatin1String("about:")))
                             takeShot();
                     });

    window.show();
    container->OpenUrl(address);
    const int rc = app.exec();
    container.reset();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    QString folder;
    const int rc = RunDemo(argc, argv, &folder);
    // The engine leaves some read-only files in its data folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner |
                                        QFileDevice::ExeOwner);
    }
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    return rc;
}
