#include "imaging/codecs/CodecRegistration.h"
#include "programs/browser/Browser.h"
#include "programs/browser/TerminationSignals.h"
#include "pageview/WebEngineFactory.h"
#include "resources/Resources.h"
#include "shell/startup/BrowserInstance.h"
#include "shell/startup/CommandLine.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    shell::BrowserInstance instance;
    // A second launch only passes its command line on: it needs no display and ends at once.
    if (instance.IsSecondLaunch()) {
        QCoreApplication app(argc, argv);
        shell::BrowserInstance::HandOver(shell::JoinArguments(arguments));
        return 0;
    }
    InitVeltranaResources(); // the skin pictures and the icon file ":/res/ICO/ICO"
    imaging::RegisterCodecs(); // the toolkit's own PNG, GIF, ICO and BMP readers
    // The web engine's start-up report is for its developers; QT_LOGGING_RULES still turns it on.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    pageview::WebEngineFactory::UseEngineSwitches(); // read once, when the engine starts
    QApplication app(argc, argv);
    shell::Browser browser(instance); // its windows go before the application object
    // A termination signal during the start-up waits in its pipe until the loop runs.
    shell::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &shell::TerminationSignals::Received, &browser,
                     &shell::Browser::EndSession);
    if (!browser.StartBrowser(arguments))
        return 0;
    return app.exec();
}
