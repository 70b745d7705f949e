// What the process tests read from the browser's pictures: colours, the page area, the frame's own
// picture, and a port that nobody answers on.
#pragma once

#include "WindowPixels.h"

#include <QColor>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>
#include <QTcpServer>

namespace browsertest {

inline bool Near(QRgb pixel, const QColor& colour, int steps = 4)
{
    return qAbs(qRed(pixel) - colour.red()) <= steps && qAbs(qGreen(pixel) - colour.green()) <= steps
        && qAbs(qBlue(pixel) - colour.blue()) <= steps;
}

// How many pixels of `area` are near `colour`.
inline int PixelsNear(const QImage& picture, const QRect& area, const QColor& colour)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += rgb.rect().contains(x, y) && Near(rgb.pixel(x, y), colour) ? 1 : 0;
    return n;
}

// The rectangle of `colour` around `at`, found by walking out from it along its row and column
// (the page area around a point inside the page).
inline QRect AreaAround(const QImage& image, const QPoint& at, const QColor& colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (!rgb.rect().contains(at) || !Near(rgb.pixel(at), colour))
        return {};
    int left = at.x(), right = at.x(), top = at.y(), bottom = at.y();
    while (left > 0 && Near(rgb.pixel(left - 1, at.y()), colour))
        --left;
    while (right + 1 < rgb.width() && Near(rgb.pixel(right + 1, at.y()), colour))
        ++right;
    while (top > 0 && Near(rgb.pixel(at.x(), top - 1), colour))
        --top;
    while (bottom + 1 < rgb.height() && Near(rgb.pixel(at.x(), bottom + 1), colour))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The frame's own picture: the smallest of the process's large windows (the shadow is larger).
inline QImage FramePicture(WindowPixels& pixels, qint64 pid)
{
    QImage frame;
    for (const QImage& p : pixels.Grab(pid))
        if (p.width() >= 400 && p.height() >= 300
            && (frame.isNull() || p.width() * p.height() < frame.width() * frame.height()))
            frame = p;
    return frame;
}

// A port on 127.0.0.1 that nobody listens on (it was free a moment ago), for a server the test
// brings up and down again. It lies below the range the system hands out by itself, so that no
// connection of another program takes it as its own end while the server is down.
inline quint16 DeadPort()
{
    int lowest = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        lowest = qBound(2048, range.readAll().simplified().split(' ').value(0).toInt(), 65535);
    for (int tries = 0; tries < 100; ++tries) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(lowest / 2, lowest));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

} // namespace browsertest
