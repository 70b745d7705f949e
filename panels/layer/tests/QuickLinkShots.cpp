// Draws the quick-link editor (both tabs), the tile menu and the four-way menu over the stand-in
// host's page and writes one PNG each into the folder given as the first argument (for looking
// at them; not a test).

#include "controls/textbox/mTextBox.h"
#include "imaging/control/PngImage.h"
#include "panels/layer/QuickLinkEditor.h"
#include "panels/layer/tests/StandInHost.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QDir>
#include <functional>

// The animations run on a stepped clock, so they progress only where the code advances it. All
// shots share one host and layer: each is opened, given time to settle, grabbed and hidden before
// the next.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The folder defaults to the working directory when no argument is given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    imaging::RegisterCodecs();
    imaging::test::SteppedClock clock;
    // The default clock is a pointer to a local, so it is cleared again before main returns.
    imaging::PngImageClock::SetDefault(&clock);
    panels::test::StandInHost host(&clock, QSize(1000, 640));
    host.show();
    QApplication::processEvents();
    panels::nMenu* layer = host.layer;

    shell::BrowsingData data;
    const char* pages[][2] = { { "新浪新闻 - 全球实时新闻", "http://news.example.cn/" },
        { "天气预报", "http://weather.example.cn/beijing" }, { "在线地图", "http://map.example.cn/" },
        { "网上书店 - 新书推荐", "http://books.example.cn/new" }, { "邮箱登录", "http://mail.example.cn/" },
        { "视频频道", "http://video.example.cn/" }, { "体育新闻", "http://sports.example.cn/" },
        { "科技资讯", "http://tech.example.cn/" } };
    // The history entries fill the editor's first tab, the favourites below its second.
    for (const auto& p : pages)
        data.HisToday().Append(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
    data.Fav().Append(QStringLiteral("星澜主页"), QStringLiteral("http://www.example.cn/"));
    data.Fav().Append(QStringLiteral("[工作]日报系统"), QStringLiteral("[工作]http://daily.example.cn/"));
    data.Fav().Append(QStringLiteral("[工作]项目看板"), QStringLiteral("[工作]http://board.example.cn/"));
    data.Fav().Append(QStringLiteral("在线翻译"), QStringLiteral("http://translate.example.cn/"));
    layer->SetBrowsingData(&data);

    // The clock's cursor is in global coordinates. It has to be set before a menu opens, because
    // the menus place themselves by it.
    const auto at = [&](QPoint p) { clock.SetCursor(layer->mapToGlobal(p), layer); };
    const std::pair<const char*, std::function<void()>> shots[] = {
        { "quicklink-editor",
            [&] {
                layer->aShowQLEdit(host.ScreenPicture(), 2, QStringLiteral("天气预报"),
                    QStringLiteral("http://weather.example.cn/beijing"));
                clock.Advance(1000);
                // Emitting the signal directly gives the hovered look without a real pointer; the
                // fade it starts plays out in the loop below.
                emit layer->Image(QStringLiteral("Qle_Ok"))->MouseEnter();
            } },
        { "quicklink-editor-bookmarks",
            [&] {
                layer->aShowQLEdit(host.ScreenPicture(), 2, QString(), QString());
                clock.Advance(1000);
                emit layer->Image(QStringLiteral("Qle_Cmd(1)"))->Click(1);
                layer->QlEditor().TextBox(QStringLiteral("Qle_Title"))->tChangeType(false);
            } },
        { "tile-menu",
            [&] {
                at(QPoint(420, 260));
                layer->aShowQMMenu(host.ScreenPicture(), 1, QStringLiteral("http://map.example.cn/"),
                    QStringLiteral("在线地图"));
                clock.Advance(1000);
                auto* rows = layer->Image(QStringLiteral("Qm_Up"));
                emit rows->MouseEnter();
                // A y of 55 lies in the second row, which runs from 41 to just under 80, so the
                // band slides there from the first.
                emit rows->MouseMove(0, 0, 40, 55);
            } },
        { "four-way-arm",
            [&] {
                // The four-way menu keeps its anchor 236 from each edge. On a 1000 by 640 layer
                // that allows x 236 to 764 and y 236 to 404, so this point is used unshifted.
                at(QPoint(500, 330));
                layer->aShowQMenu(host.ScreenPicture());
                clock.Advance(1000);
                emit layer->Image(QStringLiteral("Msr_R"))->MouseEnter();
            } },
        { "four-way-menu",
            [&] {
                at(QPoint(500, 330));
                layer->aShowQMenu(host.ScreenPicture());
                clock.Advance(1000);
                // Ring items are inert until their arm is active, so the arm is entered and left
                // first. Item index 1 then gives the code "u2".
                emit layer->Image(QStringLiteral("Msr_U"))->MouseEnter();
                emit layer->Image(QStringLiteral("Msr_U"))->MouseExit();
                emit layer->Image(QStringLiteral("Msr_Um(1)"))->MouseEnter();
            } },
    };
    for (const auto& [name, open] : shots) {
        open();
        // 80 steps of 15 ms give 1200 ms for hover fades and the band's slide to finish, with Qt's
        // pending events handled after each step.
        for (int i = 0; i < 80; ++i) {
            clock.Advance(15);
            QApplication::processEvents();
        }
        host.grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        layer->HideControl();
    }
    imaging::PngImageClock::SetDefault(nullptr);
    return 0;
}
