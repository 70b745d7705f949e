#pragma once

// The main window of a program on the display, for the timing programs that look at it.

#include "programs/browser/tests/WindowPixels.h"

#include <QRect>

namespace bench {

// The main window of `pid`: the smallest viewable top-level window of at least 400×300 (the
// frame, not its shadow).
inline QRect MainWindow(WindowPixels& pixels, qint64 pid)
{
    QRect frame;
    for (const QRect& r : pixels.Places(pid))
        if (r.width() >= 400 && r.height() >= 300 && (frame.isEmpty() || r.width() * r.height() < frame.width() * frame.height()))
            frame = r;
    return frame;
}

} // namespace bench
