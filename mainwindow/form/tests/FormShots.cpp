// Writes pictures of the page form at 1280 × 800 with one, five and twenty tabs into the
// folder given as the only argument. The pages are stand-ins: this looks at the form only.
#include "mainwindow/form/frmPage.h"
#include "pageview/mWB.h"
#include "pageview/tests/FakePageEngine.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitVeltranaResources();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    shell::Settings settings;
    pageview::FakeEngineFactory factory;
    auto* container = new pageview::mWB(settings, pageview::PageServices {}, factory);
    mainwindow::frmPage form(container);
    form.resize(1280, 800);
    form.show();
    const QStringList titles = { "星澜浏览器", "新闻 - 今日要闻", "天气预报", "在线文档", "视频频道" };
    int shot = 0;
    for (int total : { 1, 5, 20 }) {
        while (form.Tabs().Count() < total)
            container->OpenNewPage(QStringLiteral("about:startpage"));
        for (int i = 0; i < total; ++i)
            form.Tabs().SetCaption(i, titles.at(i % titles.size()));
        form.SelectTab(total - 1);
        form.DofTabResize();
        // Let the fades of the tab backgrounds end (30 ms steps of 10).
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 800)
            app.processEvents(QEventLoop::AllEvents, 20);
        form.grab().save(QStringLiteral("%1/form-%2-tabs.png").arg(out).arg(total));
        ++shot;
    }
    return shot == 3 ? 0 : 1;
}
