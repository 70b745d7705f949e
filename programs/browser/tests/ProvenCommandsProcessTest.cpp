// Commands and boxes of the page form in a real Veltrana4, driven as a person drives it: clicks and
// keys on the test display, pages and search engines served here on 127.0.0.1. The tool box's
// page commands, privacy mode from its notice to the banner's exit button, every row of the
// search-engine chooser, the boxes of a real close, the welcome page's weather line and the
// default-browser row of the settings page.
//
// Places inside the frame are those of the page form's and the cards' own layout at the frame's
// start size. With VELTRANA_SHOT_DIR set, the tests keep pictures of what they saw there.

#include "RunningBrowser.h"

#include "TestHttpServer.h"
#include "platform/process/ProcessList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <set>
#include <string>
#include <vector>

using namespace browsertest;

namespace {

// Share of the pixels of `area` (whole picture when empty) within a few steps of `colour`.
double ShareIn(const QImage& image, const QColor& colour, QRect area = {})
{
    if (image.isNull())
        return 0;
    const QRect r = area.isEmpty() ? image.rect() : area.intersected(image.rect());
    int hits = 0;
    int all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2, ++all) {
            const QColor c = image.pixelColor(x, y);
            hits += std::abs(c.red() - colour.red()) <= 10 && std::abs(c.green() - colour.green()) <= 10
                    && std::abs(c.blue() - colour.blue()) <= 10
                ? 1
                : 0;
        }
    return all ? double(hits) / all : 0;
}

const QColor kGreen(0x3f, 0xa3, 0x4d);

// A green page that tells the server how tall its view is, at the start and whenever it changes.
QByteArray SizedPage(const char* title)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body data-mark='q8w3z' style='margin:0;background:#3fa34d;height:100vh;overflow:hidden'>"
          "<p style='font:20px sans-serif;color:#fff'>Starlight</p><script>"
          "var last = 0; function report() { if (innerHeight !== last) { last = innerHeight;"
          " fetch('/report?h=' + innerHeight).catch(() => {}); } }"
          "addEventListener('resize', report); report();"
          "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?" + title
        + "').catch(() => {})));</script></body></html>";
}

// A green page titled "zoomed" with a red block of 120 × 80 at 40, 40, to be found at any zoom.
QByteArray MarkedPage()
{
    return "<!DOCTYPE html><html><head><title>zoomed</title></head><body style='margin:0;background:#3fa34d'>"
           "<div style='position:absolute;left:40px;top:40px;width:120px;height:80px;"
           "background:#c53030'></div>"
           "<script>requestAnimationFrame(() => requestAnimationFrame("
           "() => fetch('/painted?zoomed').catch(() => {})));</script></body></html>";
}

class ProvenCommandsProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage("/report", "");
    }
    void TearDown() override
    {
        RunningBrowserTest::TearDown();
        for (const QByteArray& name : setVariables)
            qunsetenv(name.constData());
        for (auto it = keptVariables.cbegin(); it != keptVariables.cend(); ++it)
            qputenv(it.key().constData(), it.value());
    }

    // An environment variable for the browser started next, put back at the end of the test.
    void SetVariable(const QByteArray& name, const QByteArray& value)
    {
        if (qEnvironmentVariableIsSet(name.constData()) && !keptVariables.contains(name))
            keptVariables.insert(name, qgetenv(name.constData()));
        else if (!keptVariables.contains(name))
            setVariables << name;
        qputenv(name.constData(), value);
    }

    // Starts the browser and waits for its frame to settle (and for `painted`, when given).
    bool Start(const QStringList& arguments, const char* painted = nullptr)
    {
        return StartFrom(QString(), arguments, painted);
    }
    // The same with the Veltrana4 of `folder` (the program folder's when empty).
    bool StartFrom(const QString& folder, const QStringList& arguments, const char* painted = nullptr)
    {
        if (folder.isEmpty()) {
            browser = Launch(arguments);
        } else {
            processes.push_back(std::make_unique<QProcess>());
            browser = processes.back().get();
            browser->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            browser->setWorkingDirectory(runtime.path());
            browser->start(folder + QStringLiteral("/Veltrana4"), arguments);
            if (!browser->waitForStarted(5000))
                return false;
        }
        pid = browser->processId();
        if (painted && !WaitPainted(server, painted))
            return false;
        frame = SettledWindow(window, pid);
        return !frame.isEmpty();
    }
    QImage Shot() { return window.GrabSized(pid, frame.size()); }
    // Keeps a picture of the frame when the run asks for pictures.
    void Keep(const char* name)
    {
        const QByteArray dir = qgetenv("VELTRANA_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        Shot().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
    }
    // Waits for the frame's picture (of `area`, when given) to hold still: a slide or fade is over.
    // A box's pulsing default button never holds still: its area is left out. It is asked for once
    // a condition showed that what was sent has taken effect.
    void Settle(const QRect& area = {})
    {
        SettlePicture([&] { return area.isEmpty() ? Shot() : Shot().copy(area); }, 0);
    }
    // Waits for the frame's picture to differ from `before` (taken before a click or a key) in over
    // `share` of it and then to hold still: what the input brought (a box, a page, a slide) stands.
    void SettleFrom(const QImage& before, double share = 0)
    {
        WaitChangedPicture([&] { return Shot(); }, before, share);
    }
    // Where `colour` lies within `area` once it has stood in the same place for three looks 200 ms
    // apart (a preview that grows and then moves into place has ended both).
    QRect StandingArea(const QColor& colour, const QRect& area)
    {
        QRect seen;
        int same = 0;
        WaitUntil([&] {
            Pause(200);
            const QRect now = AreaOf(Shot(), colour, 12, area);
            same = !now.isEmpty() && now == seen ? same + 1 : 0;
            seen = now;
            return same >= 3;
        }, 15000);
        return AreaOf(Shot(), colour, 12, area);
    }
    // The last height the sized page reported (-1: none yet).
    int ReportedHeight() const
    {
        int h = -1;
        for (const QString& r : server.Requested())
            if (r.startsWith("/report?h="))
                h = r.mid(10).toInt();
        return h;
    }

    // Places in the page form and its cards.
    QPoint ToolBoxButton() const { return { frame.right() - 36, frame.top() + 46 }; }
    QPoint AddressBar() const { return { frame.left() + 431, frame.top() + 48 }; }
    QPoint AddressIcon() const { return { frame.left() + 143, frame.top() + 48 }; }
    QPoint PrivacyBadge() const { return { frame.right() - 109, frame.top() + 48 }; }
    QPoint CloseButton() const { return { frame.right() - 14, frame.top() + 17 }; }
    // The tool box's commands, top to bottom.
    QPoint ToolCommand(int i) const { return { frame.right() - 33, frame.top() + 96 + 52 * i }; }
    // The search-engine chooser's rows, top to bottom.
    QPoint ChooserRow(int k) const { return { frame.left() + 148, frame.top() + 87 + 32 * k }; }
    // The message box stands in the middle of the frame; its face is 29, 20 into the card.
    QRect MessageBox() const
    {
        const int left = int(std::nearbyint(frame.width() / 2.0 - 206));
        const int top = int(std::nearbyint(frame.height() / 2.0 - 115.5));
        return { left, top, 412, 231 };
    }
    QPoint MessageOk() const { return frame.topLeft() + MessageBox().topLeft() + QPoint(29 + 88 + 90, 20 + 126 + 18); }
    QPoint MessageConfirm() const { return frame.topLeft() + MessageBox().topLeft() + QPoint(29 + 179 + 84, 20 + 131 + 18); }
    QPoint MessageCancel() const { return frame.topLeft() + MessageBox().topLeft() + QPoint(29 + 6 + 84, 20 + 131 + 18); }
    QRect MessageText() const { return MessageBox().adjusted(0, 0, 0, -90); }
    bool MessageShown() { return ShareIn(Shot(), Qt::white, MessageBox().adjusted(60, 80, -60, -80)) > 0.6; }

    // Opens the tool box over a green page and waits for its slide to end.
    void OpenToolBox()
    {
        ASSERT_TRUE(ClickAt(ToolBoxButton()));
        const QRect card(frame.width() - 60, 120, 50, 400);
        ASSERT_TRUE(WaitUntil([&] { return ShareIn(Shot(), kGreen, card) < 0.2; }, 20000));
        Settle();
    }

    // The first new window of the browser of at least 200 × 150 (a dialog), after `known`.
    QRect NewWindow(const QList<QRect>& known)
    {
        QRect found;
        WaitUntil([&] {
            for (const QRect& r : window.Places(pid))
                if (!known.contains(r) && r.width() >= 200 && r.height() >= 150 && r != frame)
                    found = r;
            return !found.isEmpty();
        }, 30000);
        return found;
    }
    // Gives the file dialog under `dialog` the file `path` and accepts it, as a person would.
    void AnswerFileDialog(const QRect& dialog, const QString& path)
    {
        // The file name box has the focus and holds the suggested name: it is replaced.
        ASSERT_TRUE(TypeAt(dialog.center(), QByteArray(), false));
        ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
        ASSERT_TRUE(TypeAt(dialog.center(), QFile::encodeName(path)));
    }

    // Files below the program folder's `folder` holding `text`.
    QStringList Holding(const QString& folder, const QByteArray& text)
    {
        QStringList files;
        QDirIterator it(program.filePath(folder), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (ReadFile(file).contains(text))
                files << QDir(program.path()).relativeFilePath(file);
        }
        return files;
    }

    QProcess* browser = nullptr;
    qint64 pid = 0;
    WindowPixels window;
    QRect frame;
    QList<QByteArray> setVariables;
    QMap<QByteArray, QByteArray> keptVariables;
};

// Commands 1, 3, 4 and 7 of the tool box, each clicked once the box has slid in: the favourites
// bar comes and goes (the page's view grows shorter and back), the download panel opens, and
// save and print ask for a file and write the page there.
TEST_F(ProvenCommandsProcessTest, ToolBoxTogglesTheFavouritesBarOpensTheDownloadPanelSavesAndPrints)
{
    server.AddPage("/sized", SizedPage("sized"));
    ASSERT_TRUE(Start({ server.Url("/sized") }, "sized"));
    int full = -1;
    ASSERT_TRUE(WaitUntil([&] { return (full = ReportedHeight()) > 0; }, 30000));

    // "显示/隐藏收藏栏": the bar slides in under the page, which gets shorter; again, and it goes.
    OpenToolBox();
    Keep("toolbox-over-page");
    ASSERT_TRUE(ClickAt(ToolCommand(4)));
    EXPECT_TRUE(WaitUntil([&] { return ReportedHeight() > 0 && ReportedHeight() < full; }, 20000))
        << server.Requested().join(' ').toStdString();
    Settle();
    Keep("toolbox-favourites-bar-shown");
    OpenToolBox();
    ASSERT_TRUE(ClickAt(ToolCommand(4)));
    EXPECT_TRUE(WaitUntil([&] { return ReportedHeight() == full; }, 20000)) << server.Requested().join(' ').toStdString();
    Settle();

    // "下载管理": the download panel stands at the right edge, white over the green page.
    const QRect panel(frame.width() - 240, frame.height() / 2, 228, frame.height() / 2 - 12);
    OpenToolBox();
    ASSERT_TRUE(ClickAt(ToolCommand(3)));
    EXPECT_TRUE(WaitUntil([&] { return ShareIn(Shot(), Qt::white, panel) > 0.95; }, 20000));
    Settle();
    Keep("toolbox-download-panel");
    // A click beside it closes it.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(200, frame.height() - 40)));
    EXPECT_TRUE(WaitUntil([&] { return ShareIn(Shot(), kGreen, panel) > 0.9; }, 20000));
    Settle();

    // "保存网页": the file dialog, and the page in the file chosen.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    OpenToolBox();
    QList<QRect> known = window.Places(pid);
    ASSERT_TRUE(ClickAt(ToolCommand(1)));
    QRect dialog = NewWindow(known);
    ASSERT_FALSE(dialog.isEmpty()) << "no file dialog for save";
    WaitStill(window, pid, dialog.size()); // drawn whole: it takes the keys
    if (!qEnvironmentVariableIsEmpty("VELTRANA_SHOT_DIR"))
        window.GrabSized(pid, dialog.size()).save(qEnvironmentVariable("VELTRANA_SHOT_DIR") + "/toolbox-save-dialog.png");
    AnswerFileDialog(dialog, out.filePath("saved.html"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(out.filePath("saved.html")).contains("q8w3z"); }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return !window.Places(pid).contains(dialog); }, 20000));
    Settle();

    // "打印网页": no printer here, so the dialog asks for the PDF file the page goes into.
    OpenToolBox();
    known = window.Places(pid);
    ASSERT_TRUE(ClickAt(ToolCommand(7)));
    dialog = NewWindow(known);
    ASSERT_FALSE(dialog.isEmpty()) << "no file dialog for print";
    WaitStill(window, pid, dialog.size());
    AnswerFileDialog(dialog, out.filePath("printed.pdf"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(out.filePath("printed.pdf")).startsWith("%PDF"); }, 30000));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// Zoom by dragging the tool box's thumb: the picture during the drag shows the page as the zoom
// will leave it, so nothing jumps at the release. A red block near the page's top left corner
// stands at the same place and size in both.
TEST_F(ProvenCommandsProcessTest, ZoomDraggedOnTheToolBoxShowsThePageAsTheZoomLeavesIt)
{
    server.AddPage("/zoomed", MarkedPage());
    ASSERT_TRUE(Start({ server.Url("/zoomed") }, "zoomed"));
    const QColor red(0xc5, 0x30, 0x30);
    const QRect pageArea(0, 100, frame.width() - 80, frame.height() - 110);
    // The page drawn is on the frame a moment later, on a loaded machine a while.
    QRect before;
    ASSERT_TRUE(WaitUntil([&] { return (before = AreaOf(Shot(), red, 12, pageArea)).size() == QSize(120, 80); }, 30000))
        << before.width() << "x" << before.height();
    OpenToolBox();

    // The thumb held and moved up to 200 %, where the preview grows and then stands.
    const QPoint thumb = ToolCommand(5);
    HeldButton hand(thumb);
    for (int step = 1; step <= 4; ++step)
        hand.MoveTo(thumb - QPoint(0, 82 * step / 4));
    QRect during;
    ASSERT_TRUE(WaitUntil([&] { return (during = AreaOf(Shot(), red, 12, pageArea)).width() > 200; }, 20000))
        << "no preview at 200 %";
    during = StandingArea(red, pageArea);
    Keep("zoom-drag");
    hand.Release();

    // The page's own zoom, once the box has gone.
    QRect after;
    ASSERT_TRUE(WaitUntil([&] {
        const QImage shot = Shot();
        after = AreaOf(shot, red, 12, pageArea);
        return ShareIn(shot, kGreen, QRect(frame.width() - 60, 120, 50, 400)) > 0.8;
    }, 20000)) << "the tool box stayed";
    after = StandingArea(red, pageArea);
    Keep("zoom-after");
    EXPECT_EQ(after.size(), QSize(240, 160));
    EXPECT_LE((during.topLeft() - after.topLeft()).manhattanLength(), 4)
        << "during the drag at " << during.x() << "," << during.y() << ", after it at " << after.x() << "," << after.y();
    EXPECT_LE(qAbs(during.width() - after.width()) + qAbs(during.height() - after.height()), 6);
}

// Zoom by dragging the thumb, up and then down: from the release on, as the tool box slides away
// and the layer goes, the page stands where the zoom leaves it, first as the preview that stands
// for it and then as itself. The slide is read from the browser's trace of what it painted: the
// page picture's frame painted back into its place step by step as the box leaves, and the
// preview painted, at each of those steps, where it stood before the release. Where the preview
// stood is where the page then stands. The screen's pictures caught on the way must agree.
TEST_F(ProvenCommandsProcessTest, ZoomDraggedOnTheToolBoxLeavesThePageInPlaceFromTheRelease)
{
    server.AddPage("/zoomed", MarkedPage());
    traced = true;
    ASSERT_TRUE(Start({ server.Url("/zoomed") }, "zoomed"));
    const QColor red(0xc5, 0x30, 0x30);
    QRect block;
    const QRect firstLook(0, 100, frame.width() - 80, 300);
    const auto drawn = [&] { return (block = AreaOf(Shot(), red, 12, firstLook)).size() == QSize(120, 80); };
    ASSERT_TRUE(WaitUntil(drawn, 30000)) << block.width() << "x" << block.height();
    // The page's top left corner, 40 pixels above and left of the block, and its area left of the
    // tool box; the rows where the block lies at any zoom here, and in them the card's column.
    const QPoint corner = block.topLeft() - QPoint(40, 40);
    const QRect pageArea(corner, QPoint(frame.width() - 81, frame.height() - 11));
    const QRect band(0, corner.y(), frame.width(), 260);
    const QRect blockArea(0, 0, pageArea.right() + 1, band.height());
    const QRect card(frame.width() - 60, 20, 50, band.height() - 20);
    // Where the page picture's frame (pushed aside by the box) and the zoom preview were painted.
    const QString backdrop = QStringLiteral("painted Tol_CsBj at ");
    const QString preview = QStringLiteral("painted Tol_CsBj3 at ");

    // Each drag starts from the zoom the one before left (the track stands by the page's zoom).
    const struct
    {
        const char* name;
        int move; // of the thumb, from its home
        QSize block; // the red block at the zoom reached
        const char* shots; // the pictures' names, when they are kept
    } drags[] = {
        { "up from 100 % to 200 %", -82, { 240, 160 }, "zoom-up" },
        { "down from 200 % to 70 %", 125, { 84, 56 }, "zoom-down" },
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        const int opening = int(DebugTraceLines().size());
        OpenToolBox();
        // The frame's place with the box closed: where it was first painted as the box opened.
        const QStringList opened = After(DebugTraceLines().mid(opening), backdrop);
        ASSERT_FALSE(opened.isEmpty()) << "the page picture's frame was not painted";
        const int rest = opened.first().section(QLatin1Char(','), 0, 0).toInt();
        const QPoint thumb = ToolCommand(5);
        HeldButton hand(thumb);
        for (int step = 1; step <= 4; ++step)
            hand.MoveTo(thumb + QPoint(0, d.move * step / 4));
        // The preview has grown to the new zoom and stands.
        const auto grown = [&] {
            return qAbs(AreaOf(Shot(), red, 12, pageArea).width() - d.block.width()) <= 2;
        };
        ASSERT_TRUE(WaitUntil(grown, 20000)) << "no preview at the new zoom";
        const QRect standing = StandingArea(red, pageArea);
        Keep((d.shots + std::string("-preview")).c_str());
        const int released = int(DebugTraceLines().size());
        const QStringList previewsBefore = After(DebugTraceLines(), preview);
        ASSERT_FALSE(previewsBefore.isEmpty()) << "no preview painted";

        // Every picture from the release until the box has gone and the page has held still.
        std::vector<QImage> seen;
        int still = 0;
        hand.Release();
        ASSERT_TRUE(WaitUntil([&] {
            seen.push_back(window.GrabSized(pid, frame.size(), band));
            const bool gone = ShareIn(seen.back(), kGreen, card) > 0.8;
            still = gone && seen.size() > 1 && Unmoved(seen[seen.size() - 2], seen.back()) ? still + 1 : 0;
            return still >= 3;
        }, 20000)) << "the tool box stayed";
        const QRect after = StandingArea(red, pageArea);
        EXPECT_EQ(after.size(), d.block);
        Keep((d.shots + std::string("-page")).c_str());
        // The page stands where its preview stood.
        EXPECT_LE((standing.topLeft() - after.topLeft()).manhattanLength(), 2)
            << "the preview at " << standing.x() << "," << standing.y() << ", the page at " << after.x() << ","
            << after.y();

        // The box slid away: the page picture's frame was painted at places on its way back, in
        // order, to where it rests with the box closed.
        const QStringList lines = DebugTraceLines().mid(released);
        std::vector<int> places;
        for (const QString& at : After(lines, backdrop))
            places.push_back(at.section(QLatin1Char(','), 0, 0).toInt());
        std::string placesText;
        for (int x : places)
            placesText += " " + std::to_string(x);
        ASSERT_FALSE(places.empty()) << "nothing painted of the box's leaving";
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << placesText;
        EXPECT_EQ(places.back(), rest) << placesText;
        EXPECT_GE(std::set<int>(places.begin(), places.end()).size(), 3u) << "not in steps:" << placesText;
        // And at those steps the preview was painted where it stood before the release, at its size.
        const QStringList previews = After(lines, preview);
        EXPECT_FALSE(previews.isEmpty()) << "no preview painted while the box left";
        for (const QString& at : previews)
            EXPECT_EQ(at, previewsBefore.last());

        // The screen's pictures caught on the way (however many) never show the block away from
        // where it stays.
        int away = 0;
        std::string blockPlaces;
        for (const QImage& picture : seen) {
            const QRect at = AreaOf(picture, red, 12, blockArea).translated(band.topLeft());
            blockPlaces += " " + std::to_string(at.x()) + "," + std::to_string(at.y());
            if (ShareIn(picture, kGreen, card) <= 0.8)
                browsertest::Keep(picture, (d.shots + std::string("-leaving")).c_str()); // the last one stays
            away += at.isEmpty() || qAbs(at.x() - after.x()) > 2 || qAbs(at.y() - after.y()) > 2 ? 1 : 0;
        }
        EXPECT_EQ(away, 0) << "the block, which stays at " << after.x() << "," << after.y() << ", stood at"
                           << blockPlaces;
        RecordProperty(d.move < 0 ? "previewPaintsWithTheBoxUp" : "previewPaintsWithTheBoxDown", int(previews.size()));
    }
}

// Privacy mode entered through the tool box's notice and left through the banner's button: the
// pages seen meanwhile stay out of the history and leave nothing in the program folder;
// the banner closed beside its button leaves the mode on; after leaving, pages are recorded
// again.
TEST_F(ProvenCommandsProcessTest, PrivacyModeFromTheToolBoxEndsWithTheBannersButton)
{
    server.AddPage("/sized", SizedPage("sized"));
    server.AddPage("/private", SizedPage("private"));
    server.SetHeaders("/private", "Cache-Control: max-age=600\r\n");
    server.AddPage("/after", SizedPage("after"));
    ASSERT_TRUE(Start({ server.Url("/sized") }, "sized"));
    const QByteArray host = server.Url("/").mid(7).chopped(1).toLatin1();
    ASSERT_TRUE(WaitUntil([&] { return !Holding("User/History", host + "/sized").isEmpty(); }, 20000));
    const QImage plain = Shot();
    // The badge's place, within the address bar: leaving privacy mode ends the private page, and
    // the tab's page below the bar is another then.
    const QRect badge(frame.width() - 180, 30, 110, 32);

    // "隐私模式": the notice, whose one button turns the mode on.
    OpenToolBox();
    ASSERT_TRUE(ClickAt(ToolCommand(0)));
    ASSERT_TRUE(WaitUntil([&] { return MessageShown(); }, 20000));
    Settle(MessageText());
    Keep("privacy-notice");
    ASSERT_TRUE(ClickAt(MessageOk()));
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Shot(), plain, badge) > 0.02; }, 20000));
    Settle();
    Keep("privacy-badge");

    // A page seen in privacy mode: never in the history.
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/private")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?private") >= 1; }, 60000));
    Settle();

    // The badge opens the banner; a click beside it closes it and the mode stays.
    const QImage inPrivacy = Shot();
    ASSERT_TRUE(ClickAt(PrivacyBadge()));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Shot(), inPrivacy) > 0.03; }, 20000));
    Settle();
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(200, frame.height() - 40)));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Shot(), inPrivacy) < 0.01; }, 20000));

    // Again, and "退出隐私模式": the badge goes.
    ASSERT_TRUE(ClickAt(PrivacyBadge()));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Shot(), inPrivacy) > 0.03; }, 20000));
    Settle();
    Keep("privacy-banner");
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 109, 225)));
    EXPECT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Shot(), plain, badge) < 0.005; }, 20000));
    Settle();
    Keep("privacy-left");
    EXPECT_EQ(Holding("User", host + "/private"), QStringList());

    // The next page goes into the history again.
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/after")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?after") >= 1; }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return !Holding("User/History", host + "/after").isEmpty(); }, 20000));
    EXPECT_EQ(Holding("User", host + "/private"), QStringList());
}

// Every row of the search-engine chooser but Google: the row names its engine, the words are
// searched again there, and the results page's title lets the chooser open again for the next.
TEST_F(ProvenCommandsProcessTest, EachRowOfTheSearchChooserSearchesAgainWithItsEngine)
{
    const QByteArray host = server.Url("/").mid(7).chopped(1).toLatin1();
    for (const char* name : { "VELTRANA_ADDRESS_SEARCH", "VELTRANA_ADDRESS_SEARCHBING", "VELTRANA_ADDRESS_SEARCHYAHOO",
             "VELTRANA_ADDRESS_SEARCH360" })
        SetVariable(name, host);
    // One results page for every engine, titled the way its engine titles its own.
    const QByteArray results = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>results</title></head>"
                               "<body style='margin:0;background:#3fa34d;height:100vh'><script>"
                               "var q = new URLSearchParams(location.search);"
                               "var words = q.get('wd') || q.get('q') || '';"
                               "document.title = words + (location.pathname === '/baidu' ? '_百度搜索'"
                               " : location.pathname === '/search' ? ' - 必应 Bing'"
                               " : q.has('src') ? '_360搜索' : '_网页搜索');"
                               "requestAnimationFrame(() => requestAnimationFrame(() =>"
                               " fetch('/painted?' + location.pathname.slice(1)).catch(() => {})));"
                               "</script></body></html>";
    for (const char* path : { "/baidu", "/search", "/s" })
        server.AddPage(path, results);
    server.AddPage("/sized", SizedPage("sized"));

    ASSERT_TRUE(Start({ server.Url("/sized") }, "sized"));
    QImage beforeClick = Shot();
    ASSERT_TRUE(ClickAt(AddressBar()));
    SettleFrom(beforeClick); // the address box stands: it takes the keys
    int painted = Count(server.Requested(), "/painted");
    ASSERT_TRUE(TypeAt(AddressBar(), "comet"));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/baidu?ie=GB2312&wd=comet"); }, 30000))
        << server.Requested().join(' ').toStdString();

    // Row by row: the row, then the request its engine gets.
    const struct
    {
        int row;
        const char* request;
    } rows[] = {
        { 2, "/search?setmkt=zh-CN&q=comet" }, // 使用必应搜索
        { 3, "/s?q=comet" }, // 使用雅虎搜索
        { 4, "/s?src=Veltrana&q=comet" }, // 使用360搜索
        { 5, "/s?src=Veltrana&q=comet" }, // 使用默认搜索: the template chosen last, unchanged
        { 0, "/baidu?ie=GB2312&wd=comet" }, // 使用百度搜索
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        // The results page drawn: its title (set before it is drawn) turns the address bar's icon
        // into its engine's.
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted") > painted; }, 60000));
        Settle();
        const int before = server.Requested().count(r.request);
        beforeClick = Shot();
        ASSERT_TRUE(ClickAt(AddressIcon()));
        SettleFrom(beforeClick); // the chooser stands
        painted = Count(server.Requested(), "/painted");
        if (r.row == 2)
            Keep("search-chooser-bing-row");
        ASSERT_TRUE(ClickAt(ChooserRow(r.row)));
        EXPECT_TRUE(WaitUntil([&] { return server.Requested().count(r.request) > before; }, 30000))
            << server.Requested().join(' ').toStdString();
    }
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// A real close with a download running asks with the download box: Cancel keeps the browser and
// the download; OK ends both. Over two tabs without downloads the exit box asks, and its OK ends
// the browser.
TEST_F(ProvenCommandsProcessTest, CloseAsksWithTheDownloadBoxAndThenTheExitBoxAndOkEnds)
{
    ASSERT_TRUE(QFile::copy(DOWNLOADER_BINARY, program.filePath("VeltranaDownloader")));
    QFile::setPermissions(program.filePath("VeltranaDownloader"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"),
        "<DownloadPath>=" + QFile::encodeName(saved.path() + QLatin1Char('/')) + "\r\n"));
    TestHttpServer files;
    ASSERT_TRUE(files.Start());
    // Half of the file comes at once, the rest never: the download runs on (however long a
    // loaded machine takes over the steps below: the worker's stall limit is set far off).
    const QString file = QStringLiteral("/gate/%1/big.bin").arg(4 * 1024 * 1024);
    qputenv("VELTRANA_DOWNLOAD_STALL_MS", "900000");
    server.AddPage("/link",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>link</title></head>"
        "<body style='margin:0;display:flex;height:100vh;overflow:hidden'>"
        "<a href='" + files.Url(file).toUtf8() + "' style='flex:1;background:#3fa34d'></a>"
        "<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?link').catch(() => {})));"
        "</script></body></html>");
    ASSERT_TRUE(Start({ server.Url("/link") }, "link"));
    qunsetenv("VELTRANA_DOWNLOAD_STALL_MS"); // the browser and what it starts keep it

    // The link, the new-download dialog (its face in the middle of the frame), its start button.
    const QRect face(int(std::nearbyint((frame.width() - 449) / 2.0)) + 29, int(std::nearbyint((frame.height() - 265) / 2.0)) + 20, 389, 207);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 60)));
    ASSERT_TRUE(WaitUntil([&] { return ShareIn(Shot(), Qt::white, face.adjusted(10, 50, -200, -80)) > 0.8; }, 20000));
    Settle(face.adjusted(0, 0, 0, -60));
    ASSERT_TRUE(ClickAt(frame.topLeft() + face.topLeft() + QPoint(308, 178)));
    ASSERT_TRUE(WaitUntil([&] { return files.OpenConnections(file) == 1; }, 30000));
    const auto workers = [&] { return platform::ProcessIdsOfProgramAt(program.filePath("VeltranaDownloader")).size(); };
    EXPECT_EQ(workers(), 1);
    // The download panel that came with it goes with its close button, the top right corner of
    // the page view (a click beside it would go on to the link).
    const QRect panel(frame.width() - 240, frame.height() / 2, 228, frame.height() / 2 - 12);
    EXPECT_TRUE(WaitUntil([&] { return ShareIn(Shot(), Qt::white, panel) > 0.95; }, 20000));
    Settle();
    const QImage withPanel = Shot();
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 42, 64 + 17)));
    SettleFrom(withPanel);
    const QImage page = Shot();

    // Close: the download box. Cancel: the browser and the download stay.
    ASSERT_TRUE(ClickAt(CloseButton()));
    ASSERT_TRUE(WaitUntil([&] { return MessageShown(); }, 20000));
    Settle(MessageText());
    Keep("close-download-box");
    ASSERT_TRUE(ClickAt(MessageCancel()));
    ASSERT_TRUE(WaitUntil([&] { return WindowPixels::Differing(Shot(), page) < 0.01; }, 20000));
    // A while for the browser to end if it were to (a wait that checks that nothing happens).
    Pause(1500);
    EXPECT_EQ(browser->state(), QProcess::Running);
    EXPECT_EQ(files.OpenConnections(file), 1);

    // Close again: asked again. OK: the browser ends, and the download with it.
    ASSERT_TRUE(ClickAt(CloseButton()));
    ASSERT_TRUE(WaitUntil([&] { return MessageShown(); }, 20000));
    Settle(MessageText());
    ASSERT_TRUE(ClickAt(MessageConfirm()));
    ASSERT_TRUE(browser->waitForFinished(30000));
    EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(WaitUntil([&] { return workers() == 0 && files.OpenConnections(file) == 0; }, 30000))
        << workers() << " workers, " << files.OpenConnections(file) << " connections";
    EXPECT_EQ(QDir(saved.path()).entryList(QDir::Files), QStringList());
    processes.clear();

    // Two tabs, no download: the exit box. OK: the browser ends.
    server.AddPage("/sized", SizedPage("sized"));
    ASSERT_TRUE(Start({ server.Url("/sized") }, "sized"));
    QProcess* second = Launch({ server.Url("/link") });
    ASSERT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?link") >= 2; }, 60000));
    Settle();
    ASSERT_TRUE(ClickAt(CloseButton()));
    ASSERT_TRUE(WaitUntil([&] { return MessageShown(); }, 20000));
    Settle(MessageText());
    Keep("close-exit-box");
    ASSERT_TRUE(ClickAt(MessageConfirm()));
    ASSERT_TRUE(browser->waitForFinished(30000));
    EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
}

// The welcome page's weather line reads the weather page served here and shows its city and
// temperature; the settings page's default-browser row registers the browser with the desktop
// in a home folder of the test's own, keeping the other defaults there.
TEST_F(ProvenCommandsProcessTest, WelcomeShowsTheWeatherAndTheSettingsRowMakesTheBrowserTheDefault)
{
    server.AddPage("/plugin/widget/index.htm",
        "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>"
        "<div>杭州<a>[切换]</a></div><span>今天)：</span><b>23℃</b><i>小雨</i><a>取消</a></body></html>");
    SetVariable("VELTRANA_ADDRESS_WEATHER", server.Url("/").toLatin1());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    SetVariable("HOME", QFile::encodeName(home.path()));
    SetVariable("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    SetVariable("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
    const QString mimeapps = home.filePath(".config/mimeapps.list");
    ASSERT_TRUE(WriteFile(mimeapps, "[Default Applications]\ntext/plain=editor.desktop\n"
                                    "x-scheme-handler/http=other.desktop;\n\n[Added Associations]\ntext/html=other.desktop;\n"));

    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/plugin/widget/index.htm") >= 1; }, 60000))
        << server.Requested().join(' ').toStdString();
    // The date gives way to the weather every few seconds: the weather's picture and its lines.
    const QImage before = Shot();
    Keep("welcome-date");
    QImage shown;
    EXPECT_TRUE(WaitUntil([&] {
        const QImage now = Shot();
        if (WindowPixels::Differing(now, before, QRect(0, 400, 400, frame.height() - 400)) < 0.01)
            return false;
        Settle();
        shown = Shot();
        return true;
    }, 30000));
    Keep("welcome-weather");

    // A page, then the tool box's settings command, the last tab, the row "设定默认浏览器".
    server.AddPage("/sized", SizedPage("sized"));
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/sized")), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?sized") >= 1; }, 60000));
    Settle();
    OpenToolBox();
    const QImage toolBox = Shot();
    ASSERT_TRUE(ClickAt(ToolCommand(8)));
    SettleFrom(toolBox, 0.3); // the settings page over the page
    const QImage settings = Shot();
    ASSERT_TRUE(ClickAt({ frame.left() + 493, frame.top() + 21 }));
    SettleFrom(settings);
    Keep("settings-before-default");
    ASSERT_TRUE(ClickAt({ frame.left() + 540, frame.top() + 41 + 3 * 68 + 34 }));
    const QString desktop = home.filePath(".local/share/applications/veltrana4-browser.desktop");
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(desktop); }, 20000));
    Settle();
    Keep("settings-after-default");
    EXPECT_TRUE(ReadFile(desktop).contains("\nExec=" + QFile::encodeName(program.filePath("Veltrana4")) + " %u\n"))
        << ReadFile(desktop).toStdString();
    EXPECT_EQ(ReadFile(mimeapps),
        QByteArray("[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/http=veltrana4-browser.desktop;\n"
                   "x-scheme-handler/https=veltrana4-browser.desktop;\n\n[Added Associations]\ntext/html=other.desktop;\n"));
    EXPECT_TRUE(ReadFile(program.filePath("User/Registry.dat")).contains("Veltrana4"));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The settings page's default-browser row, clicked in a browser of `folder` with a home of the
// test's own: then the desktop's own tool, xdg-mime, names the browser's entry for web addresses.
// The user's mimeapps.list is a link into a folder of theirs, and stays one.
class DefaultBrowserProcessTest : public ProvenCommandsProcessTest
{
protected:
    void TearDown() override
    {
        ProvenCommandsProcessTest::TearDown();
        // The manager the browser of another folder started.
        if (!m_folder.isEmpty())
            for (qint64 manager : platform::ProcessIdsOfProgramAt(m_folder + "/VeltranaManager"))
                ::kill(pid_t(manager), SIGKILL);
    }

    void RegisterAndAskXdgMime(const QString& folder)
    {
        m_folder = folder;
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        if (xdgMime.isEmpty())
            GTEST_SKIP() << "xdg-mime is not installed (scripts/setup.sh installs xdg-utils)";
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        SetVariable("HOME", QFile::encodeName(home.path()));
        SetVariable("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        SetVariable("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
        const QString mimeapps = home.filePath(".config/mimeapps.list");
        const QString kept = home.filePath("dotfiles/mimeapps.list");
        ASSERT_TRUE(WriteFile(kept, "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/http=other.desktop;\n"));
        ASSERT_TRUE(QDir().mkpath(home.filePath(".config")));
        ASSERT_TRUE(QFile::link(kept, mimeapps));
        // The other browser's entry, which the desktop names before the registration (and also
        // afterwards, should it not take the new entry's Exec line for a program).
        ASSERT_TRUE(WriteFile(home.filePath(".local/share/applications/other.desktop"),
            "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
            "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n"));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID" })
            environment.remove(QString::fromLatin1(variable));
        environment.insert("XDG_CONFIG_DIRS", home.filePath("none"));
        environment.insert("XDG_DATA_DIRS", home.filePath("none"));
        const auto handler = [&] {
            QProcess query;
            query.setProcessEnvironment(environment);
            query.start(xdgMime, { "query", "default", "x-scheme-handler/http" });
            return query.waitForFinished(20000) ? QString::fromUtf8(query.readAllStandardOutput()).trimmed() : QString();
        };
        ASSERT_EQ(handler(), "other.desktop");

        server.AddPage("/sized", SizedPage("sized"));
        ASSERT_TRUE(StartFrom(folder, {}));
        ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/sized")), 0);
        ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?sized") >= 1; }, 60000));
        Settle();
        OpenToolBox();
        const QImage toolBox = Shot();
        ASSERT_TRUE(ClickAt(ToolCommand(8)));
        SettleFrom(toolBox, 0.3); // the settings page over the page
        const QImage settings = Shot();
        ASSERT_TRUE(ClickAt({ frame.left() + 493, frame.top() + 21 }));
        SettleFrom(settings);
        ASSERT_TRUE(ClickAt({ frame.left() + 540, frame.top() + 41 + 3 * 68 + 34 }));
        const QString desktop = home.filePath(".local/share/applications/veltrana4-browser.desktop");
        EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(desktop) && ReadFile(kept).contains("veltrana4-browser"); }, 20000))
            << ReadFile(kept).toStdString();
        Settle();
        Keep("settings-default-registered");

        EXPECT_EQ(handler(), "veltrana4-browser.desktop") << ReadFile(desktop).toStdString();
        EXPECT_TRUE(QFileInfo(mimeapps).isSymLink()) << "the link was replaced by a file";
        EXPECT_EQ(ReadFile(kept), QByteArray("[Default Applications]\ntext/plain=editor.desktop\n"
                                             "x-scheme-handler/http=veltrana4-browser.desktop;\n"
                                             "x-scheme-handler/https=veltrana4-browser.desktop;\n"));
        EXPECT_EQ(browser->state(), QProcess::Running);
    }

    QString m_folder;
};

TEST_F(DefaultBrowserProcessTest, XdgMimeNamesTheBrowserOfAPlainFolderOnceItIsMadeTheDefault)
{
    RegisterAndAskXdgMime(program.path());
}

TEST_F(DefaultBrowserProcessTest, XdgMimeNamesTheBrowserOfAFolderWithABlankOnceItIsMadeTheDefault)
{
    const QString folder = program.filePath("星澜 浏览器");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : { "Veltrana4", "VeltranaManager" }) {
        ASSERT_TRUE(QFile::copy(program.filePath(name), folder + "/" + name));
        QFile::setPermissions(folder + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    RegisterAndAskXdgMime(folder);
}

} // namespace
