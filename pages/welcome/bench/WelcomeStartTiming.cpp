// Prints how long the welcome page takes from its construction to its first drawn frame, to the
// box at rest and to the date on view (the end of the opening animation), and the process's
// resident memory at that moment. Run under a display (Xvfb); no outside service is asked.
#include "imaging/control/PngImage.h"
#include "pages/welcome/FrmWelPage.h"
#include "pages/welcome/mWelpage.h"
#include "resources/Resources.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

// Resident set size of this process, in kB (the Pss line of smaps_rollup where there is one).
long MemoryKb()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Pss:")))
            return line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty)
                .section(QLatin1Char(' '), 0, 0)
                .toLong();
    }
    return -1;
}

class FirstPaint : public QObject
{
public:
    qint64 at = -1;
    QElapsedTimer* clock = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && at < 0)
            at = clock->elapsed();
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("VELTRANA_ADDRESS_WEATHER", QByteArray());
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    InitVeltranaResources();
    const qint64 appReady = clock.elapsed();

    shell::Settings settings;
    const QString appPath = QStringLiteral(VELTRANA_PROGRAM_DIR) + QLatin1Char('/');
    welcome::FrmWelPage page(settings, appPath);
    page.resize(1280, 800);
    FirstPaint paint;
    paint.clock = &clock;
    page.installEventFilter(&paint);
    qint64 boxAtRest = -1;
    qint64 dateShown = -1;
    QObject::connect(page.PageHome(), &welcome::mWelpage::LoadFinish, &app, [&] {
        dateShown = clock.elapsed();
        // Not quit(): that would first ask the windows to close, and the welcome page turns a
        // close into the frame's fade-out.
        QCoreApplication::exit(0);
    });
    QObject::connect(
        page.PageHome()->ImgUrlBj(), &imaging::PngImage::FadeTerminated, &app, [&](qint32 opacity) {
            if (opacity == 60 && boxAtRest < 0)
                boxAtRest = clock.elapsed();
        });
    const qint64 built = clock.elapsed();
    page.show();
    app.exec();

    std::printf("application and resources  %6lld ms\n", static_cast<long long>(appReady));
    std::printf("welcome page built         %6lld ms\n", static_cast<long long>(built));
    std::printf("first frame drawn          %6lld ms\n", static_cast<long long>(paint.at));
    std::printf("box at rest                %6lld ms\n", static_cast<long long>(boxAtRest));
    std::printf("date on view (complete)    %6lld ms\n", static_cast<long long>(dateShown));
    std::printf("memory (PSS)               %6ld kB\n", MemoryKb());
    return dateShown >= 0 ? 0 : 1;
}
