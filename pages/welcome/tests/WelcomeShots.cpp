// Writes pictures of the welcome page into the folder given as the only argument: at 1280 × 800
// and 1920 × 1080 after the opening, with the drop-down open, in the weather phase and in the
// middle of a slide to the Navigation sub-page; the History sub-page with page pictures and the
// Navigation sub-page (also with a featured site and a link under the pointer) at 1280 × 800,
// and the History sub-page of a first run.
// The weather comes from a fixed text here.
#include "pages/welcome/FrmWelPage.h"
#include "pages/welcome/mWelHistory.h"
#include "pages/welcome/mWelNavigate.h"
#include "pages/welcome/mWelNavigateCmd.h"
#include "pages/welcome/mWelpage.h"
#include "imaging/control/PngImage.h"
#include "platform/AnsiCodec.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Keeps the event loop running for at least the given time, so that timers, animations and
// repaints go on; a plain sleep would freeze them and the picture would show the old state.
void Settle(int ms)
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A made-up page picture: a coloured header, a picture block and lines of text.
QImage PagePicture(int i)
{
    // The heads are chosen modulo 8, so any index from 0 up works. The block takes the colour
    // three further on and so differs from its header: picture 6 uses entry 6 and (6 + 3) % 8 = 1.
    static const QColor kHeads[] = { QColor(0x2D, 0x7D, 0xD2), QColor(0xD2, 0x3F, 0x31), QColor(0x1E, 0x9E, 0x6A),
        QColor(0xF0, 0x8A, 0x24), QColor(0x6A, 0x4C, 0xC2), QColor(0x33, 0x33, 0x33), QColor(0xC2, 0x18, 0x5B),
        QColor(0x00, 0x83, 0x8F) };
    QImage picture(400, 280, QImage::Format_RGB32);
    picture.fill(QColor(0xF6, 0xF7, 0xF9));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(0, 0, 400, 46, kHeads[i % 8]);
    painter.fillRect(QRect(20, 14, 90, 18), QColor(255, 255, 255, 210));
    for (int k = 0; k < 4; ++k)
        painter.fillRect(QRect(190 + 50 * k, 19, 36, 8), QColor(255, 255, 255, 150));
    painter.fillRect(QRect(20, 64, 170, 120), kHeads[(i + 3) % 8].lighter(150));
    // Every third line is shorter, like the end of a paragraph.
    for (int line = 0; line < 9; ++line)
        painter.fillRect(QRect(206, 66 + 14 * line, line % 3 == 2 ? 110 : 170, 7), QColor(0xC9, 0xCD, 0xD4));
    for (int line = 0; line < 4; ++line)
        painter.fillRect(QRect(20, 200 + 16 * line, line == 3 ? 220 : 360, 8), QColor(0xD5, 0xD8, 0xDE));
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before any page is made, so that none of them starts with an outside address.
    qputenv("VELTRANA_ADDRESS_WEATHER", QByteArray()); // no outside service in pictures
    QApplication app(argc, argv);
    InitVeltranaResources();
    // Without an argument the pictures go to the system's temporary folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    shell::Settings settings;
    settings.Theme = QStringLiteral("默认蓝雅");
    settings.SearchUrl = QStringLiteral("http://127.0.0.1/s?wd=[URL]");
    // Paths are joined to this by plain appending, so the trailing slash is needed.
    const QString appPath = QStringLiteral(VELTRANA_PROGRAM_DIR) + QLatin1Char('/');

    // Each successful save adds 1, and the exit code at the end depends on the total.
    int shots = 0;
    for (const QSize size : { QSize(1280, 800), QSize(1920, 1080) }) {
        welcome::FrmWelPage page(settings, appPath);
        // Gives the word typed below something to suggest: "music" is found in this address and
        // has the five characters a suggestion needs.
        page.PageHome()->SetHistorySource([] {
            return std::vector<welcome::HistoryTable> { { { QStringLiteral("音乐频道 - 每日推荐") },
                { QStringLiteral("http://music.example.com/daily") } } };
        });
        page.resize(size);
        page.show();
        Settle(2200);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        shots += page.grab().save(QStringLiteral("%1/welcome-%2.png").arg(out, tag));
        // The larger size is used only for the opening picture; all later ones are taken at 1280 ×
        // 800.
        if (size.width() != 1280)
            continue;

        // Typing on the page starts an entry in the box.
        welcome::mWelpage* home = page.PageHome();
        for (const char* ch : { "m", "u", "s", "i", "c" }) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(ch));
            // The first key goes to the page, which opens the box; from then on the box takes the
            // keys. The choice is made again for the release because the press may just have
            // opened it.
            QWidget* target = home->InputType() ? static_cast<QWidget*>(home->TxUrl()) : &page;
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString::fromLatin1(ch));
            QApplication::sendEvent(
                home->InputType() ? static_cast<QWidget*>(home->TxUrl()) : &page, &release);
            Settle(60);
        }
        home->HighlightRow(1);
        Settle(900);
        shots += page.grab().save(QStringLiteral("%1/welcome-dropdown.png").arg(out));
        // Leaves the typing state first, so that the drop-down is not in the weather and slide
        // pictures.
        home->ChangeInputType(false);
        Settle(600);

        // The text goes straight to the reader without a web source. It yields the city 北京, 23
        // degrees and 多云转晴, whose picture is the cloudy one because 多云 ranks after 晴.
        home->ReadWeatherText(QStringLiteral("北京[切换]今天)：23℃多云转晴取消"));
        Settle(5000 + 1800);
        shots += page.grab().save(QStringLiteral("%1/welcome-weather.png").arg(out));

        page.SwitchTo(welcome::SubPage::Navigate);
        // Short enough to catch the slide under way; the longer wait after the shot lets it finish
        // before the next one.
        Settle(75);
        shots += page.grab().save(QStringLiteral("%1/welcome-slide.png").arg(out));
        Settle(800);
        shots += page.grab().save(QStringLiteral("%1/welcome-navigate.png").arg(out));
    }

    // The History sub-page of a first run: three pages visited, their pictures not taken yet.
    {
        // Declared before the page so that it is destroyed after it, and the folder still exists
        // while the page does.
        QTemporaryDir fresh;
        // The folder is there but empty, with neither page pictures nor LastHis.dat, which makes
        // this a first run.
        QDir().mkpath(fresh.path() + QStringLiteral("/Temp"));
        welcome::FrmWelPage page(settings, appPath, nullptr, new welcome::mWelHistory(fresh.path() + QLatin1Char('/')));
        page.SetHistorySource([] {
            return std::vector<welcome::HistoryTable> { { { QStringLiteral("豆瓣电影"), QStringLiteral("新浪新闻中心"),
                                                            QStringLiteral("百度一下，你就知道") },
                { QStringLiteral("http://127.0.0.1/a"), QStringLiteral("http://127.0.0.1/b"),
                    QStringLiteral("http://127.0.0.1/c") } } };
        });
        page.resize(1280, 800);
        page.show();
        Settle(2200);
        page.SwitchTo(welcome::SubPage::History);
        Settle(2400);
        shots += page.grab().save(QStringLiteral("%1/welcome-history-first-run.png").arg(out));
    }

    // The History sub-page with the pictures of the last run, and the Navigation sub-page.
    QTemporaryDir temp;
    const QString tempPath = temp.path() + QLatin1Char('/');
    QDir().mkpath(tempPath + QStringLiteral("Temp"));
    const QStringList titles { "新浪新闻中心", "优酷 - 这世界很酷", "淘宝网 - 淘！我喜欢", "百度一下，你就知道",
        "京东 - 正品低价", "豆瓣电影", "知乎 - 有问题，就会有答案", "天气预报 - 中国天气网" };
    // Picture i belongs to title i and to the address page i, so the three must stay in the same
    // order.
    for (int i = 0; i < 8; ++i)
        PagePicture(i).save(tempPath + QStringLiteral("Temp/scqh%1.jpg").arg(i), "JPG");
    QFile last(tempPath + QStringLiteral("Temp/LastHis.dat"));
    // The file holds the title of the newest visit in the ANSI code page, ended by CR LF. It is
    // the same title that comes last in the history table below, so file and history agree.
    if (last.open(QIODevice::WriteOnly))
        last.write(platform::ToAnsi(titles.first()) + "\r\n");
    // Closing writes the line out before mWelHistory is made on this folder.
    last.close();
    {
        welcome::FrmWelPage page(settings, appPath, nullptr, new welcome::mWelHistory(tempPath));
        page.SetHistorySource([titles] {
            welcome::HistoryTable today;
            // Runs backwards because the newest entry stands last in a table: titles 7 to 0 are
            // added, and title 0 ends up as the newest.
            for (int i = titles.size() - 1; i >= 0; --i) {
                today.titles << titles.at(i);
                today.urls << QStringLiteral("http://127.0.0.1/page%1.html").arg(i);
            }
            // One table for each day, newest day first; the two earlier days are empty.
            return std::vector<welcome::HistoryTable> { today, {}, {} };
        });
        page.resize(1280, 800);
        page.show();
        Settle(2200);
        page.SwitchTo(welcome::SubPage::History);
        Settle(2400);
        shots += page.grab().save(QStringLiteral("%1/welcome-history.png").arg(out));

        // Each wait lets the slide end before the next switch is asked for.
        page.SwitchTo(welcome::SubPage::Navigate);
        Settle(900);
        page.SwitchTo(welcome::SubPage::Home);
        Settle(900);
        page.SwitchTo(welcome::SubPage::Navigate);
        Settle(1200);
        shots += page.grab().save(QStringLiteral("%1/welcome-navigate-directory.png").arg(out));

        welcome::mWelNavigate* nav = page.NavigateDirectory();
        // The events are sent to the widgets directly, so the hover look does not depend on where
        // the real pointer is. The global position is worked out from the widget to agree with the
        // local one.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(nav->Nav(1)->ImgOn()->mapToGlobal(QPoint(20, 20))));
        QApplication::sendEvent(nav->Nav(1)->ImgOn(), &enter);
        QLabel* link = nav->LbSit(22);
        // A move with no button held is a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(link->mapToGlobal(QPoint(3, 3))), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &move);
        Settle(1200);
        shots += page.grab().save(QStringLiteral("%1/welcome-navigate-hover.png").arg(out));
    }
    // Ten pictures are due: two openings, the drop-down, the weather, the slide, the Navigation
    // page after it, the first-run History, the filled History, the directory and the hover. A
    // single failed save makes the program return 1.
    return shots == 10 ? 0 : 1;
}
