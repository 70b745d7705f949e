#include "shell/startup/Browser.h"
#include "shell/startup/CommandLine.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    shell::Browser browser;
    // A second launch only passes its command line on: it needs no display and ends at once.
    if (browser.IsSecondLaunch()) {
        QCoreApplication app(argc, argv);
        browser.HandOver(shell::JoinArguments(arguments));
        return 0;
    }
    QApplication app(argc, argv);
    if (!browser.StartBrowser(arguments))
        return 0;
    return app.exec();
}
