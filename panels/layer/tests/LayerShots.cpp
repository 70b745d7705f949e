// Draws each card fully open over the stand-in host's page and writes one PNG per card into
// the folder given as the first argument (for looking at the cards; not a test).

#include "controls/common/SkinCommon.h"
#include "panels/layer/tests/StandInHost.h"

#include <QApplication>
#include <QDir>
#include <functional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With no argument the pictures go to the current folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    imaging::RegisterCodecs();
    // Declared before the host, so that it outlives the host that is given its address.
    imaging::test::SteppedClock clock;
    imaging::PngImageClock::SetDefault(&clock);
    panels::test::StandInHost host(&clock, QSize(1000, 640));
    host.show();
    QApplication::processEvents();
    panels::nMenu* layer = host.layer;
    // Each name becomes a file name. The lambdas run in the loop below, so each ScreenPicture is
    // taken when its card opens, not when this table is built.
    const std::pair<const char*, std::function<void()>> shots[] = {
        { "msgbox-ok",
            [&] {
                layer->aShowMsgBox(host.ScreenPicture(), QStringLiteral("提示"),
                    QStringLiteral("快速链接的地址不正确，请输入以 http:// 或 https:// 开头的网址。"));
            } },
        { "msgbox-okcancel",
            [&] {
                layer->aShowMsgBox(host.ScreenPicture(), QStringLiteral("退出星澜浏览器"),
                    QStringLiteral("您确定要关闭浏览器和全部已打开的网页么？"), true, "exit");
            } },
        { "notice",
            [&] {
                layer->aShowNwd(host.ScreenPicture(), QStringLiteral("http://www.example.cn/pop.html"),
                    QStringLiteral("您浏览的网页请求弹出新的网页窗口：{URL}，您允许显示这个网页么？"),
                    QString());
            } },
        { "properties",
            [&] {
                layer->aShowPagePPg(host.ScreenPicture(), QStringLiteral("星澜 · 示例页面"),
                    QStringLiteral("https://www.example.cn/index.html"));
            } },
        { "privacy", [&] { layer->aShowYSM(host.ScreenPicture()); } },
        { "settings-tip", [&] { layer->aShowSettingTip(host.ScreenPicture()); } },
        { "theme-hint", [&] { layer->aShowThemechange(host.ScreenPicture()); } },
    };
    for (const auto& [name, open] : shots) {
        open();
        // The name is a plain char pointer, so the std::string makes this compare text, not
        // addresses. With the 30 steps of 15 ms below, the settings tip is drawn at 100 + 450 =
        // 550 ms and the others at 1450 ms.
        clock.Advance(name == std::string("settings-tip") ? 100 : 1000);
        for (int i = 0; i < 30; ++i) {
            clock.Advance(15); // the buttons' own cross-fades
            // Lets pending events, repaints among them, run between the clock steps.
            QApplication::processEvents();
        }
        host.grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        // Hides this card so that it does not stay open into the next shot.
        layer->HideControl();
    }
    // The default points at a local of main, so it is cleared before that local ends.
    imaging::PngImageClock::SetDefault(nullptr);
    return 0;
}
