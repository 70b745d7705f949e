// Downloads in the browser as a process: a real Veltrana4 with its manager and download workers
// in a temporary program folder, a page of download links served on 127.0.0.1, files from a
// server of the test, and a person's clicks on the test's own display. What the browser did is
// read from outside: the files that arrive, the connections the workers hold, the workers running
// and the window's own pixels. The fixture here is shared by the downloads' process tests.
#pragma once

#include "RunningBrowser.h"

#include "TestHttpServer.h"
#include "tests/support/ProgramCopy.h"
#include "platform/process/ProcessList.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace downloadstest {

using namespace browsertest;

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

inline bool Near(QRgb c, const QColor& colour, int tolerance = 10)
{
    return std::abs(qRed(c) - colour.red()) <= tolerance && std::abs(qGreen(c) - colour.green()) <= tolerance
        && std::abs(qBlue(c) - colour.blue()) <= tolerance;
}

// Share of the pixels of `area` within a few steps of `colour`.
inline double ShareIn(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 10)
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
        ASSERT_TRUE(QFile::copy(testsupport::ProgramFile(DOWNLOADER_BINARY), program.filePath("VeltranaDownloader")));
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

    // Starts the browser on a page holding `links` and waits until it is drawn and still; with
    // its debug trace on its error output when `traced` (DebugTraceLines).
    void Open(const QList<Link>& list, const QByteArray& script = {}, bool traced = false)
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
        if (traced) {
            browser = LaunchWithDebugTrace({ server.Url("/links") });
            ASSERT_TRUE(WaitPainted(server, "links"));
            frame = SettledWindow(pixels, browser->processId());
        } else {
            frame = StartSettled("/links", "links", pixels, &browser);
        }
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

} // namespace downloadstest
