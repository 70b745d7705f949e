// Writes pictures of the page form at 1280 × 800 with one, five and twenty tabs and the
// favourites bar shown into the folder given as the only argument. The pages are stand-ins:
// this looks at the form only. The program folder (for the default theme's background
// picture) is the one named by VELTRANA_PROGRAM_DIR, when set.
#include "mainwindow/form/frmPage.h"
#include "pageview/mWB.h"
#include "pageview/tests/FakePageEngine.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitVeltranaResources();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString programDir = qEnvironmentVariable("VELTRANA_PROGRAM_DIR");
    if (!programDir.isEmpty())
        platform::SetAppPath(programDir);
    shell::Settings settings;
    settings.NoLoadMode = true;
    settings.ShowFav = shell::Settings::On;
    shell::BrowsingData data;
    data.Fav().Append(QStringLiteral("[工作]"), QStringLiteral("[工作]"));
    data.Fav().Append(QStringLiteral("[工作]周报"), QStringLiteral("[工作]http://127.0.0.1/report"));
    for (const char* title : { "星澜浏览器官网", "新闻 - 今日要闻", "天气预报", "在线文档", "地图", "邮箱", "视频频道" })
        data.Fav().Append(QString::fromUtf8(title), QStringLiteral("http://127.0.0.1/%1").arg(data.Fav().Names().size()));
    pageview::FakeEngineFactory factory;
    auto* container = new pageview::mWB(settings, pageview::PageServices {}, factory);
    mainwindow::frmPage form(container);
    form.SetManagerCheck([] { return true; });
    form.SetSettings(&settings);
    form.SetBrowsingData(&data);
    form.resize(1280, 800);
    form.show();
    const QStringList titles = { "星澜浏览器", "新闻 - 今日要闻", "天气预报", "在线文档", "视频频道" };
    int shot = 0;
    for (int total : { 1, 5, 20 }) {
        while (form.Tabs().Count() < total)
            container->OpenNewPage(QStringLiteral("about:startpage"));
        for (int i = 0; i < total; ++i) {
            form.Tabs().SetCaption(i, titles.at(i % titles.size()));
            form.Tabs().SetUrl(i, QStringLiteral("http://127.0.0.1/page%1.html").arg(i));
        }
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
