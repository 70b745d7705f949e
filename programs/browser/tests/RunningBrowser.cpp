/*
 * Runs a copy of the browser in a folder of the test's own, works it with synthetic X input as a
 * person would, and judges the result by what can be seen from outside. Input goes through
 * short-lived XTest connections, while keys and buttons held down keep theirs until released.
 * Results come from window pictures, from requests that coloured pages make to a local server, and
 * from trace lines read out of a standard error file. Nearly all waiting rests on one polling loop
 * that keeps Qt events running, so in-process servers can answer meanwhile. The fixture sets up
 * folders, environment and server before any launch, and ends browsers and helper programs
 * afterwards.
 */
#include "RunningBrowser.h"

#include "PagePictures.h"

#include "platform/process/ProcessList.h"
#include "tests/support/ProgramCopy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace browsertest {

// Rows are compared as raw bytes first and pixel by pixel only where they differ, reading each
// pixel as a QRgb, so pictures must have 32-bit pixels. A null picture never counts as unmoved,
// which makes the first look of a polling loop, with nothing to compare to, a "no".
bool Unmoved(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size() || a.format() != b.format())
        return false;
    // Where the two differ: a text caret's blink (a line a few pixels wide) is no movement.
    QRect changed;
    const qsizetype bytes = qsizetype(a.bytesPerLine());
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        if (std::memcmp(p, q, size_t(bytes)) == 0)
            continue;
        const auto* r = reinterpret_cast<const QRgb*>(p);
        const auto* t = reinterpret_cast<const QRgb*>(q);
        for (int x = 0; x < a.width(); ++x)
            if (r[x] != t[x])
                changed |= QRect(x, y, 1, 1);
        // The rectangle only grows, so the answer is settled as soon as it is too large. Changed
        // pixels at x 10 and x 13 span a width of 4 and count as movement, while a caret 2 wide
        // and 18 high does not.
        if (changed.width() > 3 || changed.height() > 40)
            return false;
    }
    return true;
}

// Looks at least once, even when `ms` is 0, and looks again after the last pause before giving up,
// so an effect that comes just at the end still counts. The return value is that of the last look.
bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    QElapsedTimer waited;
    waited.start();
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired()) {
        // Between two looks the test's own servers answer at once. Most effects come within a
        // moment, so the first second is looked at often; after that a look a tenth of a second
        // is enough, and a long wait no longer keeps the machine busy with window pictures and
        // questions to the browser.
        QTimer next;
        next.setSingleShot(true);
        const qint64 pace = waited.elapsed() < 1000 ? 20 : 100;
        // The pause is cut to what is left of the deadline: with 7 ms remaining the next look
        // comes after 7 ms, not 20 or 100.
        next.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, pace)));
        // WaitForMoreEvents sleeps until something happens, and the timer's own timeout is such an
        // event, so the loop wakes up even when nothing else arrives.
        while (next.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return held;
}

// The page reports itself by requesting /painted with its title, from the second of two nested
// animation frames, so a first frame has gone by before the request. WaitPainted counts these
// requests. Title and colour go in unescaped, so they must be plain words fit for HTML, a script
// string and an address.
QByteArray ColourPage(const char* title, const char* colour)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:0;background:" + colour
        + ";height:100vh;overflow:hidden'><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
          " fetch('/painted?" + title + "').catch(() => {})));</script></body></html>";
}

// Matches the path alone or followed by a query: "/painted" counts both "/painted" and
// "/painted?green", but not "/paintedx". A path that already holds a query, as WaitPainted passes
// it, matches as it stands.
int Count(const QStringList& requests, const QString& path)
{
    int n = 0;
    for (const QString& r : requests)
        n += r == path || r.startsWith(path + QLatin1Char('?')) ? 1 : 0;
    return n;
}

namespace {

// A Latin-1 character's keysym equals its code, so characters can be passed as they are. Shift is
// worked out from the keyboard map: the key for 'A' gives 'a' when unshifted, which differs, so
// Shift is held around it. Keysyms from 0x100 up, such as Return, are never shifted.
void Press(Display* display, KeySym sym)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display, sym);
    const bool shifted = sym < 0x100 && XkbKeycodeToKeysym(display, code, 0, 0) != sym;
    if (shifted)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    // Xlib buffers requests; without this round trip the key would still be waiting here during
    // the pause instead of reaching the display before it.
    XSync(display, False);
    QThread::msleep(15); // the typing hand's pace between two keys
}

} // namespace

// Only moves the pointer and types, without a click, so the keyboard focus must already be where
// the text should go. Bytes are sent as Latin-1 keysyms and newlines are not translated as in
// QueueTyped; `enter` presses Return at the end.
bool TypeAt(const QPoint& at, const QByteArray& text, bool enter)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Screen -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    for (char c : text)
        Press(display, static_cast<KeySym>(static_cast<unsigned char>(c)));
    if (enter)
        Press(display, XK_Return);
    XCloseDisplay(display);
    return true;
}

// Presses one key inside its modifiers, and adds no Shift of its own: a caller who needs it lists
// it. Control and Shift with T go down as Control, Shift, T and come up as T, Shift, Control.
bool Key(unsigned long keysym, const std::vector<unsigned long>& modifiers)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    for (unsigned long m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *m), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    QThread::msleep(15);
    return true;
}

// Buttons are numbered as X does: 1 left, 2 middle, 3 right. True means the display took the
// events, not that the program has acted on them; the caller waits for the effect.
bool ClickAt(const QPoint& at, int button)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XSync(display, False);
    // The pauses of a click are the hand's own timing (it comes to rest, the button is down a
    // moment), not waits for the program: what a click needs is waited for before it is given.
    QThread::msleep(30);
    XTestFakeButtonEvent(display, unsigned(button), True, CurrentTime);
    XSync(display, False);
    QThread::msleep(30);
    XTestFakeButtonEvent(display, unsigned(button), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    QThread::msleep(15);
    return true;
}

bool MoveTo(const QPoint& at)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    // The hand comes to rest before it goes on (the display keeps the order of the pointer's
    // moves and the keys: this is the person's pace, no wait for the program).
    QThread::msleep(60);
    return true;
}

namespace {

// Queues `text` as TypePaced types it, each key `gapMs` after the one before.
void QueueTyped(Display* display, const QByteArray& text, int gapMs)
{
    // The gap belongs to the first event of each character: to Shift where it is needed, otherwise
    // to the key itself. With a gap of 100, "aB" puts a down at 100 and up at 120, then Shift and
    // b down at 220 and both up at 240. One character thus takes the gap plus 20 ms.
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    // The server holds each request back by its delay, so the pace is the display's own.
    for (char c : text) {
        // Tab and newline become the Tab and Return keys, whose keysyms lie above 0x100 and so
        // never ask for Shift.
        const KeySym sym = c == '\t' ? XK_Tab : c == '\n' ? XK_Return : static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(display, sym);
        const bool shifted = sym < 0x100 && XkbKeycodeToKeysym(display, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(display, shift, True, static_cast<unsigned long>(gapMs));
        XTestFakeKeyEvent(display, code, True, shifted ? 0 : static_cast<unsigned long>(gapMs));
        XTestFakeKeyEvent(display, code, False, 20);
        if (shifted)
            XTestFakeKeyEvent(display, shift, False, 0);
    }
}

} // namespace

// Returns only when everything has been typed, as XSync waits for an answer the server gives after
// the delayed keys. Qt events are not handled in that time.
bool TypePaced(const QByteArray& text, int gapMs)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    QueueTyped(display, text, gapMs);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// Clicks the left button at each point, release to release `gapMs` apart, with the delays held by
// the display. `lastReleaseAt` may be null; otherwise it gets the server time of the last release,
// comparable with the times in other X events.
bool ClicksPaced(const std::vector<QPoint>& points, int gapMs, int leadMs, unsigned long* lastReleaseAt)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A window of the test's own, whose property change tells the display's time.
    const Window clock = lastReleaseAt ? XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0) : 0;
    // The mask must be chosen before the property changes, or no event would be sent and the wait
    // for it below would not end.
    if (clock)
        XSelectInput(display, clock, PropertyChangeMask);
    // A click is the pointer coming to rest and the button down a moment: the rest of the gap.
    const unsigned long rest = gapMs > 60 ? static_cast<unsigned long>(gapMs - 60) : 0;
    // `leadMs` replaces the rest before the first click only; CurrentTime is 0, that is, no delay.
    const unsigned long lead = leadMs > 0 ? static_cast<unsigned long>(leadMs) : CurrentTime;
    for (size_t i = 0; i < points.size(); ++i) {
        // With a gap of 200 the rest is 140, then 30 until the button is down and 30 until it is
        // up, 200 in all. A gap of 60 or less leaves no rest, and the clicks follow each other
        // every 60 ms.
        XTestFakeMotionEvent(display, -1, points[i].x(), points[i].y(), i == 0 ? lead : rest);
        XTestFakeButtonEvent(display, 1, True, 30);
        XTestFakeButtonEvent(display, 1, False, 30);
    }
    if (clock) {
        // The display takes this request only once it has made the last release (it holds the
        // test's requests back by each click's delays), so its time is the release's, to the
        // millisecond.
        const Atom atom = XInternAtom(display, "VELTRANA_TEST_CLOCK", False);
        // Appending no bytes changes nothing in the property, yet still makes the server send a
        // PropertyNotify with its time.
        XChangeProperty(display, clock, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    }
    // False keeps arrived events in the queue; discarding them here would lose the one the next
    // step waits for.
    XSync(display, False);
    if (clock) {
        XEvent event;
        XWindowEvent(display, clock, PropertyChangeMask, &event);
        *lastReleaseAt = event.xproperty.time;
        XDestroyWindow(display, clock);
    }
    XCloseDisplay(display);
    return true;
}

// Types `typedFirst`, then presses the key and leaves it down. The connection stays open in
// `m_display` for the release. After typed text the press comes one gap after the last key;
// without text it comes at once.
HeldKey::HeldKey(unsigned long keysym, const QByteArray& typedFirst, int gapMs)
{
    Display* display = XOpenDisplay(nullptr);
    m_display = display;
    if (!display)
        return;
    m_code = XKeysymToKeycode(display, keysym);
    QueueTyped(display, typedFirst, gapMs);
    XTestFakeKeyEvent(display, m_code, True, typedFirst.isEmpty() ? CurrentTime : static_cast<unsigned long>(gapMs));
    XSync(display, False);
}

// Lets the key go even when a test leaves early, so that it does not stay down for whatever runs
// next.
HeldKey::~HeldKey()
{
    Release();
}

// A null `m_display` means either that the display never opened or that the key is already up, so
// a second call, such as the destructor's after an explicit release, does nothing.
void HeldKey::Release()
{
    Display* display = static_cast<Display*>(m_display);
    if (!display)
        return;
    XTestFakeKeyEvent(display, m_code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    m_display = nullptr;
}

// Hands the text to the sending program on its standard input and returns that program's exit
// code, or -1 if it did not start or did not finish within 30 seconds.
int Send(const QString& text)
{
    QProcess send;
    send.start(testsupport::ProgramFile(SEND_BINARY), { "--timeout", "20000", "bravikVeltrana", "VeltranaConfig", "-" });
    send.write(text.toUtf8());
    // Closes the input once the text is written, so a program reading to the end of its input gets
    // there.
    send.closeWriteChannel();
    if (!send.waitForFinished(30000))
        return -1;
    return send.exitCode();
}

int SendAppCommand(const QString& message, const QString& app)
{
    return Send(QStringLiteral("veltranaapp://APPNAME=") + app + QStringLiteral("\\\\\\MSG=") + message
                + QStringLiteral("\\\\\\"));
}

// Makes the missing folders above the file and replaces what it held. A short write counts as
// failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that is missing or can't be opened reads the same as an empty one; TabTitles relies on
// this and takes both as "no answer yet".
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Follows the largest picture of the process until it has stayed the same four times running,
// which takes at least five looks, as the first has nothing to compare to. Returns an empty
// rectangle if it does not settle within `ms` or if no window is large enough to be the frame.
QRect SettledWindow(WindowPixels& pixels, qint64 pid, int ms)
{
    QImage last;
    int still = 0;
    const bool settled = WaitUntil([&] {
        const QList<QImage> pictures = pixels.Grab(pid);
        QImage now;
        for (const QImage& p : pictures)
            if (p.width() * p.height() > now.width() * now.height())
                now = p;
        still = !now.isNull() && Unmoved(now, last) ? still + 1 : 0;
        last = now;
        QThread::msleep(250);
        return still >= 4;
    }, ms);
    if (!settled)
        return {};
    // The frame, not its (larger) shadow nor a small pop-up.
    QRect frame;
    // The smallest place of at least 400 by 300 wins: of a 1020 by 720 shadow, a 1000 by 700 frame
    // and a 253 by 78 tip, the frame is taken.
    for (const QRect& r : pixels.Places(pid))
        if (r.width() >= 400 && r.height() >= 300 && (frame.isEmpty() || r.width() * r.height() < frame.width() * frame.height()))
            frame = r;
    return frame;
}

// `times` is a total over the requests the server lists, not a number of new ones since the call.
bool WaitPainted(const pageview::LocalPageServer& server, const QString& title, int times)
{
    return WaitUntil([&] { return Count(server.Requested(), QStringLiteral("/painted?") + title) >= times; }, 60000);
}

// The condition never holds, so the whole time passes, but with events handled throughout; a plain
// sleep would stop the test's own servers from answering.
void Pause(int ms)
{
    WaitUntil([] { return false; }, ms);
}

// Presses at `from`, moves in equal parts and releases at `to`. From x 100 to 200 in 4 steps the
// pointer stops at 125, 150, 175 and 200. `steps` must be at least 1, or the button goes up where
// it went down.
bool Drag(const QPoint& from, const QPoint& to, int steps)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, from.x(), from.y(), CurrentTime);
    XSync(display, False);
    // The 40 ms steps (and the rest before the release) are the hand's own pace in its drag.
    QThread::msleep(40);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    for (int i = 1; i <= steps; ++i) {
        QThread::msleep(40);
        const QPoint at = from + (to - from) * i / steps;
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XSync(display, False);
    }
    QThread::msleep(80);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// Like HeldKey, keeps its connection open until the release. If the display does not open,
// `m_display` stays null and the later calls do nothing.
HeldButton::HeldButton(const QPoint& at, unsigned button)
    : m_button(button)
{
    Display* display = XOpenDisplay(nullptr);
    m_display = display;
    if (!display)
        return;
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XSync(display, False);
    QThread::msleep(40); // the hand comes to rest before it presses
    XTestFakeButtonEvent(display, m_button, True, CurrentTime);
    XSync(display, False);
}

HeldButton::~HeldButton()
{
    Release();
}

// Adds no pause of its own, so the caller sets the pace of the movement.
void HeldButton::MoveTo(const QPoint& at)
{
    Display* display = static_cast<Display*>(m_display);
    if (!display)
        return;
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XSync(display, False);
}

// The button comes up wherever the pointer was last moved to. Clearing `m_display` keeps the
// destructor from releasing twice.
void HeldButton::Release()
{
    Display* display = static_cast<Display*>(m_display);
    if (!display)
        return;
    XTestFakeButtonEvent(display, m_button, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    m_display = nullptr;
}

// The first pause gives a change time to begin; without it two equal pictures of the old state
// would end the wait. After that, two pictures in a row that match are enough. It gives up
// silently after 15 seconds.
void SettlePicture(const std::function<QImage()>& picture, int ms)
{
    Pause(ms);
    QImage last = picture();
    WaitUntil([&] {
        Pause(200);
        const QImage now = picture();
        // Unmoved says no to a null picture, so two null ones in a row are accepted here as
        // settled.
        const bool still = now.isNull() ? last.isNull() : Unmoved(now, last);
        last = now;
        return still;
    }, 15000);
}

// Needs three matches in a row, hence at least four pictures, and starts over at every movement or
// missing picture. There is no result: after 15 seconds the caller goes on either way.
void WaitStill(WindowPixels& pixels, qint64 pid, const QSize& size)
{
    QImage last;
    int same = 0;
    WaitUntil([&] {
        QThread::msleep(150);
        const QImage now = pixels.GrabSized(pid, size);
        same = !now.isNull() && Unmoved(now, last) ? same + 1 : 0;
        last = now;
        return same >= 3;
    }, 15000);
}

// Windows are told apart by their whole rectangle, so a known window that has moved or changed
// size counts as new if it fits within `most`. The new window is given time to stop changing
// before its place is returned; the result is empty if none came in 20 seconds.
QRect WaitNewWindow(WindowPixels& pixels, qint64 pid, const QList<QRect>& known, const QSize& most)
{
    QRect window;
    WaitUntil([&] {
        for (const QRect& r : pixels.Places(pid))
            if (!known.contains(r) && r.width() <= most.width() && r.height() <= most.height())
                window = r;
        return !window.isEmpty();
    }, 20000);
    if (!window.isEmpty())
        WaitStill(pixels, pid, window.size());
    return window;
}

// Gives the bounding rectangle of all matching pixels, whatever lies between them: matches at
// (10,10) and (200,50) give 191 by 41. `steps` is the tolerance for each channel, so red 63 with 8
// steps accepts 55 to 71. An empty `within` means the whole picture, and no match gives an empty
// rectangle.
QRect AreaOf(const QImage& image, const QColor& colour, int steps, QRect within)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect r = within.isEmpty() ? rgb.rect() : within.intersected(rgb.rect());
    const auto near = [&](QRgb pixel) {
        return qAbs(qRed(pixel) - colour.red()) <= steps && qAbs(qGreen(pixel) - colour.green()) <= steps
            && qAbs(qBlue(pixel) - colour.blue()) <= steps;
    };
    QRect area;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(rgb.pixel(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

// Returns the share, 0 to 1, of sampled pixels that differ. Pictures that are null or of different
// sizes give 0, the same as no change, so callers must not read 0 as proof that both are alike.
double Changed(const QImage& a, const QImage& b, QRect region)
{
    if (a.isNull() || a.size() != b.size())
        return 0;
    if (region.isNull())
        region = a.rect();
    region &= a.rect();
    int changed = 0;
    int all = 0;
    // Every second pixel of every second row is enough: 100 by 100 pixels give 2500 samples.
    for (int y = region.top(); y <= region.bottom(); y += 2) {
        for (int x = region.left(); x <= region.right(); x += 2) {
            ++all;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The three channel differences are added up: 10, 10 and 4 make 24 and still count as
            // equal, 25 does not.
            changed += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24;
        }
    }
    return all ? double(changed) / all : 0;
}

// Waits for a picture that differs from `before` in the region by more than `share` and, as a
// whole, has stopped changing for three looks running. A picture of another size than `before`
// never counts as changed.
QImage WaitChangedPicture(const std::function<QImage()>& picture, const QImage& before, double share, QRect region)
{
    QImage now;
    QImage last;
    int still = 0;
    WaitUntil([&] {
        now = picture();
        // A blinking caret is no movement.
        still = Changed(before, now, region) > share && !last.isNull() && Changed(last, now) < 0.001 ? still + 1 : 0;
        last = now;
        QThread::msleep(150);
        return still >= 3;
    }, 20000);
    // Judges the last picture alone: after a timeout one that changed enough is still returned,
    // even if it never came to rest. A null picture means the change did not come.
    return Changed(before, now, region) > share ? now : QImage();
}

// The tip is expected in the middle of the frame, 253 by 78. In a frame of 1000 by 700 it lies at
// 374,311 and the part looked at is 16 by 16 from 406,341. `framePart` takes places relative to
// the frame.
bool SettingsTipShown(const QSize& frame, const std::function<QImage(const QRect&)>& framePart)
{
    // Its blue disc on the screen.
    const QRect hint(qRound(frame.width() / 2.0 - 253 / 2.0), qRound(frame.height() / 2.0 - 78 / 2.0), 253, 78);
    const QRect disc(hint.left() + 32, hint.center().y() - 8, 16, 16);
    const QImage picture = framePart(disc);
    if (picture.size() != disc.size())
        return false;
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            blue += qAbs(qRed(p) - 46) <= 16 && qAbs(qGreen(p) - 134) <= 16 && qAbs(qBlue(p) - 222) <= 16 ? 1 : 0;
        }
    // Of the 256 pixels at least 77 must be close to the blue, so a few stray pixels of that
    // colour do not pass for the tip.
    return blue > disc.width() * disc.height() * 3 / 10;
}

// Follows the tip through three stages, each waited for only if the one before was reached:
// painted at 100, faded to 10 or less, gone from the screen. `from` is the number of trace lines
// to pass over, so that a tip shown earlier is not counted.
bool WaitSettingsTipComeAndGo(const std::function<QStringList()>& trace, int from, const QSize& frame,
    const std::function<QImage(const QRect&)>& framePart)
{
    const QRect hint(qRound(frame.width() / 2.0 - 253 / 2.0), qRound(frame.height() / 2.0 - 78 / 2.0), 253, 78);
    const QString place = QStringLiteral("%1,%2 %3x%4").arg(hint.x()).arg(hint.y()).arg(hint.width()).arg(hint.height());
    // The opacities the tip was painted at, with repeated paints of one step as one; a paint
    // elsewhere than in the middle of the frame counts as none.
    const auto painted = [&] {
        QList<int> steps;
        for (const QString& value : After(trace().mid(from), QStringLiteral("painted Set_Tip at "))) {
            // In a 1000 by 700 frame a value must begin with "374,311 253x78 "; its last word is
            // then the opacity. Any other place becomes -1.
            const int opacity = value.startsWith(place + QLatin1Char(' ')) ? value.section(QLatin1Char(' '), -1).toInt() : -1;
            if (steps.isEmpty() || steps.last() != opacity)
                steps << opacity;
        }
        return steps;
    };
    // Both waits refill this list at every look, so the checks after them see the paints as of the
    // last look.
    QList<int> steps;
    const bool came = WaitUntil([&] { return (steps = painted()).contains(100); }, 30000);
    EXPECT_TRUE(came) << "no settings tip painted in the middle of the frame";
    // Full strength first, then only weaker through steps between, down to the last one drawn
    // before the tip goes (at nothing it is not drawn).
    const bool faded = came && WaitUntil([&] { return qBound(0, (steps = painted()).last(), 10) == steps.last(); }, 30000);
    EXPECT_TRUE(!came || faded) << "the settings tip did not fade out";
    QString text;
    for (int step : steps)
        text += QLatin1Char(' ') + QString::number(step);
    SCOPED_TRACE("the tip was painted at" + text.toStdString());
    int between = 0;
    // Each step must be weaker than the one before. Paints at 100, 70, 40 and 10 give two steps
    // between, the least accepted; the 10 itself is not counted as one.
    for (int i = 1; i < steps.size(); ++i) {
        EXPECT_LT(steps[i], steps[i - 1]) << "painted out of order";
        between += steps[i] > 10 && steps[i] < 100 ? 1 : 0;
    }
    if (faded) {
        EXPECT_EQ(steps.first(), 100);
        EXPECT_GE(between, 2) << "no steps between";
        EXPECT_FALSE(steps.contains(-1)) << "painted elsewhere than in the middle of the frame";
    }

    // Gone: its blue disc is no longer on the screen.
    const bool went = faded && WaitUntil([&] { return !SettingsTipShown(frame, framePart); }, 30000);
    EXPECT_TRUE(!faded || went) << "the settings tip stayed";
    // Tells only whether the three stages were reached. A wrong order or too few steps is reported
    // by the checks above and does not change this value.
    return came && faded && went;
}

// Saves only when the environment names a folder, so ordinary runs leave no pictures behind.
void Keep(const QImage& picture, const char* name)
{
    const QByteArray dir = qgetenv("VELTRANA_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    picture.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

// Puts the windows of the process together into one picture as they lie on the screen, with 8
// pixels of grey around the frame. A frame at 100,50 of 1000 by 700 gives a canvas of 1016 by 716
// on which the frame starts at 8,8.
void KeepWindows(WindowPixels& pixels, qint64 pid, const QRect& frame, const char* folderVariable, const char* name)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        return;
    const QList<QImage> pictures = pixels.Grab(pid);
    const QList<QRect> places = pixels.Places(pid);
    const QRect area = frame.adjusted(-8, -8, 8, 8);
    QImage canvas(area.size(), QImage::Format_RGB32);
    canvas.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&canvas);
    // The shadow, larger than the frame, goes under it; menus lie over both.
    QList<int> order;
    // Pictures and places are asked for separately and paired by index; stopping at the shorter
    // list keeps the index inside both if a window came or went in between.
    for (int i = 0; i < pictures.size() && i < places.size(); ++i)
        order << i;
    // The largest is painted first; windows of equal size keep the order they were listed in.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return places[a].width() * places[a].height() > places[b].width() * places[b].height();
    });
    for (int i : order)
        painter.drawImage(places[i].topLeft() - area.topLeft(), pictures[i]);
    painter.end();
    QDir().mkpath(folder);
    canvas.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

std::string DesktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Bare:
        return "NoWindowManager";
    case Desktop::WindowManager:
        return "Openbox";
    case Desktop::Compositing:
        return "OpenboxAndXcompmgr";
    }
    return "Unknown";
}

// GoogleTest finds this by the enum's namespace and uses it to print a value in its messages, so
// it must stay in the same namespace as Desktop.
void PrintTo(Desktop desktop, std::ostream* out)
{
    *out << DesktopName(desktop);
}

namespace {

// A window manager has said so on the root window; a compositing manager owns its selection.
bool DesktopTaken(Display* display, bool compositor)
{
    // The selection's name ends in the screen number, so this asks about screen 0.
    if (compositor)
        return XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", False)) != 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool taken = XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data)
            == Success
        && data && count == 1;
    // Xlib allocates the property's value, and the caller has to free it; this comes after `taken`
    // has been worked out from it.
    if (data)
        XFree(data);
    return taken;
}

} // namespace

// Starts the programs one by one and goes on only when each has taken its role on the display, so
// the compositing manager finds the window manager in place. Bare needs no program, only a display
// that opens. `why` is written on failure only and must not be null.
bool DesktopPrograms::Start(Desktop desktop, std::string* why)
{
    struct Program
    {
        const char* name;
        QStringList arguments;
        bool compositor;
    };
    QList<Program> programs;
    if (desktop != Desktop::Bare)
        programs.append({ "openbox", { QStringLiteral("--sm-disable") }, false });
    if (desktop == Desktop::Compositing)
        programs.append({ "xcompmgr", {}, true });
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        *why = "no display";
        return false;
    }
    bool started = true;
    for (const Program& program : programs) {
        if (QStandardPaths::findExecutable(QLatin1String(program.name)).isEmpty()) {
            *why = std::string(program.name) + " is not installed (scripts/setup.sh installs it)";
            started = false;
            break;
        }
        // Stored before it is started, so the destructor ends it even when a later step fails.
        m_programs.push_back(std::make_unique<QProcess>());
        m_programs.back()->start(QLatin1String(program.name), program.arguments);
        if (!m_programs.back()->waitForStarted()
            || !WaitUntil([&] { return DesktopTaken(display, program.compositor); }, 30000)) {
            *why = std::string(program.name) + " did not take the display";
            started = false;
            break;
        }
    }
    XCloseDisplay(display);
    return started;
}

DesktopPrograms::~DesktopPrograms()
{
    // The compositing manager first, as it came last.
    for (auto it = m_programs.rbegin(); it != m_programs.rend(); ++it) {
        QProcess& program = **it;
        if (program.state() == QProcess::NotRunning)
            continue;
        // Asks the program to end first and kills it only if it is still there after 10 seconds.
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
    }
}

// A failed ASSERT leaves the function at once, so the later steps can count on the folders, the
// copied programs and the server.
void RunningBrowserTest::SetUp()
{
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(runtime.isValid());
    // A copy, not a link: the program folder is the folder of the executable itself.
    ASSERT_TRUE(QFile::copy(testsupport::ProgramFile(BROWSER_BINARY), program.filePath("Veltrana4")));
    QFile::setPermissions(program.filePath("Veltrana4"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The browser starts its manager and checks for it whenever its page form is shown.
    ASSERT_TRUE(QFile::copy(testsupport::ProgramFile(MANAGER_BINARY), program.filePath("VeltranaManager")));
    QFile::setPermissions(program.filePath("VeltranaManager"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set in the test's own environment before any launch, so that every browser started from here
    // inherits it.
    qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ASSERT_TRUE(server.Start());
    server.AddPage("/green", ColourPage("green", "#3fa34d"));
    server.AddPage("/red", ColourPage("red", "#c53030"));
    // An empty page, there so that the coloured pages' report has an address to go to.
    server.AddPage("/painted", "");
}

// Browsers go first, then the helpers. Those are looked up by their full path in this test's
// folder, so programs of the same name running from elsewhere are left alone.
void RunningBrowserTest::TearDown()
{
    for (auto& p : processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    // The manager ends with its browser; one still there is ended here, with any worker.
    for (const char* name : { "VeltranaManager", "VeltranaDownloader", "VeltranaScreenshot", "VeltranaRepairNet" })
        for (qint64 pid : platform::ProcessIdsOfProgramAt(program.filePath(name)))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    qunsetenv("VELTRANA_RUNTIME_DIR");
}

// Opens a page and returns the frame's place, or an empty rectangle if the page was not painted or
// the window did not settle.
QRect RunningBrowserTest::StartSettled(const QString& path, const QString& title, WindowPixels& pixels,
                                       QProcess** started)
{
    QProcess* browser = Launch({ server.Url(path) });
    // Handed over before the waits, so the caller has the process even when the result is empty.
    if (started)
        *started = browser;
    if (!WaitPainted(server, title))
        return {};
    return SettledWindow(pixels, browser->processId());
}

// Asks the browser through the sending program and reads the answer from a file. The old file is
// removed before asking, so whatever appears afterwards belongs to this question. The sender's
// exit code is not looked at: a failed send shows as an empty result after 10 seconds.
QByteArray RunningBrowserTest::TabTitles()
{
    const QString file = program.filePath(QStringLiteral("Temp/pagetitle.tmp"));
    QFile::remove(file);
    SendAppCommand(QStringLiteral("veltrana.re.allpagetitle"));
    // The file is written whole once the browser has the answer (an empty one is no answer yet).
    WaitUntil([&] { return QFile::exists(file) && !ReadFile(file).isEmpty(); }, 10000);
    return ReadFile(file);
}

// Every look asks the browser anew and may itself wait for the answer, so the call can last longer
// than `ms`. The last titles are returned whether or not they were the wanted ones, for the caller
// to check.
QByteArray RunningBrowserTest::TabTitlesOnce(const std::function<bool(const QByteArray&)>& wanted, int ms)
{
    QByteArray titles;
    WaitUntil([&] { return wanted(titles = TabTitles()); }, ms);
    return titles;
}

// The fixture owns the process; the returned pointer stays good as the list grows, since the list
// holds pointers and not the processes themselves. A failed start is recorded as a test failure,
// but the pointer is returned all the same.
QProcess* RunningBrowserTest::Launch(const QStringList& arguments)
{
    processes.push_back(std::make_unique<QProcess>());
    QProcess* p = processes.back().get();
    if (traced) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        TraceInto(p, env);
        p->setProcessEnvironment(env);
    } else {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    p->setWorkingDirectory(runtime.path());
    p->start(program.filePath("Veltrana4"), arguments);
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
}

// Switches tracing on for this one launch and then puts the flag back, so later launches follow
// the fixture's own setting.
QProcess* RunningBrowserTest::LaunchWithDebugTrace(const QStringList& arguments)
{
    const bool was = traced;
    traced = true;
    QProcess* p = Launch(arguments);
    traced = was;
    return p;
}

// Must run before the process starts, as the channel mode and the error file take effect at the
// start. The environment is only filled in here; Launch hands it to the process. Files are
// numbered by the traces so far: trace-1.txt, trace-2.txt.
void RunningBrowserTest::TraceInto(QProcess* p, QProcessEnvironment& env)
{
    env.insert(QStringLiteral("VELTRANA_TRACE"), QStringLiteral("1"));
    p->setProcessChannelMode(QProcess::ForwardedOutputChannel); // nothing left in a pipe unread
    TraceFile file;
    file.path = m_traces.filePath(QStringLiteral("trace-%1.txt").arg(m_traceFiles.size() + 1));
    p->setStandardErrorFile(file.path);
    m_traceFiles.emplace_back(p, file);
}

// Reads the trace from its end, so the latest placement of the question decides. Both rectangles
// are filled in as soon as a placement is found, even when the answer is false because the
// question is not armed.
bool RunningBrowserTest::InstallCardCounts(QRect* face, QRect* install)
{
    static const QRegularExpression placed(QStringLiteral(
        "store question placed: card (\\d+),(\\d+),(\\d+),(\\d+) 取消 \\S+ 安装 (\\d+),(\\d+),(\\d+),(\\d+)"));
    const QStringList lines = DebugTraceLines();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch m = placed.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        const auto rect = [&](int first) {
            return QRect(m.captured(first).toInt(), m.captured(first + 1).toInt(), m.captured(first + 2).toInt(),
                m.captured(first + 3).toInt());
        };
        *face = rect(1);
        *install = rect(5);
        // Armed since it was placed, and not waiting again since.
        qsizetype armed = -1, waits = -1;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            if (lines.at(j).contains(QStringLiteral("store question armed on ")))
                armed = j;
            else if (lines.at(j).contains(QStringLiteral("store question waits")))
                waits = j;
        }
        return armed > waits;
    }
    return false;
}

// The button's place in the trace is used as relative to the frame, so the frame's corner is added
// to get the screen point. If the question does not count within 20 seconds nothing is clicked,
// and the last 40 trace lines are printed to show how far it came.
bool RunningBrowserTest::ClickInstallOnceItCounts(const QRect& frame)
{
    QRect face, install;
    const bool counts = WaitUntil([&] { return InstallCardCounts(&face, &install); }, 20000);
    if (!counts) {
        const QStringList lines = DebugTraceLines();
        fprintf(stderr, "no install question that counts; the trace ends with:\n%s\n",
            qPrintable(lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join(QLatin1Char('\n'))));
    }
    return counts && ClickAt(frame.topLeft() + install.center());
}

// Returns all complete lines of one process so far, or of the latest traced one when `p` is null.
// Lines are only ever appended, so a position noted from one call, such as the `from` of
// WaitSettingsTipComeAndGo, still fits the next.
QStringList RunningBrowserTest::DebugTraceLines(const QProcess* p)
{
    const auto it = std::find_if(m_traceFiles.rbegin(), m_traceFiles.rend(),
        [p](const auto& traced) { return !p || traced.first == p; });
    if (it == m_traceFiles.rend())
        return {};
    // A reference, as the read position, the unfinished line and the collected lines must last
    // until the next call.
    TraceFile& trace = it->second;
    QFile file(trace.path);
    if (file.open(QIODevice::ReadOnly) && file.seek(trace.read)) {
        const QByteArray more = file.readAll();
        trace.read += more.size();
        trace.part += more;
        // Only whole lines are taken over. If "ab\ncd" is read, "ab" becomes a line and "cd"
        // waits; when "e\n" follows, the next line is "cde". Decoding whole lines also keeps a
        // UTF-8 character from being cut in two.
        const qsizetype end = trace.part.lastIndexOf('\n');
        if (end >= 0) {
            for (const QByteArray& line : trace.part.left(end).split('\n'))
                trace.lines << QString::fromUtf8(line);
            trace.part.remove(0, end + 1);
        }
    }
    return trace.lines;
}

// Keeps only lines that begin with the prefix, in their order, and returns what follows it; a
// prefix further along a line does not count.
QStringList After(const QStringList& lines, const QString& prefix)
{
    QStringList values;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            values << line.mid(prefix.size());
    return values;
}

} // namespace browsertest
