// Draws the new-download dialog and the download panel with items in each state over the
// stand-in host's page, one PNG each, into the folder given as the first argument (for looking
// at them; not a test).

#include "companions/common/DownloadReports.h"
#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/download/jDwnList.h"
#include "panels/layer/DownloadPanel.h"
#include "panels/layer/NewDownloadCard.h"
#include "panels/layer/tests/StandInHost.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

const QString kBack = QStringLiteral("veltranadownloaderback://");

// Runs the stepped clock 1650 ms in all: one jump of 1200, then 30 steps of 15 with the event
// queue emptied after each, so what one step posts is handled before the next and the grab shows
// the finished state.
void Settle(imaging::test::SteppedClock& clock)
{
    clock.Advance(1200);
    for (int i = 0; i < 30; ++i) {
        clock.Advance(15);
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Without an argument the PNGs go to the current folder; mkpath makes missing parents and
    // accepts a folder that is already there.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QTemporaryDir folder;
    // The slash belongs to the path: file names are appended to it directly, as for debian-12.iso
    // below.
    const QString target = folder.path() + QLatin1Char('/');
    imaging::RegisterCodecs();
    imaging::test::SteppedClock clock;
    // Set before the host is built, so that its images can run on the stepped clock from the
    // start.
    imaging::PngImageClock::SetDefault(&clock);
    panels::test::StandInHost host(&clock, QSize(1000, 640));
    host.show();
    QApplication::processEvents();
    panels::nMenu* layer = host.layer;
    layer->NewDownload().SetPageTop(56);
    const auto save = [&](const char* name) {
        host.grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };

    // This long address is only for the picture of the dialog: it is never confirmed, so it makes
    // no item.
    layer->aShowNewDw(host.ScreenPicture(),
        QStringLiteral("https://mirrors.example.cn/releases/2024/veltrana-tools/installer/"
                       "veltrana-tools-setup-4.2.1-x86_64.exe"),
        target);
    Settle(clock);
    save("newdownload");

    const QStringList names = { "report-2024.pdf", "photos-summer.zip", "debian-12.iso", "setup-old.exe",
        "music-collection.tar.gz" };
    // Each round confirms one dialog, so the items take the IDs "0" to "4" in the order of the
    // names, and the reports below address them by these. The first Settle lets the dialog open
    // before its button is used, the second lets it fade out before the next one.
    for (const QString& name : names) {
        layer->aShowNewDw(host.ScreenPicture(), QStringLiteral("http://127.0.0.1:9/files/") + name, target);
        Settle(clock);
        emit layer->Button(QStringLiteral("Ndw_Start"))->Click();
        Settle(clock);
    }
    using companions::DownloadReports;
    layer->GetDwnMessage(DownloadReports::Progress(kBack, "0", 37, 180, 5242880));
    layer->GetDwnMessage(DownloadReports::Progress(kBack, "1", 64, 0, 73400320));
    // The pause comes before the failure report, the order a real pause has, where the stopped
    // worker reports a failure afterwards. Item 3 gets its failure without a pause, which gives
    // the other state.
    emit layer->Downloads().DwnItem(1)->StopButton()->Click(1);
    layer->GetDwnMessage(DownloadReports::Failure(kBack, "1", 64, 73400320));
    // The size is above 2147483647, more than a signed 32-bit number holds. Nothing here writes
    // the file that the path names.
    layer->GetDwnMessage(DownloadReports::Success(kBack, "2", 3900000000LL, target + "debian-12.iso"));
    layer->GetDwnMessage(DownloadReports::Failure(kBack, "3", 12, 1048576));
    layer->GetDwnMessage(DownloadReports::Progress(kBack, "4", 81, 920, 209715200));
    layer->Downloads().DwnItem(0)->GotFocus();
    Settle(clock);
    save("downloads");

    // The clock is a local of main, so the default must let go of it before it is destroyed.
    imaging::PngImageClock::SetDefault(nullptr);
    return 0;
}
