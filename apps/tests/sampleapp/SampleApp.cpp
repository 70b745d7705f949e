// A small program app for extension authors to start from, and the one the end-to-end tests
// install. Its name is its own file name (the name of its folder under Apps/).
//
// - It serves its endpoint (service = its name, topic "veltranaapp").
// - On "run" (also given as its first argument when the manager starts it) it asks the browser
//   for the current address and title and sets its unread count to 3.
// - Every text it receives is written, one line each, to "received.log" beside the program; a
//   second copy started while it runs writes "already running" there and leaves at once.
// - On "end" it leaves.

#include "platform/dde/DdeEndpoint.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString T = QStringLiteral("\\\\\\");

void Note(const QString& line)
{
    QFile log(QCoreApplication::applicationDirPath() + QStringLiteral("/received.log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    platform::dde::DdeServer endpoint(name, QStringLiteral("veltranaapp"));
    if (!endpoint.Listen()) {
        Note(QStringLiteral("already running"));
        return 0;
    }
    platform::dde::DdeClient manager;
    const auto command = [&](const QString& msg) {
        manager.Post(QStringLiteral("VeltranaManager"), QStringLiteral("Veltrana4Manager"),
            QStringLiteral("veltranaapp://APPNAME=") + name + T + QStringLiteral("MSG=") + msg + T);
    };
    const auto run = [&] {
        command(QStringLiteral("veltrana.re.url"));
        command(QStringLiteral("veltrana.re.title"));
        command(QStringLiteral("app.msgnum=3"));
    };

    QObject::connect(&endpoint, &platform::dde::DdeServer::Execute, &app, [&](const QString& text) {
        Note(text);
        if (text == QLatin1String("run"))
            run();
        else if (text == QLatin1String("end"))
            app.quit();
    });

    Note(QStringLiteral("started"));
    if (app.arguments().value(1) == QLatin1String("run"))
        run();
    return app.exec();
}
