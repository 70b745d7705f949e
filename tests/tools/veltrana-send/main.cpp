// veltrana-send: sends one message to a message endpoint, for black-box tests and people.
//
//   veltrana-send [--timeout MS] SERVICE TOPIC TEXT
//   veltrana-send [--timeout MS] SERVICE TOPIC -      (the text is read from standard input)
//
// Exit status 0 when the receiver answered "accepted", 1 when it did not (not running, silent,
// or the text too long), 2 for a wrong command line. VELTRANA_RUNTIME_DIR chooses the runtime
// folder as it does for the programs.

#include "platform/dde/DdeEndpoint.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    const platform::dde::RuntimeDirUse runtimeFolder; // left at the end
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int timeoutMs = 3000;
    if (args.size() >= 2 && args[0] == QLatin1String("--timeout")) {
        bool ok = false;
        timeoutMs = args[1].toInt(&ok);
        if (!ok || timeoutMs <= 0) {
            std::fprintf(stderr, "veltrana-send: bad time-out\n");
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: veltrana-send [--timeout MS] SERVICE TOPIC TEXT|-\n");
        return 2;
    }
    QString text = args[2];
    if (text == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        text = QString::fromUtf8(in.readAll());
    }
    platform::dde::DdeClient client;
    return client.Execute(args[0], args[1], text, timeoutMs) ? 0 : 1;
}
