// Writes pictures of the welcome page into the folder given as the only argument: at 1280 × 800
// and 1920 × 1080 after the opening, with the drop-down open, in the weather phase and in the
// middle of a slide to the Navigation sub-page. The weather comes from a fixed text here.
#include "pages/welcome/FrmWelPage.h"
#include "pages/welcome/mWelpage.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

void Settle(int ms)
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("VELTRANA_ADDRESS_WEATHER", QByteArray()); // no outside service in pictures
    QApplication app(argc, argv);
    InitVeltranaResources();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    shell::Settings settings;
    settings.Theme = QStringLiteral("默认蓝雅");
    settings.SearchUrl = QStringLiteral("http://127.0.0.1/s?wd=[URL]");
    const QString appPath = QStringLiteral(VELTRANA_PROGRAM_DIR) + QLatin1Char('/');

    int shots = 0;
    for (const QSize size : { QSize(1280, 800), QSize(1920, 1080) }) {
        welcome::FrmWelPage page(settings, appPath);
        page.PageHome()->SetHistorySource([] {
            return std::vector<welcome::HistoryTable> { { { QStringLiteral("音乐频道 - 每日推荐") },
                { QStringLiteral("http://music.example.com/daily") } } };
        });
        page.resize(size);
        page.show();
        Settle(2200);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        shots += page.grab().save(QStringLiteral("%1/welcome-%2.png").arg(out, tag));
        if (size.width() != 1280)
            continue;

        // Typing on the page starts an entry in the box.
        welcome::mWelpage* home = page.PageHome();
        for (const char* ch : { "m", "u", "s", "i", "c" }) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(ch));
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
        home->ChangeInputType(false);
        Settle(600);

        home->ReadWeatherText(QStringLiteral("北京[切换]今天)：23℃多云转晴取消"));
        Settle(5000 + 1800);
        shots += page.grab().save(QStringLiteral("%1/welcome-weather.png").arg(out));

        page.SwitchTo(welcome::SubPage::Navigate);
        Settle(75);
        shots += page.grab().save(QStringLiteral("%1/welcome-slide.png").arg(out));
        Settle(800);
        shots += page.grab().save(QStringLiteral("%1/welcome-navigate.png").arg(out));
    }
    return shots == 6 ? 0 : 1;
}
