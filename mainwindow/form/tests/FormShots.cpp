// Writes pictures of the page form at 1280 × 800 with one, five and twenty tabs and the
// favourites bar shown into the folder given as the only argument. The tabs hold small pages
// served on 127.0.0.1 by the web engine. The program folder (for the default theme's
// background picture) is the one named by VELTRANA_PROGRAM_DIR, when set; the engine's data
// goes to a temporary folder.
#include "mainwindow/form/frmPage.h"
#include "pageview/mWB.h"
#include "pageview/WebEngineFactory.h"
#include "pageview/tests/LocalPageServer.h"
#include "platform/AppPath.h"
#include "resources/Resources.h"
#include "shell/Settings.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitVeltranaResources();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString programDir = qEnvironmentVariable("VELTRANA_PROGRAM_DIR");
    QTemporaryDir scratch;
    if (!programDir.isEmpty()) {
        // The theme from the program folder, everything the engine writes in a scratch folder.
        QDir().mkpath(scratch.path() + QStringLiteral("/Theme/default"));
        QFile::copy(programDir + QStringLiteral("/Theme/default/backpicture.jpg"),
            scratch.path() + QStringLiteral("/Theme/default/backpicture.jpg"));
    }
    platform::SetAppPath(scratch.path());

    const QStringList titles = { "星澜浏览器", "新闻 - 今日要闻", "天气预报", "在线文档", "视频频道" };
    const QStringList colours = { "#3A8EE6", "#E8663D", "#2E9D62", "#7A5BD6", "#D6445E" };
    pageview::LocalPageServer server;
    if (!server.Start())
        return 2;
    for (int i = 0; i < titles.size(); ++i) {
        const QString body = QStringLiteral(
            "<html><head><meta charset='utf-8'><title>%1</title><style>"
            "body{margin:0;font-family:sans-serif;color:#2B4A6B;background:#F6F8FB}"
            "header{background:%2;color:#fff;padding:28px 48px;font-size:28px}"
            "main{display:grid;grid-template-columns:repeat(3,1fr);gap:20px;padding:28px 48px}"
            "article{background:#fff;border-radius:8px;box-shadow:0 1px 4px rgba(0,0,0,.08);padding:18px;height:140px}"
            "h2{font-size:17px;margin:0 0 10px}p{color:#7A8A9C;font-size:13px;line-height:1.6}"
            "</style></head><body><header>%1</header><main>%3</main></body></html>")
            .arg(titles.at(i), colours.at(i));
        QString cards;
        for (int k = 1; k <= 6; ++k)
            cards += QStringLiteral("<article><h2>栏目 %1</h2><p>这里是一段示例文字，用来展示页面在浏览器窗口中的样子。</p></article>").arg(k);
        server.AddPage(QStringLiteral("/page%1.html").arg(i), body.arg(cards).toUtf8());
    }
    shell::Settings settings;
    settings.NoLoadMode = true;
    settings.ShowFav = shell::Settings::On;
    shell::BrowsingData data;
    for (const char* title : { "星澜浏览器官网", "新闻 - 今日要闻", "天气预报", "在线文档", "地图", "邮箱", "视频频道" })
        data.Fav().Append(QString::fromUtf8(title), QStringLiteral("http://127.0.0.1/%1").arg(data.Fav().Names().size()));
    pageview::WebEngineFactory factory;
    auto* container = new pageview::mWB(settings, pageview::PageServices {}, factory);
    mainwindow::frmPage form(container);
    form.SetManagerCheck([] { return true; });
    form.SetSettings(&settings);
    form.SetBrowsingData(&data);
    form.resize(1280, 800);
    form.show();
    const auto wait = [&app](int ms) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < ms)
            app.processEvents(QEventLoop::AllEvents, 20);
    };
    form.aOpenURL(server.Url(QStringLiteral("/page0.html")));
    int shot = 0;
    for (int total : { 1, 5, 20 }) {
        while (form.Tabs().Count() < total) {
            container->OpenNewPage(server.Url(QStringLiteral("/page%1.html").arg(form.Tabs().Count() % titles.size())));
            wait(150);
        }
        form.SelectTab(total == 1 ? 0 : 1);
        // Let the pages load and the slides and fades end.
        wait(2500);
        form.grab().save(QStringLiteral("%1/form-%2-tabs.png").arg(out).arg(total));
        ++shot;
    }
    return shot == 3 ? 0 : 1;
}
