/*
 * Converts twips to whole pixels and reads the pointer's place and left button straight from the X
 * server. Without an X connection the query falls back to the toolkit's own last knowledge, still
 * filling the outputs but returning false.
 */
#include "controls/window/WindowUtils.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <cmath>

namespace controls {

int TwipsToPixels(double twips)
{
    // nearbyint under the default rounding mode sends halves to the even neighbour: 112.5 twips
    // give 7.5 and so 8, 187.5 give 12.5 and so 12.
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}

bool QueryPointer(QPoint* global, bool* leftDown)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) {
        if (global)
            *global = QCursor::pos();
        if (leftDown)
            *leftDown = QGuiApplication::mouseButtons() & Qt::LeftButton;
        return false;
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    const Bool ok = XQueryPointer(
        display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    // The server answers False when the pointer is on another screen; unlike the fallback above,
    // the outputs then stay untouched.
    if (!ok)
        return false;
    // The display counts physical pixels; the widgets count logical ones.
    const qreal ratio = qGuiApp->devicePixelRatio();
    if (global)
        *global = QPoint(qRound(rootX / ratio), qRound(rootY / ratio));
    if (leftDown)
        *leftDown = (mask & Button1Mask) != 0;
    return true;
}

} // namespace controls
