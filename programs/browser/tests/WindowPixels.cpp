/*
 * Captures what a process has drawn in its X11 windows and measures the colours in the result. A
 * walk from the root window finds the windows by their process id and hands each to a callback,
 * which takes its picture or notes its place and title. Pictures come from one helper that
 * redirects a window the first time it is asked for and remembers its id for as long as the
 * connection lives. X errors are silenced during a walk or a single grab, because a window can
 * vanish at any step. The measuring functions work on finished images and need no display.
 */
#include "WindowPixels.h"

#include "tests/support/XPicture.h"

#include <functional>

#include <QColor>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace {

Display* Dpy(void* display)
{
    return static_cast<Display*>(display);
}

qint64 WindowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The result stays -1 when the property is absent or has another form, which the window walk
    // takes as leave to look inside that window.
    qint64 pid = -1;
    // Xlib hands back format 32 items as unsigned long, even where that is 64 bits wide, hence the
    // cast below.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success
        && data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

QString WindowTitle(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    // The length counts 32-bit units, so at most 4096 bytes of title are read; the item count for
    // format 8 is in bytes.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success
        && data && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return title;
}

// A window may go between the question and the picture: its errors are expected, not fatal.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

WindowPixels::WindowPixels()
{
    Display* display = XOpenDisplay(nullptr);
    m_display = display;
    // Without a display the object stays usable: m_display is null and the grabbing and listing
    // methods return empty results.
    if (!display)
        return;
    int event = 0;
    int error = 0;
    m_composite = XCompositeQueryExtension(display, &event, &error);
}

WindowPixels::~WindowPixels()
{
    // Closing the connection ends the redirections it made.
    if (m_display)
        XCloseDisplay(Dpy(m_display));
}

// Callers must have checked m_display and installed IgnoreErrors first, since Xlib's default
// handler ends the program on an error such as a window that has just closed.
QImage WindowPixels::Picture(unsigned long window, const QRect& area)
{
    Display* display = Dpy(m_display);
    if (m_composite && !m_redirected.contains(window)) {
        // From now on the server keeps the window's own pixels; the window is asked to draw them
        // again, so a later picture holds them.
        XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
        // Requests are buffered, so this waits until the server has handled the redirection before
        // the pixels are asked for.
        XSync(display, False);
        m_redirected.insert(window);
    }
    // The server refuses a rectangle that reaches outside the window, or a window no longer
    // viewable; the image is then null.
    XImage* image = XGetImage(display, window, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
        AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result = testsupport::ToQImage(image);
    XDestroyImage(image);
    return result;
}

double WindowPixels::Differing(const QImage& a, const QImage& b, QRect area)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 1;
    // An area wholly outside the picture becomes empty here, so nothing is sampled and the result
    // is 0.
    area = area.isEmpty() ? a.rect() : area.intersected(a.rect());
    int differ = 0;
    int all = 0;
    // QRect's bottom and right are inclusive, hence <=. An area of 5 by 3 pixels gives columns 0,
    // 2, 4 and rows 0, 2, so 6 samples; 3 unequal ones return 0.5.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2, ++all)
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return all ? double(differ) / all : 0;
}

namespace {

// Calls `visit` for each shown top-level window of `pid`, X errors of windows that go meanwhile
// ignored. Under a reparenting window manager a top-level window lies inside the manager's own
// frame, a child of the root that carries no process of its own.
void ForEachShownWindow(
    Display* display, qint64 pid, const std::function<void(Window window, const XWindowAttributes&)>& visit)
{
    // The handler belongs to the whole process, not to this connection, so the previous one is
    // kept and put back at the end.
    XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    // Depth 0 looks at the root's children and depth 2 is the last level entered, so a window is
    // found up to three levels below the root. The std::function lets the lambda call itself.
    const std::function<void(Window, int)> visitChildren = [&](Window parentWindow, int depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // An InputOnly window has no pixels, and a window under an unmapped ancestor is not
            // viewable; both are passed over together with their children.
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable
                || attributes.c_class != InputOutput)
                continue;
            const qint64 owner = WindowPid(display, children[i], pidAtom);
            // A matching window is not searched further, so its own child windows are not reported
            // separately. One that names another process is not entered either.
            if (owner == pid)
                visit(children[i], attributes);
            else if (owner < 0 && depth < 2)
                visitChildren(children[i], depth + 1);
        }
        if (children)
            XFree(children);
    };
    visitChildren(DefaultRootWindow(display), 0);
    // Errors arrive later than the requests that cause them; this collects those still under way
    // while they are ignored, before the old handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
}

} // namespace

// The walk sees siblings from the bottom of the stacking order upwards, so among windows of equal
// size under one parent the lowest comes first.
QImage WindowPixels::GrabSized(qint64 pid, const QSize& size, const QRect& part)
{
    const QList<QImage> pictures = Pictures(pid, size, part);
    return pictures.isEmpty() ? QImage() : pictures.first();
}

QList<QImage> WindowPixels::Grab(qint64 pid)
{
    return Pictures(pid, QSize());
}

QList<QImage> WindowPixels::Pictures(qint64 pid, const QSize& size, const QRect& part)
{
    Display* display = Dpy(m_display);
    if (!display || pid <= 0)
        return {};
    QList<QImage> pictures;
    ForEachShownWindow(display, pid, [&](Window window, const XWindowAttributes& attributes) {
        // The walk cannot be stopped early, so later windows are skipped once a picture is held. A
        // window of the right size whose picture failed does not count, and the next one is tried.
        // The default QSize() is invalid and lets every window through.
        if (size.isValid() && (QSize(attributes.width, attributes.height) != size || !pictures.isEmpty()))
            return;
        const QRect whole(0, 0, attributes.width, attributes.height);
        // Clipping keeps a part that overhangs the window from making the whole request fail.
        const QImage picture = Picture(window, part.isEmpty() ? whole : part.intersected(whole));
        if (!picture.isNull())
            pictures << picture;
    });
    return pictures;
}

QList<WindowPixels::Shown> WindowPixels::Windows(qint64 pid)
{
    Display* display = Dpy(m_display);
    if (!display || pid <= 0)
        return {};
    QList<Shown> shown;
    ForEachShownWindow(display, pid, [&](Window window, const XWindowAttributes& attributes) {
        // Under a window manager the window sits in its decoration: ask the root.
        int x = 0;
        int y = 0;
        Window child = 0;
        // The window's own corner is translated to root coordinates: at 5, 30 inside a frame at
        // 100, 50 it gives 105, 80.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        shown.append({ window, QRect(x, y, attributes.width, attributes.height), WindowTitle(display, window) });
    });
    return shown;
}

QImage WindowPixels::GrabWindow(const Shown& window)
{
    Display* display = Dpy(m_display);
    if (!display || !window.id)
        return {};
    // No walk surrounds this grab, so it needs its own handler, with the same sync before
    // restoring it.
    XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
    // The size is the one noted when the window was listed. If it has shrunk since, the request no
    // longer fits and the picture is null; if it has grown, only the old extent is taken.
    const QImage picture = Picture(window.id, QRect(QPoint(0, 0), window.place.size()));
    XSync(display, False);
    XSetErrorHandler(previous);
    return picture;
}

QStringList WindowPixels::Titles(qint64 pid)
{
    QStringList titles;
    for (const Shown& window : Windows(pid))
        titles << window.title;
    return titles;
}

QList<QRect> WindowPixels::Places(qint64 pid)
{
    QList<QRect> places;
    for (const Shown& window : Windows(pid))
        places << window.place;
    return places;
}

double WindowPixels::Share(const QList<QImage>& pictures, const QColor& colour)
{
    double best = 0;
    for (const QImage& picture : pictures)
        best = qMax(best, Share(picture, colour));
    return best;
}

double WindowPixels::Share(const QImage& image, const QColor& colour)
{
    if (image.isNull())
        return 0;
    // A 32-bit format lets each row be read directly as QRgb values, whatever the source format
    // was.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    long long hits = 0;
    long long all = 0;
    for (int y = 0; y < rgb.height(); y += 2) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 2) {
            ++all;
            // Each channel must be within 4 on its own: for a red of 200, 196 to 204 pass.
            if (qAbs(qRed(row[x]) - colour.red()) <= 4 && qAbs(qGreen(row[x]) - colour.green()) <= 4
                && qAbs(qBlue(row[x]) - colour.blue()) <= 4)
                ++hits;
        }
    }
    return all ? double(hits) / double(all) : 0;
}
