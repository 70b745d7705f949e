#pragma once

// Shared helpers of the image-control tests: small pictures, a host window, rendering a host
// onto a known background.

#include "imaging/codecs/CodecRegistration.h"
#include "imaging/control/PngImage.h"
#include "imaging/control/PngImageClock.h"
#include "imaging/control/tests/SteppedClock.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace imaging::test {

// A picture filled with one straight-alpha colour.
inline QImage Solid(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

inline QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The host drawn onto an opaque background, as the screen would show it.
inline QImage RenderHost(QWidget& host, QColor background = Qt::white)
{
    QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    host.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

// Colours equal up to the rounding of the drawing path in use (the Qt-backed layer draws
// exactly; the toolkit's own blender, used when that layer is off, may differ by one or two).
inline ::testing::AssertionResult Near(QRgb actual, QRgb expected, int tolerance = 2)
{
    if (qAbs(qRed(actual) - qRed(expected)) <= tolerance
        && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
        && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "got (" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual) << ") expected ("
        << qRed(expected) << "," << qGreen(expected) << "," << qBlue(expected) << ")";
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
    Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapTo(w->window(), pos)), QPointF(w->mapToGlobal(pos)),
        button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Every test gets the codecs and a stepped clock for the controls it makes.
class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCodecs();
        PngImageClock::SetDefault(&clock);
    }
    void TearDown() override { PngImageClock::SetDefault(nullptr); }

    // A shown top-level host of the given size with a white background.
    std::unique_ptr<QWidget> MakeHost(int w = 100, int h = 100)
    {
        auto host = std::make_unique<QWidget>();
        host->resize(w, h);
        host->setAutoFillBackground(true);
        QPalette p = host->palette();
        p.setColor(QPalette::Window, Qt::white);
        host->setPalette(p);
        return host;
    }

    SteppedClock clock;
};

} // namespace imaging::test
