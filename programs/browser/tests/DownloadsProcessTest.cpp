// Downloads in the browser as a process: a real Veltrana4 with its manager and download workers
// in a temporary program folder, a page of download links served on 127.0.0.1, files from a
// server of this test, and a person's clicks on the test's own display. What the browser did is
// read from outside: the files that arrive, the connections the workers hold, the workers running
// and the window's own pixels.

#include "RunningBrowser.h"

#include "TestHttpServer.h"
#include "tests/support/TestTls.h"
#include "platform/AnsiCodec.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/TextFile.h"
#include "platform/process/ProcessList.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/mount.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;

namespace {

// The download links of the page: side by side, each filling its column in its own colour.
struct Link {
    QString path;
    QColor colour;
};

// The dialog's card and face (placed in the middle of the layer, which covers the frame).
constexpr int kCardWidth = 449;
constexpr int kCardHeight = 265;
// The download panel's face: the rightmost 248 pixels of the page view, which starts below the
// toolbar, items below a 40-pixel title; its close button is its top right corner.
constexpr int kPanelWidth = 248;
constexpr int kPageTop = 64;
constexpr int kListTop = kPageTop + 41;

bool Near(QRgb c, const QColor& colour, int tolerance = 10)
{
    return std::abs(qRed(c) - colour.red()) <= tolerance && std::abs(qGreen(c) - colour.green()) <= tolerance
        && std::abs(qBlue(c) - colour.blue()) <= tolerance;
}

// Share of the pixels of `area` within a few steps of `colour`.
double ShareIn(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 10)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    int hits = 0;
    int all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all)
            hits += Near(image.pixel(x, y), colour, tolerance) ? 1 : 0;
    return double(hits) / all;
}

class DownloadsProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        // The manager starts one worker per download from the program folder.
        ASSERT_TRUE(QFile::copy(DOWNLOADER_BINARY, program.filePath("VeltranaDownloader")));
        QFile::setPermissions(program.filePath("VeltranaDownloader"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(saved.isValid());
        folder = saved.path() + QLatin1Char('/');
        // The dialog proposes the folder the user accepted last.
        ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), "<DownloadPath>=" + QFile::encodeName(folder) + "\r\n"));
        ASSERT_TRUE(files.Start());
        // A transfer held at a gate gets no byte until the test lets it go, and a loaded machine
        // can take minutes over the steps in between: the workers' stall limit must not end it.
        qputenv("VELTRANA_DOWNLOAD_STALL_MS", "900000");
    }

    void TearDown() override
    {
        // What the window showed when a check failed, for the one who reads the failure.
        if (HasFailure() && browser) {
            const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
            const QString file = QDir::temp().filePath("downloads-failed-" + name + ".png");
            if (Picture().save(file))
                std::printf("[ info ] the window at the failure: %s\n", qPrintable(file));
        }
        RunningBrowserTest::TearDown();
        qunsetenv("VELTRANA_DOWNLOAD_STALL_MS");
    }

    // Starts the browser on a page holding `links` and waits until it is drawn and still.
    void Open(const QList<Link>& list, const QByteArray& script = {})
    {
        links = list;
        QByteArray body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>下载</title></head>"
                          "<body style='margin:0;display:flex;height:100vh;overflow:hidden'>";
        for (const Link& l : links) {
            // A whole address stands as it is (another server's, a closed port).
            const QString href = l.path.contains(QLatin1String("://")) ? l.path : files.Url(l.path);
            body += "<a href='" + href.toUtf8() + "' style='flex:1;background:" + l.colour.name().toUtf8() + "'></a>";
        }
        body += "<script>requestAnimationFrame(() => requestAnimationFrame(() =>"
                " fetch('/painted?links').catch(() => {})));" + script + "</script></body></html>";
        server.AddPage("/links", body);
        frame = StartSettled("/links", "links", pixels, &browser);
        ASSERT_FALSE(frame.isEmpty());
    }

    // The frame's own pixels, in frame coordinates.
    QImage Picture()
    {
        const QList<QImage> pictures = pixels.Grab(browser->processId());
        for (const QImage& p : pictures)
            if (p.size() == frame.size())
                return p.convertToFormat(QImage::Format_RGB32);
        return {};
    }
    QPoint Screen(const QPoint& inFrame) const { return frame.topLeft() + inFrame; }

    QRect DialogFace() const
    {
        const int left = int(std::nearbyint((frame.width() - kCardWidth) / 2.0));
        const int top = int(std::nearbyint((frame.height() - kCardHeight) / 2.0));
        return QRect(left + 29, top + 20, 389, 207);
    }
    bool DialogShown(const QImage& p) const
    {
        // The white face with the blue disc of its title.
        const QRect face = DialogFace();
        return ShareIn(p, face.adjusted(10, 50, -200, -80), Qt::white, 4) > 0.8
            && ShareIn(p, QRect(face.topLeft() + QPoint(26, 16), QSize(14, 14)), QColor(46, 134, 222), 12) > 0.4;
    }
    // Nothing over the page: the links' own colours all over it, below the bars.
    bool PageBare(const QImage& p) const
    {
        for (int y = 80; y < frame.height() - 10; y += (frame.height() - 90) / 6)
            for (int x = 4; x < frame.width() - 4; x += (frame.width() - 8) / 9) {
                const QRgb pixel = p.pixel(x, y);
                if (std::none_of(links.cbegin(), links.cend(), [&](const Link& l) { return Near(pixel, l.colour, 2); }))
                    return false;
            }
        return true;
    }
    // The message box: a white card in the middle over the veil, no panel at the right.
    bool MessageBoxShown(const QImage& p) const
    {
        return ShareIn(p, DialogFace().adjusted(10, 50, -200, -80), Qt::white, 4) > 0.8 && !PanelShown(p);
    }
    bool PanelShown(const QImage& p) const
    {
        const int x0 = frame.width() - kPanelWidth;
        return ShareIn(p, QRect(x0 + 6, frame.height() / 2, kPanelWidth - 12, frame.height() / 2 - 10), Qt::white, 4)
            > 0.97;
    }

    // The tops of the panel's items, read from the lines that end them, and the end of the last.
    QList<int> ItemEdges(const QImage& p) const
    {
        const int x0 = frame.width() - kPanelWidth;
        QList<int> tops { kListTop };
        const QColor line(245, 245, 245);
        for (int y = kListTop + 20; y < p.height() - 1; ++y) {
            if (Near(p.pixel(x0 + 60, y), line, 3) && Near(p.pixel(x0 + 200, y), line, 3)
                && Near(p.pixel(x0 + 240, y), line, 3) && !Near(p.pixel(x0 + 60, y + 1), line, 3)) {
                tops << y + 1;
                y += 20;
            }
        }
        return tops;
    }
    QList<int> ItemTops(const QImage& p) const
    {
        QList<int> tops = ItemEdges(p);
        tops.removeLast(); // below the last item
        return tops;
    }
    int Items() { return ItemTops(Picture()).size(); }
    // A press on an item gives it the focus, and the focused item grows while the one that had the
    // focus shrinks: the list moves under the pointer. So the item is clicked first, as a person
    // whose first click missed would, and its buttons are found where they settled.
    bool FocusItem(int index)
    {
        const auto focused = [&] {
            const QList<int> edges = ItemEdges(Picture());
            return index + 1 < edges.size() && edges[index + 1] - edges[index] == 56;
        };
        // (A click just after a menu closed can go to the closing menu: it is given again, once
        // the first has had the time to move the focus.)
        return WaitUntil([&] {
            if (focused())
                return true;
            ClickAt(ItemPoint(index, Spot::Middle));
            return WaitUntil(focused, 10000);
        }, 40000);
    }
    // A point of the `index`th item: its start or pause button, its delete button, its middle.
    enum class Spot { Button, Delete, Middle };
    QPoint ItemPoint(int index, Spot spot)
    {
        const QList<int> tops = ItemTops(Picture());
        if (index >= tops.size()) {
            ADD_FAILURE() << "no item " << index << " in the panel";
            return {};
        }
        const int x0 = frame.width() - kPanelWidth;
        const int x = spot == Spot::Button ? x0 + 14 : spot == Spot::Delete ? x0 + kPanelWidth - 14 : x0 + 120;
        return Screen(QPoint(x, tops[index] + 14));
    }

    // Clicks the `index`th link and waits for the new-download dialog. A panel or card open over
    // the link is closed first, and the link is looked for once it has gone; a card
    // that came over the page in the meantime (a finished notice) is why a click is given again,
    // and only once the first has had its time.
    bool OpenDialog(int index)
    {
        const bool opened = FollowLink(index, [&](const QImage& p) { return DialogShown(p); });
        if (!opened) {
            const QImage p = Picture();
            p.save(QDir::temp().filePath("downloads-no-dialog.png"));
            const QRect face = DialogFace();
            ADD_FAILURE() << "no dialog; face " << ShareIn(p, face.adjusted(10, 50, -200, -80), Qt::white, 4) << " disc "
                          << ShareIn(p, QRect(face.topLeft() + QPoint(26, 16), QSize(14, 14)), QColor(46, 134, 222), 12)
                          << " frame " << frame.width() << "x" << frame.height() << " picture " << p.width() << "x"
                          << p.height() << " disc pixel " << std::hex << p.pixel(face.topLeft() + QPoint(33, 23));
        }
        return opened;
    }
    // Clicks the `index`th link as OpenDialog does, until what it leads to has `arrived` (told from
    // the window's picture, or from what the test's servers saw).
    bool FollowLink(int index, const std::function<bool(const QImage&)>& arrived)
    {
        return WaitUntil([&] {
            QImage p = Picture();
            if (arrived(p))
                return true;
            const QColor colour = links[index].colour;
            for (int y = frame.height() / 2; y < frame.height() - 10; y += 7)
                for (int x = 0; x < p.width(); x += 7)
                    if (Near(p.pixel(x, y), colour, 2)) {
                        // A card over the page (a notice, the dialog before still fading out)
                        // or the panel, standing or on its way, may take the click: then what the
                        // click does is end it, and the link is looked for again once the page
                        // shows bare or the panel stands, unless the link was asked for.
                        const bool bare = PageBare(p);
                        const bool panel = PanelShown(p);
                        // (A link may lead to a page of the page server as well as to a file.)
                        const auto asked = [&] { return files.TotalRequests() + int(server.Requested().size()); };
                        const int requests = asked();
                        ClickAt(Screen(QPoint(x, y)));
                        bool over = false;
                        const bool shown = WaitUntil([&] {
                            const QImage now = Picture();
                            if (arrived(now))
                                return true;
                            over = !bare && asked() == requests
                                && (PageBare(now) || (!panel && PanelShown(now)));
                            return over;
                        }, 20000) && !over;
                        return shown;
                    }
            // The link is under the open panel (or another card): it goes first.
            if (PanelShown(p))
                ClosePanel();
            return false;
        }, 60000);
    }
    // A click on the address bar at `bar`, and the box that opens over it standing (the picture
    // changed and held still): it takes the keys.
    bool OpenAddressBox(const QPoint& bar)
    {
        const QImage before = Picture();
        return ClickAt(bar) && !WaitChangedPicture([&] { return Picture(); }, before, 0).isNull();
    }
    // The dialog's start button, and the panel standing afterwards.
    void ClickStart() { ClickAt(Screen(DialogFace().topLeft() + QPoint(308, 178))); }
    // Starts the download of the open dialog once it stands (its picture still: a click while it
    // fades in may find its buttons not there yet, and a click on the veil beside it cancels it);
    // the button is clicked again only when the dialog still stands once the first click has had
    // its time.
    bool StartFromDialog()
    {
        return WaitUntil([&] {
            if (!DialogShown(Picture()))
                return true;
            SettlePicture([&] { return Picture(); }, 0);
            ClickStart();
            return WaitUntil([&] { return !DialogShown(Picture()); }, 10000);
        }, 40000);
    }
    bool StartInDialog()
    {
        ClickStart();
        return WaitUntil([&] { return PanelShown(Picture()); }, 15000);
    }
    // Rows of the open panel that carry the red word of a failed download beside their name.
    int FailedRows(const QImage& p) const
    {
        const int x0 = frame.width() - kPanelWidth;
        int rows = 0;
        for (const int top : ItemTops(p)) {
            int red = 0;
            for (int y = top + 4; y < top + 24; ++y)
                for (int x = x0 + 32; x < x0 + 216; ++x)
                    red += Near(p.pixel(x, y), QColor(204, 51, 38), 40) ? 1 : 0;
            rows += red >= 12 ? 1 : 0;
        }
        return rows;
    }
    // Opens the panel by the app command unless it stands, and waits for its face. The command
    // goes once: its fade takes a while on a loaded machine, and the face comes only halfway.
    bool ShowPanel()
    {
        if (PanelShown(Picture()))
            return true;
        SendAppCommand("veltrana.open.downloadbox");
        return WaitUntil([&] { return PanelShown(Picture()); }, 20000);
    }
    // Waits until the first row shows the part of its file that has come (its fill): the row is
    // then as a person sees a running download, and its edges can be told from its own grey.
    bool FirstRowShowsProgress()
    {
        return WaitUntil([&] {
            const QImage p = Picture();
            const QList<int> tops = ItemTops(p);
            const QColor fill(207, 227, 207);
            return !tops.isEmpty() && Near(p.pixel(frame.width() - kPanelWidth + 40, tops[0] + 3), fill, 12);
        }, 30000);
    }
    // Waits until the page of `colour` fills the view (a page loaded anew shows white a while
    // after it was drawn, which the panel's white would be taken for).
    bool PageOnView(const QColor& colour)
    {
        return WaitUntil([&] { return ShareIn(Picture(), QRect(40, 200, 300, 200), colour, 4) > 0.95; }, 30000);
    }
    // Closes the panel by its close button (the blue tab at its top right), where a click beside
    // it would go on to what lies beneath; another card over a bare page (the privacy banner) goes
    // with a click beside it. Then waits until the page shows again and holds still: what comes
    // on view next is not hidden under the layer's picture of the window as it was (its face goes
    // halfway through the fade; the layer goes with the rest of it).
    bool ClosePanel()
    {
        const QImage p = Picture();
        if (!PanelShown(p))
            return true;
        const QPoint tab(frame.width() - 20, kPageTop + 8);
        const bool panel = Near(p.pixel(tab), QColor(46, 134, 222), 12);
        ClickAt(Screen(panel ? tab : QPoint(frame.width() - kPanelWidth - 60, frame.height() - 30)));
        if (!WaitUntil([&] { return !PanelShown(Picture()); }, 20000))
            return false;
        SettlePicture([&] { return Picture(); }, 0);
        return true;
    }
    // Waits until `rows` rows show themselves failed, opening the panel again whenever another
    // card (a finished notice) took its place.
    bool WaitFailedRows(int rows)
    {
        return WaitUntil([&] { return ShowPanel() && FailedRows(Picture()) == rows; }, 60000);
    }
    int Workers() const { return platform::ProcessIdsOfProgramAt(program.filePath("VeltranaDownloader")).size(); }

    // The dialog's folder row: the folder in black, or a red note in its place.
    QRect FolderRow() const { return QRect(DialogFace().topLeft() + QPoint(112, 74), QSize(189, 35)); }
    // Where the pixels of `p` in the folder row are near `colour` (empty when none are).
    QRect InkIn(const QImage& p, const QColor& colour, int tolerance) const
    {
        QRect ink;
        const QRect row = FolderRow().intersected(p.rect());
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (Near(p.pixel(x, y), colour, tolerance))
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }
    // The note that the folder is the program folder's: red words over two lines, across the row
    // (the word that a folder is no folder is one short red line).
    bool ProgramFolderNoteShown(const QImage& p) const
    {
        const QRect red = InkIn(p, QColor(255, 0, 0), 70);
        return DialogShown(p) && red.height() >= 20 && red.width() >= 140;
    }
    bool FolderShownInBlack(const QImage& p) const
    {
        return DialogShown(p) && InkIn(p, QColor(255, 0, 0), 70).isEmpty() && !InkIn(p, Qt::black, 60).isEmpty();
    }
    // A window of the browser's with a title of its own: a file or folder picker.
    QRect Picker()
    {
        const qint64 pid = browser->processId();
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            if (w.title != QStringLiteral("星澜浏览器") && w.place.width() > 200 && w.place.height() > 150)
                return w.place;
        return QRect();
    }
    // "浏览" on the open dialog, `path` typed into its folder picker and Enter: the picker goes and
    // the dialog shows the folder in black.
    bool ChooseFolder(const QString& path)
    {
        const qint64 pid = browser->processId();
        const bool opened = WaitUntil([&] {
            if (!Picker().isEmpty())
                return true;
            ClickAt(Screen(DialogFace().topLeft() + QPoint(344, 91)));
            return WaitUntil([&] { return !Picker().isEmpty(); }, 15000);
        }, 45000);
        if (!opened)
            return false;
        WaitStill(pixels, pid, Picker().size()); // drawn whole: it takes the keys
        if (!TypeAt(Picker().center(), path.toLatin1()) || !WaitUntil([&] { return Picker().isEmpty(); }, 20000))
            return false;
        return WaitUntil([&] { return FolderShownInBlack(Picture()); }, 20000);
    }
    // "开始下载" on the open dialog, given again only when the dialog stands unchanged once the
    // first click has had its time (the first one after a picker may only bring the window
    // forward): true once the note stands in the folder's place, false once the dialog went (its
    // download started) or neither came. (The dialog's face stands whole once it shows; its
    // default button goes on glowing, so the picture never holds still to say so.)
    bool StartRefused()
    {
        bool gone = false;
        const bool noted = WaitUntil([&] {
            const QImage p = Picture();
            gone = !DialogShown(p);
            if (gone || ProgramFolderNoteShown(p))
                return true;
            ClickStart();
            WaitUntil([&] {
                const QImage now = Picture();
                return ProgramFolderNoteShown(now) || !DialogShown(now);
            }, 10000);
            return false;
        }, 40000);
        return noted && !gone;
    }
    // "取消下载", and the dialog gone.
    bool CancelDialog()
    {
        ClickAt(Screen(DialogFace().topLeft() + QPoint(178, 178)));
        return WaitUntil([&] { return !DialogShown(Picture()); }, 20000);
    }
    // Files in the chosen folder (a worker writes through a hidden file, named only when whole).
    QStringList Saved() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // The files that have arrived whole, by their names.
    QStringList Arrived() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    // The dialog refuses the program folder by each of `roads`, and takes a folder of the user's.
    void RefusesTheProgramFolderByEachRoad(const QStringList& roads);

    void Shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        // Once the fades are over: the same picture twice in a row.
        QImage last;
        QImage now;
        WaitUntil([&] {
            last = now;
            now = Picture();
            return !now.isNull() && now == last;
        }, 5000);
        QDir().mkpath(dir);
        now.save(dir + QLatin1Char('/') + name);
    }

    TestHttpServer files;
    QTemporaryDir saved;
    QString folder;
    QList<Link> links;
    QProcess* browser = nullptr;
    WindowPixels pixels;
    QRect frame;
};

// A link clicked on a page opens the dialog with the link's name; started, the file arrives
// whole in the folder shown and the finished notice comes. The same address again gets the
// message box, and nothing is fetched.
TEST_F(DownloadsProcessTest, LinkIsConfirmedArrivesWholeAndCannotBeAddedTwice)
{
    const qint64 size = 3 * 1024 * 1024 + 517;
    const QString link = QStringLiteral("/gate/%1/季度报告.zip").arg(size);
    const QString path = QString::fromLatin1(QUrl::toPercentEncoding(link, "/")); // as the server sees it
    Open({ { link, QColor(0x1f, 0x6f, 0xb2) } });

    ASSERT_TRUE(OpenDialog(0));
    Shot("new-download-dialog.png");
    const int engineAsked = files.RequestCount(path);
    ASSERT_TRUE(StartInDialog());
    // The worker holds the transfer at half the file until the server lets the rest go.
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > engineAsked && files.OpenConnections(path) == 1; }, 30000))
        << engineAsked << " " << files.RequestCount(path) << " open " << files.OpenConnections(path) << " workers "
        << Workers() << " " << Picture().save(QDir::temp().filePath("downloads-started.png"));
    EXPECT_EQ(Workers(), 1);
    // The item shows its progress: its fill reaches about half of the row.
    const QColor fill(207, 227, 207);
    ASSERT_TRUE(WaitUntil([&] {
        const QImage p = Picture();
        const QList<int> tops = ItemTops(p);
        const int x0 = frame.width() - kPanelWidth;
        return !tops.isEmpty() && Near(p.pixel(x0 + 100, tops[0] + 3), fill, 12)
            && !Near(p.pixel(x0 + 160, tops[0] + 3), fill, 12);
    }, 30000)) << Picture().save(QDir::temp().filePath("downloads-progress.png"));
    Shot("panel-downloading.png");
    EXPECT_TRUE(Saved().filter("季度报告").isEmpty()) << Saved().join(' ').toStdString();

    files.ReleaseGates();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "季度报告.zip", size); }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(Saved(), QStringList { "季度报告.zip" });
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    // The finished notice: a bar across the page below the toolbar, lighter than the page.
    const QColor page = links[0].colour;
    ASSERT_TRUE(WaitUntil([&] {
        const QImage p = Picture();
        return ShareIn(p, QRect(400, 96, 300, 8), page, 4) < 0.05 && ShareIn(p, QRect(400, 200, 300, 8), page, 4) > 0.95;
    }, 20000)) << Picture().save(QDir::temp().filePath("downloads-notice.png"));
    Shot("finished-notice.png");

    // The same address again: the dialog, then the message box in place of a download.
    const int asked = files.RequestCount(path);
    ASSERT_TRUE(OpenDialog(0));
    const int askedByEngine = files.RequestCount(path) - asked;
    ClickAt(Screen(DialogFace().topLeft() + QPoint(308, 178)));
    ASSERT_TRUE(WaitUntil([&] { return !DialogShown(Picture()); }, 15000));
    ASSERT_TRUE(WaitUntil([&] {
        // The message box: a white card in the middle over the veil; no panel at the right.
        const QImage p = Picture();
        return ShareIn(p, DialogFace().adjusted(10, 50, -200, -80), Qt::white, 4) > 0.8 && !PanelShown(p);
    }, 15000));
    Shot("duplicate-message.png");
    // Nothing went to the manager: no worker, no request beyond the page's own.
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0 && files.RequestCount(path) == asked + askedByEngine; }, 3000));
    EXPECT_EQ(Workers(), 0);
    EXPECT_EQ(files.RequestCount(path), asked + askedByEngine);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Two downloads at once; one paused from its button and continued from the item menu, the other
// cancelled from its delete button; a middle item deleted through the menu while the others run,
// and a new download starting after it. The items below a deleted one keep their own downloads.
TEST_F(DownloadsProcessTest, ItemsPauseContinueCancelAndDeleteWhileOthersRun)
{
    const qint64 size = 2 * 1024 * 1024 + 99;
    const QList<Link> list {
        { QStringLiteral("/gate/%1/a.bin").arg(size), QColor(0xc0, 0x39, 0x2b) },
        { QStringLiteral("/gate/%1/b.bin").arg(size), QColor(0x8e, 0x44, 0xad) },
        { QStringLiteral("/gate/%1/c.bin").arg(size), QColor(0x16, 0xa0, 0x85) },
        { QStringLiteral("/gate/%1/d.bin").arg(size), QColor(0xd3, 0x54, 0x00) },
        { QStringLiteral("/half/%1/e.bin").arg(size), QColor(0x2c, 0x3e, 0x50) },
    };
    Open(list);
    const auto running = [&](int i) { return files.OpenConnections(list[i].path) == 1; };
    const auto stopped = [&](int i) { return files.OpenConnections(list[i].path) == 0; };

    // Two at once.
    for (int i : { 0, 1 }) {
        ASSERT_TRUE(OpenDialog(i)) << i;
        ASSERT_TRUE(StartInDialog()) << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return running(0) && running(1); }, 30000));
    EXPECT_EQ(Workers(), 2);
    ASSERT_TRUE(WaitUntil([&] { return Items() == 2; }, 10000));

    // Pause the first: its worker lets the connection go, the second runs on.
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return stopped(0); }, 20000));
    EXPECT_TRUE(running(1));
    Shot("panel-paused.png");
    // Continue it from the item menu ("开始/继续下载(&S)"): the file is asked for again.
    const int before = files.RequestCount(list[0].path);
    QList<QRect> known = pixels.Places(browser->processId());
    ClickAt(ItemPoint(0, Spot::Middle), 3);
    ASSERT_FALSE(WaitNewWindow(pixels, browser->processId(), known).isEmpty()); // the menu takes the keys
    Key(XK_s);
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(list[0].path) > before && running(0); }, 20000));

    // Cancel the second from its delete button: its worker ends, nothing of it stays.
    ASSERT_TRUE(FocusItem(1));
    ClickAt(ItemPoint(1, Spot::Delete));
    ASSERT_TRUE(WaitUntil([&] { return stopped(1) && Workers() == 1; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));

    // Three running; the middle one deleted through its menu ("删除下载(&D)").
    for (int i : { 2, 3 }) {
        ASSERT_TRUE(OpenDialog(i)) << i;
        ASSERT_TRUE(StartInDialog()) << i;
    }
    ASSERT_TRUE(WaitUntil([&] { return running(0) && running(2) && running(3) && Workers() == 3; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 3; }, 10000));
    ASSERT_TRUE(FocusItem(1));
    known = pixels.Places(browser->processId());
    ClickAt(ItemPoint(1, Spot::Middle), 3);
    ASSERT_FALSE(WaitNewWindow(pixels, browser->processId(), known).isEmpty());
    Key(XK_d);
    ASSERT_TRUE(WaitUntil([&] { return stopped(2) && Workers() == 2; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 2; }, 10000));
    EXPECT_TRUE(running(0));
    EXPECT_TRUE(running(3));
    // The item that moved up is d's: its pause button now stops d, not a.
    ASSERT_TRUE(FocusItem(1));
    ClickAt(ItemPoint(1, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return stopped(3); }, 20000));
    EXPECT_TRUE(running(0));

    // A new download after the delete starts (its ID is one the manager has not seen); this one
    // breaks off half way and shows failed.
    ASSERT_TRUE(OpenDialog(4));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(list[4].path) >= 2; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 3; }, 10000));

    files.ReleaseGates();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "a.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
    // Only a is whole: b was cancelled, c deleted, d paused, e broke off.
    EXPECT_TRUE(WaitUntil([&] { return Saved() == QStringList { "a.bin" }; }, 20000)) << Saved().join(' ').toStdString();
    // a's success brings the finished notice, and the notice takes the layer's place of the open
    // panel (the layer holds one card at a time): the panel closes.
    ASSERT_TRUE(WaitUntil([&] { return !PanelShown(Picture()); }, 20000))
        << Picture().save(QDir::temp().filePath("downloads-no-notice.png"));
    // Opened again, a's item shows it finished: its fill runs across the whole row.
    SendAppCommand("veltrana.open.downloadbox");
    EXPECT_TRUE(WaitUntil([&] {
        const QImage p = Picture();
        const QList<int> tops = ItemTops(p);
        return PanelShown(p) && !tops.isEmpty() && Near(p.pixel(frame.width() - 40, tops[0] + 3), QColor(207, 227, 207), 14);
    }, 20000)) << Picture().save(QDir::temp().filePath("downloads-finished.png"));
    Shot("panel-finished-paused-failed.png");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A file the folder already has is never replaced by a download. The second file of the same name
// (its address's query is no part of the name) is proposed and saved under the first free name;
// a file that appears under the proposed name before the worker starts keeps its bytes as well,
// and the download takes the next free name.
TEST_F(DownloadsProcessTest, ADownloadNeverReplacesAFileOfTheSameName)
{
    const qint64 size = 3 * 1024 * 1024 + 7;
    const QByteArray small = "a different file of 29 bytes\n";
    ASSERT_EQ(small.size(), 29);
    files.Serve("big.bin", small);
    Open({ { QStringLiteral("/file/%1/big.bin").arg(size), QColor(0x27, 0xae, 0x60) },
        { QStringLiteral("/served/big.bin?run=2"), QColor(0x8e, 0x44, 0xad) },
        { QStringLiteral("/served/big.bin?run=3"), QColor(0xc0, 0x39, 0x2b) } });

    // Each finished notice is waited for: it takes the layer, so a dialog opened before it came
    // would be closed by it.
    const auto notice = [&] {
        const QColor page = links[1].colour; // the middle column, below the bar's place
        return WaitUntil([&] {
            const QImage p = Picture();
            return ShareIn(p, QRect(400, 96, 300, 8), page, 4) < 0.05 && ShareIn(p, QRect(400, 200, 300, 8), page, 4) > 0.95;
        }, 20000);
    };
    ASSERT_TRUE(OpenDialog(0));
    ClickStart(); // small files: the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "big.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
    ASSERT_TRUE(notice());

    // The second file: proposed as big(1).bin, saved there; the first keeps every byte.
    ASSERT_TRUE(OpenDialog(1));
    Shot("new-download-free-name.png");
    ClickStart(); // small files: the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "big(1).bin") == small; }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "big.bin", size));
    ASSERT_TRUE(notice());

    // The third: the dialog proposes big(2).bin, and a file of that name appears before the start.
    ASSERT_TRUE(OpenDialog(2));
    ASSERT_TRUE(WriteFile(folder + "big(2).bin", "mine"));
    ClickStart(); // small files: the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "big(3).bin") == small; }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(ReadFile(folder + "big(2).bin"), QByteArray("mine"));
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "big.bin", size));
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "big(1).bin", "big(2).bin", "big(3).bin", "big.bin" }));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Start is clicked, and while the dialog fades out the page offers the next download, whose dialog
// takes the layer: the confirmed download starts all the same and its file arrives.
TEST_F(DownloadsProcessTest, ADownloadConfirmedJustBeforeTheNextLinkStillStarts)
{
    const qint64 size = 1024 * 1024 + 3;
    const QString first = QStringLiteral("/gate/%1/first.bin").arg(size);
    // The page asks for "/next" again and again; once the test serves it, the page follows a
    // download link of its own (a listed type: the browser takes it before any request).
    const QByteArray next = files.Url("/file/1000/next.zip").toUtf8();
    const QByteArray script = "const poll = () => fetch('/next').then(r => r.ok ? (location.href = '" + next
        + "') : setTimeout(poll, 20)).catch(() => setTimeout(poll, 20)); poll();";
    Open({ { first, QColor(0x16, 0xa0, 0x85) } }, script);

    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(first);
    ClickStart();
    server.AddPage("/next", "go", "text/plain");
    // The next link's dialog stands, and the worker fetches the first file (held at half until
    // the test lets it go, so that its finished notice does not take the layer too early).
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(first) > engineAsked && Workers() == 1; }, 30000))
        << files.RequestCount(first) << " " << engineAsked << " workers " << Workers();
    Shot("next-dialog-after-start.png");
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "first.bin", size); }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A download leaves the page on view as it was: once a link's download is offered, the address bar
// shows the page's address again and the tab its title; the same when the download's address was
// typed into the bar.
TEST_F(DownloadsProcessTest, TheBarAndTheTabKeepThePageWhenALinkOrATypedAddressIsADownload)
{
    // The extension "test": the answers to its commands come here through the manager.
    platform::dde::DdeServer app("test", "veltranaapp");
    ASSERT_TRUE(app.Listen());
    QStringList answers;
    QObject::connect(&app, &platform::dde::DdeServer::Execute, &app, [&](const QString& text) { answers << text; });
    const auto addressIs = [&](const QString& expected) {
        QString last;
        const bool same = WaitUntil([&] {
            answers.clear();
            SendAppCommand("veltrana.re.url");
            // Asked again only once answered (or after an answer has had its time).
            WaitUntil([&] { return !answers.isEmpty(); }, 10000);
            last = answers.value(0);
            return last == "url=" + expected;
        }, 40000);
        EXPECT_TRUE(same) << last.toStdString() << " in place of " << expected.toStdString();
    };
    const auto titlesAre = [&](const QString& expected) {
        const QString last = platform::FromAnsi(
            TabTitlesOnce([&](const QByteArray& titles) { return platform::FromAnsi(titles) == expected; }, 40000));
        EXPECT_EQ(last, expected);
    };

    Open({ { QStringLiteral("/file/1000/link.bin"), QColor(0x2c, 0x3e, 0x50) } });
    const QString page = server.Url("/links"); // as the bar shows a page that has come
    addressIs(page);
    titlesAre(QStringLiteral("<name>下载</name>\r\n"));

    // A link whose answer is a file.
    ASSERT_TRUE(OpenDialog(0));
    addressIs(page);
    titlesAre(QStringLiteral("<name>下载</name>\r\n"));
    ClickAt(Screen(DialogFace().topLeft() + QPoint(178, 178))); // cancel
    ASSERT_TRUE(WaitUntil([&] { return !DialogShown(Picture()); }, 15000));

    // A download address typed into the bar.
    const QPoint bar = Screen(QPoint(420, 49));
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, files.Url("/file/1000/typed.zip").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    Shot("typed-download-keeps-the-page.png");
    addressIs(page);
    titlesAre(QStringLiteral("<name>下载</name>\r\n"));
}

// An address without a file name whose answer names the file: the dialog says the server names
// it, the file arrives under the server's name (never a hidden one) and the row shows that name.
TEST_F(DownloadsProcessTest, AFileNamedByTheServerArrivesUnderThatNameAndNeverHidden)
{
    QByteArray body(2 * 1024 * 1024 + 11, Qt::Uninitialized);
    TestHttpServer::FillPattern(body.data(), 0, body.size());
    const auto answer = [&](const QByteArray& name) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n"
            + body;
    };
    files.ServeRaw("get", answer("report.pdf"));
    files.ServeRaw("conf", answer(".bashrc"));
    Open({ { QStringLiteral("/raw/get?id=3"), QColor(0x1f, 0x6f, 0xb2) },
        { QStringLiteral("/raw/conf?id=4"), QColor(0x8e, 0x44, 0xad) } });

    ASSERT_TRUE(OpenDialog(0));
    Shot("server-named-dialog.png");
    ClickStart(); // the finished notice may come before the panel
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "report.pdf") == body; }, 60000))
        << Saved().join(' ').toStdString();
    // Finished: the row runs full across the panel under the server's name.
    ASSERT_TRUE(WaitUntil([&] {
        if (!ShowPanel())
            return false;
        const QImage p = Picture();
        const QList<int> tops = ItemTops(p);
        return !tops.isEmpty() && Near(p.pixel(frame.width() - 40, tops[0] + 3), QColor(207, 227, 207), 14);
    }, 30000)) << Picture().save(QDir::temp().filePath("downloads-server-named.png"));
    Shot("server-named-finished.png");

    ASSERT_TRUE(OpenDialog(1));
    ClickStart();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder + "bashrc") == body; }, 60000)) << Saved().join(' ').toStdString();
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "bashrc", "report.pdf" }));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// An address typed without its scheme is completed as the address bar completes it, and fetched.
TEST_F(DownloadsProcessTest, ATypedAddressWithoutSchemeIsCompletedAndFetched)
{
    Open({ { QStringLiteral("/file/1000/unused.bin"), QColor(0x2c, 0x3e, 0x50) } });
    const QString typed = QStringLiteral("127.0.0.1:%1/file/70000/data.zip").arg(files.Port());
    const QPoint bar = Screen(QPoint(420, 49));
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, typed.toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    Shot("typed-without-scheme-dialog.png");
    ClickStart();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "data.zip", 70000); }, 30000))
        << "requests " << files.RequestCount("/file/70000/data.zip") << " " << Saved().join(' ').toStdString();
    EXPECT_EQ(files.RequestCount("/file/70000/data.zip"), 1);
}

// A download that cannot even connect ends as a failed row that says so, not as a silent one; its
// start button tries again and fails again the same way.
TEST_F(DownloadsProcessTest, ADownloadThatCannotStartEndsAsAFailedRowThatSaysSo)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    Open({ { QStringLiteral("http://127.0.0.1:%1/nothing/here.zip").arg(port), QColor(0xc0, 0x39, 0x2b) } });
    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitFailedRows(1)) << Picture().save(QDir::temp().filePath("downloads-not-failed.png"));
    Shot("failed-row.png");
    // Tried again from its button: running (the red word goes), then failed again.
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitFailedRows(1));
    EXPECT_TRUE(Saved().isEmpty()) << Saved().join(' ').toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A chunked body whose chunk size cannot be read fails over https and behind a redirect as it does
// over http, and leaves no file; sizes written with many leading zeros are read on every road.
TEST_F(DownloadsProcessTest, ABrokenChunkedBodyFailsOnEveryRoadAndLongChunkSizesArrive)
{
    TestHttpServer secure;
    ASSERT_TRUE(secure.StartTls(testtls::ServerConfiguration()));
    // The workers trust the test's authority as OpenSSL's programs would.
    qputenv("VELTRANA_TRUST_CA_FILE", QFile::encodeName(testtls::CertificateFile()));
    const QByteArray broken = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n";
    const QByteArray longSizes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000000000000000000005\r\nhello"
                                 "\r\n00000000000000000000000006\r\n world\r\n000000000000000000000\r\n\r\n";
    secure.ServeRaw("broken.zip", broken);
    secure.ServeRaw("long.zip", longSizes);
    files.ServeRaw("moved.zip", broken);
    files.ServeRaw("plain.zip", broken);
    files.ServeRaw("longplain.zip", longSizes);
    Open({ { secure.Url("/raw/broken.zip"), QColor(0xc0, 0x39, 0x2b) },
        { secure.Url("/raw/long.zip"), QColor(0x16, 0xa0, 0x85) },
        { QStringLiteral("/redirect/raw/moved.zip"), QColor(0x8e, 0x44, 0xad) },
        { QStringLiteral("/raw/plain.zip"), QColor(0xd3, 0x54, 0x00) },
        { QStringLiteral("/redirect/raw/longplain.zip"), QColor(0x2c, 0x3e, 0x50) } });
    qunsetenv("VELTRANA_TRUST_CA_FILE");

    // Each download is started until its worker asks for it: a finished notice of an earlier one
    // takes the layer and may close a dialog before its start was clicked.
    const QList<std::function<int()>> asked {
        [&] { return secure.RequestCount("/raw/broken.zip"); }, [&] { return secure.RequestCount("/raw/long.zip"); },
        [&] { return files.RequestCount("/raw/moved.zip"); }, [&] { return files.RequestCount("/raw/plain.zip"); },
        [&] { return files.RequestCount("/raw/longplain.zip"); } };
    for (int i = 0; i < links.size(); ++i) {
        ASSERT_TRUE(WaitUntil([&] {
            if (asked[i]() > 0)
                return true;
            if (!OpenDialog(i))
                return false;
            // Once the dialog has gone (started, or closed by a notice), its worker has the
            // time to ask before the link is tried again.
            ClickStart();
            WaitUntil([&] { return !DialogShown(Picture()); }, 20000);
            return WaitUntil([&] { return asked[i]() > 0; }, 30000);
        }, 180000)) << i;
    }
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "long.zip") == "hello world"; }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "longplain.zip") == "hello world"; }, 30000))
        << Saved().join(' ').toStdString();
    ASSERT_TRUE(WaitFailedRows(3)) << Picture().save(QDir::temp().filePath("downloads-chunked.png"));
    Shot("broken-chunked-rows.png");
    EXPECT_EQ(secure.RequestCount("/raw/broken.zip"), 1);
    EXPECT_EQ(files.RequestCount("/raw/moved.zip"), 1);
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "long.zip", "longplain.zip" }));
}

// The picker of a page's file input opens in the home folder, and the new-download dialog's 浏览
// in the folder the dialog shows: a name typed into each is found there.
TEST_F(DownloadsProcessTest, PickersOpenInTheHomeFolderAndInTheDownloadFolder)
{
    // A file only the home folder has (the browser works in another folder).
    const QString probe = QStringLiteral("veltrana-upload-probe-%1.txt").arg(QCoreApplication::applicationPid());
    const QString probePath = QDir::home().filePath(probe);
    ASSERT_TRUE(WriteFile(probePath, "from home"));
    struct Removal {
        QString path;
        ~Removal() { QFile::remove(path); }
    } removal { probePath };
    ASSERT_TRUE(QDir(folder).mkdir("sub"));

    const QByteArray script = "const f = document.getElementById('f');"
                              "f.onchange = () => f.files[0].text().then(t => fetch('/chosen?' + encodeURIComponent("
                              "f.files[0].name + '=' + t)));";
    server.AddPage("/upload",
        "<!DOCTYPE html><html><body style='margin:0'><input id='f' type='file' style='display:block;width:100vw;"
        "height:100vh;background:#16a085'><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
        " fetch('/painted?upload')));" + script + "</script></body></html>");
    Open({ { QStringLiteral("/file/4000/into-sub.bin"), QColor(0x27, 0xae, 0x60) } });

    // A picker: a window of its own with a title other than the browser's windows carry.
    const qint64 pid = browser->processId();
    const auto picker = [&] {
        for (const WindowPixels::Shown& w : pixels.Windows(pid))
            if (w.title != QStringLiteral("星澜浏览器") && w.place.width() > 200 && w.place.height() > 150)
                return w.place;
        return QRect();
    };
    const QPoint bar = Screen(QPoint(420, 49));
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, server.Url("/upload").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 2; }, 30000));
    ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() / 2, frame.height() / 2))));
    ASSERT_TRUE(WaitUntil([&] { return !picker().isEmpty(); }, 30000));
    const QRect dialog = picker();
    WaitStill(pixels, pid, dialog.size()); // drawn whole: it takes the keys
    ASSERT_TRUE(TypeAt(dialog.center(), probe.toLatin1()));
    const QString chosen = "/chosen?" + QString::fromLatin1(QUrl::toPercentEncoding(probe + "=from home"));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains(chosen); }, 20000))
        << server.Requested().join(' ').toStdString() << " picker " << dialog.x() << "," << dialog.y() << " "
        << dialog.width() << "x" << dialog.height() << " titles " << pixels.Titles(pid).join('|').toStdString();

    // The new-download dialog's 浏览: the folder picker starts in the folder shown.
    ASSERT_TRUE(OpenAddressBox(bar));
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, server.Url("/links").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") >= 3; }, 30000));
    ASSERT_TRUE(OpenDialog(0));
    ClickAt(Screen(DialogFace().topLeft() + QPoint(344, 91)));
    ASSERT_TRUE(WaitUntil([&] { return !picker().isEmpty(); }, 20000));
    WaitStill(pixels, pid, picker().size());
    ASSERT_TRUE(TypeAt(picker().center(), "sub"));
    ASSERT_TRUE(WaitUntil([&] { return picker().isEmpty(); }, 20000));
    // (The first click after the picker closed may only bring the window back to the front: it
    // is given again once it has had the time to start the dialog's fade.)
    ASSERT_TRUE(WaitUntil([&] {
        if (!DialogShown(Picture()))
            return true;
        ClickStart();
        return WaitUntil([&] { return !DialogShown(Picture()); }, 10000);
    }, 40000));
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "sub/into-sub.bin", 4000); }, 30000))
        << QDir(folder + "sub").entryList(QDir::Files).join(' ').toStdString();
}

// An app may send the open command again and again. Sent back to back while the panel fades in,
// each command accepted before the next goes, it leaves the opening alone: the panel's face
// comes and stays in every picture taken between the commands.
TEST_F(DownloadsProcessTest, TheDownloadPanelAskedForAgainAndAgainShowsItsFaceAndKeepsIt)
{
    Open({ { QStringLiteral("/file/1000/unused.bin"), QColor(0x2c, 0x3e, 0x50) } });
    int sent = 0;
    int withFace = 0;
    int lostAfterwards = 0;
    const bool kept = WaitUntil([&] {
        EXPECT_EQ(SendAppCommand("veltrana.open.downloadbox"), 0);
        ++sent;
        const bool face = PanelShown(Picture());
        lostAfterwards += withFace > 0 && !face ? 1 : 0;
        withFace += face ? 1 : 0;
        return withFace >= 20;
        // Each round is a message and a picture, which a crowded machine may take seconds over:
        // the check is the twenty faces, not how soon they come.
    }, 150000);
    EXPECT_TRUE(kept) << sent << " commands sent, the face seen in " << withFace << " pictures";
    EXPECT_EQ(lostAfterwards, 0) << "the face went again in " << lostAfterwards << " of " << sent << " pictures";
    Shot("panel-asked-again.png");
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A bind mount of `source` at the folder `at` while the object lives. It goes (lazily, should a
// process still be in it) before `at` is removed; were it to stay, `at` is left in place, so that
// its removal never reaches into `source`.
class BindMount
{
public:
    BindMount(const QString& source, QTemporaryDir& at)
        : m_at(at)
    {
        m_mounted = ::mount(QFile::encodeName(source).constData(), QFile::encodeName(at.path()).constData(), nullptr,
                        MS_BIND, nullptr) == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~BindMount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_at.path()).constData(), MNT_DETACH) != 0)
            m_at.setAutoRemove(false);
    }
    bool Mounted() const { return m_mounted; }
    QString Error() const { return m_error; }

private:
    QTemporaryDir& m_at;
    bool m_mounted = false;
    QString m_error;
};

// Files whose names start with one of `names`, anywhere in `folder` or below it.
QStringList FilesNamed(const QString& folder, const QStringList& names)
{
    QStringList found;
    const auto filter = QDir::Files | QDir::Hidden | QDir::System;
    for (QDirIterator it(folder, filter, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        if (std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return name.startsWith(n); }))
            found << path;
    }
    return found;
}

// The folder the dialog proposes is the program folder's imageformats/ (Qt would load any file
// there as a plugin at the next start, whatever its name), and then the program folder is chosen
// by each of `roads`. Each time "开始下载" leaves the dialog standing with a red note in the folder's
// place and starts nothing, clicked again too. Once a folder of the user's is chosen the download
// starts and its file arrives there; nothing is written into the program folder.
void DownloadsProcessTest::RefusesTheProgramFolderByEachRoad(const QStringList& roads)
{
    const QString app = program.path() + QLatin1Char('/');
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<DownloadPath>=" + QFile::encodeName(app + "imageformats/") + "\r\n"));
    const QString path = QStringLiteral("/file/4000/pic.png");
    Open({ { path, QColor(0x1f, 0x6f, 0xb2) } });

    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(path);
    ASSERT_TRUE(StartRefused()) << Picture().save(QDir::temp().filePath("downloads-not-refused.png"));
    Shot("program-folder-refused.png");
    // Asked again, it stays as it is.
    ClickStart();
    SettlePicture([&] { return Picture(); }, 0);
    EXPECT_TRUE(ProgramFolderNoteShown(Picture()));
    for (const QString& road : roads) {
        SCOPED_TRACE(road.toStdString());
        ASSERT_TRUE(ChooseFolder(road)) << Picture().save(QDir::temp().filePath("downloads-no-folder.png"));
        ASSERT_TRUE(StartRefused()) << Picture().save(QDir::temp().filePath("downloads-not-refused.png"));
    }
    EXPECT_EQ(Workers(), 0);

    // A folder of the user's: the download starts and arrives there.
    ASSERT_TRUE(ChooseFolder(saved.path()));
    Shot("program-folder-another-chosen.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "pic.png", 4000); }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    // Asked for by one worker, once.
    EXPECT_EQ(files.RequestCount(path), engineAsked + 1);
    const QStringList planted = FilesNamed(program.path(), { "pic.png" });
    EXPECT_TRUE(planted.isEmpty()) << planted.join(' ').toStdString();
    EXPECT_EQ(Saved(), QStringList { "pic.png" });
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// By a link to the program folder, and by the folder itself.
TEST_F(DownloadsProcessTest, TheProgramFolderIsRefusedByAnyRoadUntilAnotherFolderIsChosen)
{
    ASSERT_TRUE(QDir().mkpath(program.path() + QStringLiteral("/imageformats")));
    QTemporaryDir roads;
    ASSERT_TRUE(roads.isValid());
    ASSERT_TRUE(QFile::link(program.path(), roads.filePath("veltrana")));
    RefusesTheProgramFolderByEachRoad({ roads.filePath("veltrana"), program.path() });
}

// By bind mounts of its platforms/, of an app's folder and of the whole folder, which only root
// can make.
TEST_F(DownloadsProcessTest, TheProgramFolderIsRefusedThroughBindMountsUntilAnotherFolderIsChosen)
{
    const QString app = program.path() + QLatin1Char('/');
    for (const char* sub : { "imageformats", "platforms", "Apps/x" })
        ASSERT_TRUE(QDir().mkpath(app + sub));
    QTemporaryDir platformsAt;
    QTemporaryDir appAt;
    QTemporaryDir wholeAt;
    ASSERT_TRUE(platformsAt.isValid() && appAt.isValid() && wholeAt.isValid());
    const BindMount platforms(app + "platforms", platformsAt);
    const BindMount apps(app + "Apps/x", appAt);
    const BindMount whole(program.path(), wholeAt);
    for (const BindMount* mount : { &platforms, &apps, &whole }) {
        if (!mount->Mounted())
            GTEST_SKIP() << "no bind mount here: " << mount->Error().toStdString();
    }
    RefusesTheProgramFolderByEachRoad({ platformsAt.path(), appAt.path(), wholeAt.path() });
}

// A download is started into a folder of the user's, and while it runs that folder is swapped for
// a link to the program folder's imageformats/. As the file is put in place the worker finds where
// the folder leads: the row ends as failed, and no file of it is in the program folder or in the
// folder that was moved away.
TEST_F(DownloadsProcessTest, ADownloadWhoseFolderTurnsIntoTheProgramFolderEndsFailedWithNoFile)
{
    const QString app = program.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(app + "imageformats"));
    const QString own = saved.filePath("own");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_TRUE(
        WriteFile(program.filePath("User/Vt4Setting.dat"), "<DownloadPath>=" + QFile::encodeName(own + "/") + "\r\n"));
    const qint64 size = 1024 * 1024 + 5;
    const QString path = QStringLiteral("/gate/%1/late.png").arg(size);
    Open({ { path, QColor(0x27, 0xae, 0x60) } });
    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(path);
    ASSERT_TRUE(StartInDialog());
    // The worker holds the file at half until the server lets the rest go.
    ASSERT_TRUE(WaitUntil(
        [&] { return files.RequestCount(path) > engineAsked && files.OpenConnections(path) == 1; }, 30000));

    ASSERT_TRUE(QDir().rename(own, own + ".old"));
    ASSERT_TRUE(QFile::link(app + "imageformats", own));
    files.ReleaseGates();
    ASSERT_TRUE(WaitFailedRows(1)) << Picture().save(QDir::temp().filePath("downloads-swap-not-failed.png"));
    Shot("folder-turned-program-folder-failed.png");
    EXPECT_TRUE(FilesNamed(program.path(), { "late.png" }).isEmpty())
        << FilesNamed(program.path(), { "late.png" }).join(' ').toStdString();
    EXPECT_TRUE(QDir(own + ".old").entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_TRUE(QFile::remove(own));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A picture of the page saved with "下载图片..." into the program folder's imageformats/ (the
// folder the dialog proposes): refused with the note, no file written; saved into another folder
// once it is chosen.
TEST_F(DownloadsProcessTest, APagePictureIsNeverSavedIntoTheProgramFolder)
{
    const QString app = program.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(app + "imageformats"));
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<DownloadPath>=" + QFile::encodeName(app + "imageformats/") + "\r\n"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(0xfb, 0x8c, 0x00));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    server.AddPage("/pic.png", png, "image/png");
    server.AddPage("/picture",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>picture</title></head><body style='margin:0;background:#fff'>"
        "<img id='p' src='/pic.png' style='position:absolute;left:100px;top:100px;width:300px;height:200px'>"
        "<script>const p=document.getElementById('p');const painted=()=>requestAnimationFrame(()=>"
        "requestAnimationFrame(()=>fetch('/painted?picture')));if(p.complete)painted();else p.onload=painted;</script>"
        "</body></html>");
    frame = StartSettled("/picture", "picture", pixels, &browser);
    ASSERT_FALSE(frame.isEmpty());
    const QRect shown = AreaOf(Picture(), QColor(0xfb, 0x8c, 0x00));
    ASSERT_GT(shown.width(), 100);

    // Its menu's second row, "下载图片...", once the menu stands.
    const QList<QRect> known = pixels.Places(browser->processId());
    ASSERT_TRUE(ClickAt(Screen(shown.center()), 3));
    ASSERT_FALSE(WaitNewWindow(pixels, browser->processId(), known).isEmpty());
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Down));
    ASSERT_TRUE(Key(XK_Return));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    ASSERT_TRUE(StartRefused()) << Picture().save(QDir::temp().filePath("downloads-picture-not-refused.png"));
    Shot("picture-program-folder-refused.png");
    EXPECT_TRUE(FilesNamed(program.path(), { QStringLiteral("未命名") }).isEmpty())
        << FilesNamed(program.path(), { QStringLiteral("未命名") }).join(' ').toStdString();

    ASSERT_TRUE(ChooseFolder(saved.path()));
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return Saved().size() == 1; }, 20000));
    EXPECT_TRUE(Saved().first().startsWith(QStringLiteral("未命名"))) << Saved().join(' ').toStdString();
    const QImage written(folder + Saved().first());
    ASSERT_FALSE(written.isNull());
    EXPECT_TRUE(Near(written.pixel(written.width() / 2, written.height() / 2), QColor(0xfb, 0x8c, 0x00), 6));
    EXPECT_TRUE(FilesNamed(program.path(), { QStringLiteral("未命名") }).isEmpty());
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Names as they are meant: a '%' of the server's name that starts no escape stays as written,
// with the extension after it; dots and blanks at the end of the address's name go.
TEST_F(DownloadsProcessTest, NamesKeepBadEscapesAndLoseTrailingDots)
{
    const QByteArray body = "a file whose name has a stray percent sign\n";
    files.ServeRaw("bad", "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nContent-Disposition: attachment; filename*=UTF-8''bad%zz%.bin\r\n\r\n"
            + body);
    // Held at half until both have started, so that no finished notice takes the layer meanwhile.
    const QString dotted = QStringLiteral("/gate/70000/name.bin.");
    Open({ { dotted, QColor(0x16, 0xa0, 0x85) }, { QStringLiteral("/raw/bad?id=2"), QColor(0x8e, 0x44, 0xad) } });

    ASSERT_TRUE(OpenDialog(0));
    const int engineAsked = files.RequestCount(dotted);
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(dotted) > engineAsked; }, 30000));
    ASSERT_TRUE(OpenDialog(1));
    ASSERT_TRUE(StartFromDialog());
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "bad%zz%.bin") == body; }, 30000)) << Saved().join(' ').toStdString();
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "name.bin", 70000); }, 30000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));
    QStringList all = Saved();
    all.sort();
    EXPECT_EQ(all, (QStringList { "bad%zz%.bin", "name.bin" }));
}


// An app asks the browser to open a file's address: the download dialog comes over the page on
// view, the file arrives, and no tab is added for it (no empty 新标签页 stays behind).
TEST_F(DownloadsProcessTest, AFileAnAppOpensIsDownloadedWithoutATab)
{
    Open({ { QStringLiteral("/file/1000/unused.bin"), QColor(0x2c, 0x3e, 0x50) } });
    const QImage before = Picture();
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + files.Url("/file/4000/by-app.zip")), 0);
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 30000));
    ClickStart();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "by-app.zip", 4000); }, 30000))
        << Saved().join(' ').toStdString();
    Shot("app-download-tabs.png");

    const QString titles = program.filePath("Temp/pagetitle.tmp");
    QFile::remove(titles);
    ASSERT_EQ(SendAppCommand("veltrana.re.allpagetitle"), 0);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(titles); }, 15000));
    EXPECT_EQ(platform::ReadAnsiFile(titles), QStringLiteral("<name>下载</name>\r\n"));
    // The tab strip (above the address bar) looks as it did before.
    const QImage after = Picture();
    const QRect strip(0, 0, frame.width(), 32);
    EXPECT_EQ(before.copy(strip), after.copy(strip));
}


// A server of files behind a log-in: it answers a file only to a request that carries the
// session's cookie, a browser's user agent and its languages, and keeps every request's head.
class SessionFileServer : public QObject
{
public:
    bool Start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray& head = m_pending[socket];
                    head += socket->readAll();
                    if (!head.contains("\r\n\r\n"))
                        return;
                    m_heads << head;
                    const bool allowed = head.contains("\r\nCookie: session=s3cret") && head.contains("\r\nAccept-Language: ")
                        && head.contains("\r\nUser-Agent: Mozilla/5.0 (");
                    socket->write(allowed ? "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                      + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body
                                          : QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
                    socket->disconnectFromHost();
                    m_pending.remove(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }
    const QList<QByteArray>& Heads() const { return m_heads; }
    QByteArray m_body = "a file only a logged-in visitor may have\n";

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_heads;
};

// A file behind a log-in: the page has the session's cookie, and the download worker asks for the
// file as the page would, with that cookie, the engine's user agent, its languages and the
// page's origin as Referer. The file arrives, asked for by the worker once.
TEST_F(DownloadsProcessTest, ADownloadCarriesThePagesSession)
{
    SessionFileServer session;
    ASSERT_TRUE(session.Start());
    Open({ { session.Url("/private/report.zip"), QColor(0x16, 0xa0, 0x85) } },
        "document.cookie = 'session=s3cret; path=/';");
    ASSERT_TRUE(OpenDialog(0));
    ClickStart();
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder + "report.zip") == session.m_body; }, 30000))
        << Saved().join(' ').toStdString() << "\n" << session.Heads().join("----\n").toStdString();
    ASSERT_EQ(session.Heads().size(), 1) << session.Heads().join("----\n").toStdString();
    const QByteArray head = session.Heads().first();
    // The file's server is another origin (another port): the Referer is the page's origin alone,
    // as the engine itself would send it.
    EXPECT_TRUE(head.contains("\r\nReferer: " + server.Url("/").toUtf8() + "\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("QtWebEngine/")) << head.toStdString();
    // The hand-over file is gone from the runtime folder.
    EXPECT_TRUE(QDir(runtime.path()).entryList({ "downloadhead-*" }, QDir::Files | QDir::Hidden).isEmpty());
}

// A paused download whose worker has ended (a crash, a manager that ended) goes on with ▶: a
// new worker fetches the file again from its first byte into the row's folder, with the page's
// session.
TEST_F(DownloadsProcessTest, APausedRowWhoseWorkerEndedResumesIntoItsFolderWithTheSession)
{
    const qint64 size = 1024 * 1024 + 7;
    const QString path = QStringLiteral("/gate/%1/resumed.bin").arg(size);
    Open({ { path, QColor(0x27, 0xae, 0x60) } }, "document.cookie = 'session=s3cret; path=/';");
    const auto running = [&] { return files.OpenConnections(path) == 1; };
    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil(running, 30000));
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.OpenConnections(path) == 0; }, 20000));
    for (const qint64 pid : platform::ProcessIdsOfProgramAt(program.filePath("VeltranaDownloader")))
        ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return Workers() == 0; }, 20000));

    // ▶ on the row, once it has the focus (a press on a row that has not moves the row first) and
    // the panel stands still (the row shows itself paused, and the click on ▶ where ⏸ was clicked
    // is never taken for the second of a double click).
    ASSERT_TRUE(FocusItem(0));
    WaitStill(pixels, browser->processId(), frame.size());
    const int before = files.RequestCount(path);
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > before && running(); }, 30000))
        << "the resume asked for nothing";
    files.ReleaseGates();
    ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "resumed.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
    const QByteArray head = files.RequestHeads(path).last();
    EXPECT_TRUE(head.contains("\r\nCookie: session=s3cret")) << head.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Saved() == QStringList { "resumed.bin" }; }, 20000)) << Saved().join(' ').toStdString();
}

// In privacy mode the page's session is handed to the download worker through a pipe of the
// runtime folder, never through a file whose bytes could reach a disk (the folder lies in /tmp
// where the system has no runtime folder). A worker that stays without reading keeps the hand-over
// waiting there to be looked at.
TEST_F(DownloadsProcessTest, APrivateSessionsCookiesNeverGoIntoAFile)
{
    const QString worker = program.filePath("VeltranaDownloader");
    ASSERT_TRUE(QFile::remove(worker));
    ASSERT_TRUE(QFile::copy(COMPANION_STUB, worker));
    QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(WriteFile(worker + ".stay", ""));
    Open({ { QStringLiteral("/file/3000/private.bin"), QColor(0x8e, 0x44, 0xad) } },
        "document.cookie = 'session=s3cret; path=/';");
    // The page shows again in the private profile, where its script sets the cookie anew.
    const int painted = int(server.Requested().count(QStringLiteral("/painted?links")));
    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    ASSERT_TRUE(WaitPainted(server, "links", painted + 1));
    ASSERT_TRUE(OpenDialog(0));
    ClickStart();
    const auto heads = [&] {
        return QDir(runtime.path()).entryList({ "downloadhead-*" }, QDir::Files | QDir::System | QDir::Hidden);
    };
    ASSERT_TRUE(WaitUntil([&] { return !heads().isEmpty(); }, 30000));
    ASSERT_EQ(heads().size(), 1);
    const QByteArray path = QFile::encodeName(runtime.path() + "/" + heads().first());
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "the private session was written into " << path.constData();
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // What the worker would read: the private page's cookie.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    char text[4096] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    EXPECT_GT(n, 0);
    EXPECT_TRUE(QByteArray(text).contains("Cookie: session=s3cret")) << text;
}

// The first click after a download has started acts on what it lands on, whether the download
// panel that the start opened stands at the right or the finished bar lies across the page: a
// page link beside them is followed and the window's close button asks about the running
// download. The button that opened the panel with its right click closes it again. The click is
// given once, and each row waits for its effect.
struct FirstClick
{
    enum Target { PageLink, CloseButton, AppButtonRight };
    const char* name;
    bool finished; // the download has ended: its finished bar stands in place of the panel
    Target target;
};

void PrintTo(const FirstClick& c, std::ostream* out)
{
    *out << c.name;
}

class DownloadsFirstClickTest : public DownloadsProcessTest, public ::testing::WithParamInterface<FirstClick>
{
};

TEST_P(DownloadsFirstClickTest, ActsOnWhatItLandsOn)
{
    const FirstClick& c = GetParam();
    server.AddPage("/next", ColourPage("next", "#805ad5"));
    const QColor next(0x80, 0x5a, 0xd5);
    const QColor pageLink(0x2f, 0x85, 0x5a);
    // A download held at its gate keeps running (the close asks about it); a small one ends at once.
    const QString file = c.finished ? QStringLiteral("/file/5000/done.bin")
                                    : QStringLiteral("/gate/%1/held.bin").arg(2 * 1024 * 1024 + 5);
    Open({ { server.Url("/next"), pageLink }, { file, QColor(0x1f, 0x6f, 0xb2) } });
    ASSERT_TRUE(OpenDialog(1));
    ASSERT_TRUE(StartFromDialog());
    if (c.finished) {
        ASSERT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "done.bin", 5000); }, 30000))
            << Saved().join(' ').toStdString();
        // The bar across the page below the toolbar, the page link's column bare beneath it.
        ASSERT_TRUE(WaitUntil([&] {
            const QImage p = Picture();
            return !PanelShown(p) && ShareIn(p, QRect(40, 96, 300, 8), pageLink, 4) < 0.05
                && ShareIn(p, QRect(40, 200, 300, 8), pageLink, 4) > 0.95;
        }, 30000)) << Picture().save(QDir::temp().filePath("downloads-first-click-no-bar.png"));
    } else {
        ASSERT_TRUE(WaitUntil([&] { return PanelShown(Picture()); }, 20000));
    }
    // The card stands: its fade is over.
    SettlePicture([&] { return Picture(); }, 0);
    Shot(QStringLiteral("first-click-%1-before.png").arg(QLatin1String(c.name)));

    switch (c.target) {
    case FirstClick::PageLink:
        ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() / 4, frame.height() * 2 / 3))));
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/next") >= 1; }, 20000))
            << "the first click on the page link reached no page";
        // And the page it led to is on view, the card gone from over it.
        EXPECT_TRUE(WaitUntil([&] { return ShareIn(Picture(), QRect(40, 200, 300, 100), next, 6) > 0.9; }, 30000))
            << Picture().save(QDir::temp().filePath("downloads-first-click-next.png"));
        break;
    case FirstClick::CloseButton:
        ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() - 15, 17))));
        EXPECT_TRUE(WaitUntil([&] { return MessageBoxShown(Picture()); }, 20000))
            << "the first click on the close button asked nothing";
        EXPECT_EQ(browser->state(), QProcess::Running);
        break;
    case FirstClick::AppButtonRight:
        // The apps button, left of the window's own three in the title row.
        ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() - 88, 17)), 3));
        EXPECT_TRUE(WaitUntil([&] { return PageBare(Picture()); }, 20000)) << "the panel stayed or came again";
        break;
    }
    Shot(QStringLiteral("first-click-%1-after.png").arg(QLatin1String(c.name)));
}

INSTANTIATE_TEST_SUITE_P(Cards, DownloadsFirstClickTest,
    ::testing::Values(FirstClick { "PageLinkBesideThePanel", false, FirstClick::PageLink },
        FirstClick { "CloseButtonWhileThePanelStands", false, FirstClick::CloseButton },
        FirstClick { "AppButtonsRightClickClosesThePanel", false, FirstClick::AppButtonRight },
        FirstClick { "PageLinkBelowTheFinishedBar", true, FirstClick::PageLink }),
    [](const ::testing::TestParamInfo<FirstClick>& info) { return std::string(info.param.name); });

// A link is a download when its path ends with a listed extension, and the download asks for the
// whole address: a compressed tar archive arrives under its whole name, and a link's token goes
// with the request for its file. A page whose path only passes through such a name is a page.
TEST_F(DownloadsProcessTest, DownloadLinksAreTakenWholeAndPagesStayPages)
{
    server.AddPage("/wiki/file.doc/history", ColourPage("history", "#6d4c41"));
    const QString archive = QStringLiteral("/file/5000/fast.tar.gz");
    const QString token = QStringLiteral("/file/6000/medium.zip");
    Open({ { server.Url("/wiki/file.doc/history"), QColor(0x16, 0xa0, 0x85) },
        { archive, QColor(0x1f, 0x6f, 0xb2) },
        { token + "?token=abc123", QColor(0x8e, 0x44, 0xad) } });

    ASSERT_TRUE(OpenDialog(1));
    Shot("whole-archive-name-dialog.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return !Arrived().isEmpty() && Workers() == 0; }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(Arrived().join(' ').toStdString(), "fast.tar.gz");
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "fast.tar.gz", 5000));
    EXPECT_EQ(files.RequestCount("/file/5000/fast.tar"), 0);

    ASSERT_TRUE(OpenDialog(2));
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return Arrived().size() == 2 && Workers() == 0; }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_TRUE(TestHttpServer::FileHoldsPattern(folder + "medium.zip", 6000)) << Arrived().join(' ').toStdString();
    const QList<QByteArray> asked = files.RequestHeads(token);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().startsWith("GET " + token.toUtf8() + "?token=abc123 HTTP/1.1\r\n"))
        << asked.last().toStdString();

    // The page link: its page comes, and no dialog.
    bool dialog = false;
    ASSERT_TRUE(FollowLink(0, [&](const QImage& p) {
        dialog = DialogShown(p);
        return dialog || server.Requested().contains(QStringLiteral("/painted?history"));
    }));
    EXPECT_FALSE(dialog) << "the page link opened the new-download dialog";
    EXPECT_TRUE(WaitPainted(server, "history"));
    EXPECT_EQ(Count(server.Requested(), "/wiki/file.doc/history"), 1);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A link without a file name, downloaded through the link menu's "下载目标链接": its server asks
// for a log-in, takes the request the worker then makes with the page's session and sends it on to
// the file, whose answer names it. The file arrives under that answer's name.
TEST_F(DownloadsProcessTest, AFileHandedOverAndRedirectedTakesTheNameOfTheAnswerThatCarriesIt)
{
    QByteArray body(300 * 1024 + 5, Qt::Uninitialized);
    TestHttpServer::FillPattern(body.data(), 0, body.size());
    files.ServeRawInTurn("hop", { "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"files\"\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n",
                                  "HTTP/1.1 302 Found\r\nLocation: /raw/named-file\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n" });
    files.ServeRaw("named-file", "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(body.size())
            + "\r\nContent-Disposition: attachment; filename=\"annual-report.pdf\"\r\nConnection: close\r\n\r\n"
            + body);
    Open({ { QStringLiteral("/raw/hop"), QColor(0x1f, 0x6f, 0xb2) } });

    // The link's menu, then its "下载目标链接(&K)...".
    const QList<QRect> known = pixels.Places(browser->processId());
    ASSERT_TRUE(ClickAt(Screen(QPoint(frame.width() / 2, frame.height() * 2 / 3)), 3));
    const QRect menu = WaitNewWindow(pixels, browser->processId(), known);
    ASSERT_FALSE(menu.isEmpty()) << "no link menu";
    ASSERT_TRUE(Key(XK_k));
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(Picture()); }, 20000));
    Shot("handed-over-dialog.png");
    ASSERT_TRUE(StartFromDialog());
    ASSERT_TRUE(WaitUntil([&] { return !Arrived().isEmpty() && Workers() == 0; }, 60000))
        << Saved().join(' ').toStdString();
    EXPECT_EQ(Arrived().join(' ').toStdString(), "annual-report.pdf");
    EXPECT_EQ(ReadFile(folder + "annual-report.pdf"), body);
    ASSERT_TRUE(ShowPanel());
    Shot("handed-over-finished.png");
    // The worker went the whole way: the log-in asked for, the request with the session, the file.
    EXPECT_EQ(files.RequestCount("/raw/hop"), 2);
    EXPECT_EQ(files.RequestCount("/raw/named-file"), 1);
}

// A paused download resumed while another page is on view asks as the download's own page would:
// its Referer is the page it was started from, cut as the engine cuts it (for this file's server,
// another origin, the origin alone), never the page on view.
TEST_F(DownloadsProcessTest, AResumeSendsTheDownloadsOwnPage)
{
    const qint64 size = 1024 * 1024 + 3;
    const QString path = QStringLiteral("/gate/%1/own-page.bin").arg(size);
    // The other page lies on the file's own server: from there the Referer would be its whole address.
    const QByteArray other = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>elsewhere</title></head>"
                             "<body style='margin:0;background:#e67e22;height:100vh;overflow:hidden'><script>"
                             "requestAnimationFrame(() => requestAnimationFrame(() => fetch('"
        + server.Url("/painted?elsewhere").toUtf8()
        + "', { mode: 'no-cors' }).catch(() => {})));</script></body></html>";
    files.ServeRaw("elsewhere", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(other.size()) + "\r\nConnection: close\r\n\r\n" + other);
    Open({ { path, QColor(0x27, 0xae, 0x60) } });
    const QByteArray own = "\r\nReferer: " + server.Url("/").toUtf8() + "\r\n";
    const auto running = [&] { return files.OpenConnections(path) == 1; };

    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil(running, 30000));
    ASSERT_TRUE(files.RequestHeads(path).last().contains(own)) << files.RequestHeads(path).last().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));
    ASSERT_TRUE(FirstRowShowsProgress());
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.OpenConnections(path) == 0; }, 20000));
    ASSERT_TRUE(ClosePanel());

    // Another page comes on view, in a tab of its own.
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + files.Url("/raw/elsewhere?from=menu")), 0);
    ASSERT_TRUE(WaitPainted(server, "elsewhere"));
    ASSERT_TRUE(PageOnView(QColor(0xe6, 0x7e, 0x22))) << "the other page is not on view";
    ASSERT_TRUE(ShowPanel());
    ASSERT_TRUE(FocusItem(0));
    WaitStill(pixels, browser->processId(), frame.size());
    Shot("resumed-over-another-page.png");
    const int before = files.RequestCount(path);
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > before && running(); }, 30000))
        << "the resume asked for nothing";
    const QByteArray head = files.RequestHeads(path).last();
    EXPECT_TRUE(head.contains(own)) << head.toStdString();
    EXPECT_FALSE(head.contains("elsewhere")) << head.toStdString();
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "own-page.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
}

// A download started in privacy mode keeps to its own session: resumed once privacy mode has ended,
// it carries none of the stored session's cookies (its own session went with privacy mode), and
// still names its own page.
TEST_F(DownloadsProcessTest, APrivateDownloadResumedAfterPrivacyModeTakesNoStoredCookies)
{
    const qint64 size = 1024 * 1024 + 9;
    const QString path = QStringLiteral("/gate/%1/private-resume.bin").arg(size);
    Open({ { path, QColor(0x8e, 0x44, 0xad) } }, "document.cookie = 'session=s3cret; path=/';");
    const auto painted = [&] { return int(server.Requested().count(QStringLiteral("/painted?links"))); };
    const auto running = [&] { return files.OpenConnections(path) == 1; };
    // The page shows again in the private profile, where its script sets the cookie anew.
    int before = painted();
    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    ASSERT_TRUE(WaitPainted(server, "links", before + 1));

    ASSERT_TRUE(OpenDialog(0));
    ASSERT_TRUE(StartInDialog());
    ASSERT_TRUE(WaitUntil(running, 30000));
    ASSERT_TRUE(files.RequestHeads(path).last().contains("\r\nCookie: session=s3cret\r\n"))
        << files.RequestHeads(path).last().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Items() == 1; }, 10000));
    ASSERT_TRUE(FirstRowShowsProgress());
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.OpenConnections(path) == 0; }, 20000));
    ASSERT_TRUE(ClosePanel());

    before = painted();
    ASSERT_EQ(SendAppCommand("veltrana.do.closeprivacymode"), 0);
    ASSERT_TRUE(WaitPainted(server, "links", before + 1));
    ASSERT_TRUE(PageOnView(links[0].colour));
    ASSERT_TRUE(ShowPanel());
    ASSERT_TRUE(FocusItem(0));
    WaitStill(pixels, browser->processId(), frame.size());
    const int asked = files.RequestCount(path);
    ClickAt(ItemPoint(0, Spot::Button));
    ASSERT_TRUE(WaitUntil([&] { return files.RequestCount(path) > asked && running(); }, 30000))
        << "the resume asked for nothing";
    const QByteArray head = files.RequestHeads(path).last();
    EXPECT_FALSE(head.toLower().contains("cookie")) << head.toStdString();
    EXPECT_TRUE(head.contains("\r\nReferer: " + server.Url("/").toUtf8() + "\r\n")) << head.toStdString();
    files.ReleaseGates();
    EXPECT_TRUE(WaitUntil([&] { return TestHttpServer::FileHoldsPattern(folder + "private-resume.bin", size); }, 60000))
        << Saved().join(' ').toStdString();
}

} // namespace
