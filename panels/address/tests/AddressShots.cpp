// Draws the address box with suggestions, the history drop-down and the bookmark card (under the
// toolbar, on the bottom edge, with the new-folder box) over the stand-in host's page, one PNG
// each into the folder given as the first argument (for looking at them; not a test).

#include "controls/combo/Combo.h"
#include "panels/layer/AddressBoxCard.h"
#include "panels/layer/BookmarkCard.h"
#include "panels/layer/tests/StandInHost.h"
#include "resources/Resources.h"
#include "shell/data/BrowsingData.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest/QTest>
#include <functional>

// Fills a BrowsingData with sample pages and bookmarks, then opens each panel in turn on one host
// window, lets it settle and saves a picture. The text menu comes last and is handled apart from
// the table, because it is grabbed from its own widget.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitVeltranaResources();
    // Without an argument the pictures go into the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    imaging::RegisterCodecs();
    imaging::test::SteppedClock clock;
    // The same stepped clock serves as the default and is passed to the host, so the Advance calls
    // below drive both.
    imaging::PngImageClock::SetDefault(&clock);
    panels::test::StandInHost host(&clock, QSize(1000, 640));
    host.show();
    QApplication::processEvents();
    panels::nMenu* layer = host.layer;

    shell::BrowsingData data;
    const char* pages[][2] = {
        { "星澜浏览器 - 下载", "https://www.veltrana.example.cn/download" },
        { "示例新闻 - 今日要闻", "http://news.example.cn/today" },
        { "示例百科", "https://baike.example.cn/item/浏览器" },
        { "示例视频", "https://tv.example.cn/" },
        { "示例地图", "https://map.example.cn/" },
        { "示例邮箱", "https://mail.example.cn/" },
    };
    // Appended oldest first, as the history lists keep the newest page last.
    for (const auto& p : pages)
        data.HisToday().Append(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
    data.HisYesterday().Append(QStringLiteral("昨天的页面"), QStringLiteral("https://y.example.cn/"));
    data.HisBefore().Append(QStringLiteral("更早的页面"), QStringLiteral("https://b.example.cn/"));
    // The folder tag stands before both the name and the address, the form in which bookmarks of a
    // folder are stored.
    data.Fav().Append(QStringLiteral("[工作]星澜"), QStringLiteral("[工作]https://www.veltrana.example.cn/"));
    data.Fav().Append(QStringLiteral("[娱乐]视频"), QStringLiteral("[娱乐]https://tv.example.cn/"));
    data.ASaveFavFile();
    layer->SetBrowsingData(&data);

    // Each entry pairs a file name with the steps that open its panel. The steps capture main's
    // locals by reference and run while those are still alive.
    const std::pair<const char*, std::function<void()>> shots[] = {
        { "urlbox-search",
            [&] {
                layer->aShowUrlBox(host.ScreenPicture(), 520, QStringLiteral("输入网址或搜索"));
                // These characters have no key code of their own, so the events are built by hand
                // with the character as their text.
                for (const QChar ch : QStringLiteral("天气")) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(layer->AddressBox().UrlText(), &press);
                    QApplication::sendEvent(layer->AddressBox().UrlText(), &release);
                }
            } },
        { "urlbox-suggestions",
            [&] {
                layer->aShowUrlBox(host.ScreenPicture(), 520, QStringLiteral("输入网址或搜索"));
                // Typed in capitals although the addresses are in lower case, since matching
                // ignores case. All six of today's pages match, but the rows stop at five, so the
                // oldest, the download page, is left out.
                QTest::keyClicks(layer->AddressBox().UrlText(), QStringLiteral("EXAMPLE"));
                QTest::keyClick(layer->AddressBox().UrlText(), Qt::Key_Down);
                QTest::keyClick(layer->AddressBox().UrlText(), Qt::Key_Down);
            } },
        { "history", [&] { layer->aShowHistory(host.ScreenPicture()); } },
        { "bookmark",
            [&] {
                layer->aShowAddFav(host.ScreenPicture(), QStringLiteral("[工作]星澜"),
                    QStringLiteral("[工作]https://www.veltrana.example.cn/"));
            } },
        { "bookmark-bar",
            [&] { layer->aShowAddFav(host.ScreenPicture(), QStringLiteral("视频"), QStringLiteral("u"), true, 300); } },
        { "bookmark-newfolder",
            [&] {
                layer->aShowAddFav(host.ScreenPicture(), QStringLiteral("星澜"), QStringLiteral("u"));
                clock.Advance(1000);
                controls::Combo* combo = layer->Bookmark().FavCombo();
                // QComboBox emits activated for a user's choice and not for an index set by code,
                // so the signal is sent by hand for the last entry.
                emit combo->InnerList()->activated(combo->ListCount() - 1);
            } },
    };
    for (const auto& [name, open] : shots) {
        open();
        clock.Advance(1000);
        // Thirty steps of 15 advance the clock by another 450, with events handled after each one
        // so that timers and repaints get their turn before the grab.
        for (int i = 0; i < 30; ++i) {
            clock.Advance(15);
            QApplication::processEvents();
        }
        host.grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        // Put away before the next entry opens, so that one panel does not show in another's
        // picture.
        layer->HideControl();
    }
    // The text menu, as a right press on the box pops it up.
    layer->aShowUrlBox(host.ScreenPicture(), 520, QStringLiteral("https://www.veltrana.example.cn/"));
    QTest::mousePress(layer->AddressBox().UrlText(), Qt::RightButton, Qt::NoModifier, QPoint(40, 8));
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    // A menu is a popup window of its own, so grabbing the host would not include it.
    layer->AddressBox().TextMenu()->grab().save(out + QStringLiteral("/textmenu.png"));
    layer->AddressBox().TextMenu()->close();
    layer->HideControl();
    // The data is declared after the host and so is destroyed before it; detaching it here keeps
    // the layer from holding a dangling pointer.
    layer->SetBrowsingData(nullptr);
    // The default must not go on pointing at the local clock once main returns.
    imaging::PngImageClock::SetDefault(nullptr);
    return 0;
}
