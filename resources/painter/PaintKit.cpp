/*
 * Provides the canvas, font, text placement and shadow from which pictures are drawn, all measured
 * in logical units. The device pixel ratio set by NewCanvas ties these together: painters use it
 * to map units to pixels, and DrawSoftShadow reads it back from the painter's device. A shadow
 * also darkens the area under its shape, so it has to be drawn before the shape is filled.
 * DrawText and DrawSoftShadow restore the painter's state.
 */
#include "resources/painter/PaintKit.h"

#include <QPainter>
#include <QtMath>

#include <vector>

namespace paintkit {

QImage NewCanvas(int width, int height, qreal scale)
{
    // The pixel size is rounded: 45 units at scale 1.5 give 67.5, so 68 pixels.
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    return image;
}

QFont UiFont(qreal pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("DejaVu Sans")});
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    return font;
}

void DrawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment alignment)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    // Vertical placement uses the digit and capital height so that lines of different text sit
    // on one baseline; horizontal placement uses the ink.
    const qreal capHeight = QFontMetricsF(font).capHeight();
    qreal sx = 1.0;
    // Empty text has no ink width and so never reaches the division. Ink 125 wide in a box of 100
    // gives 0.8.
    if (bounds.width() > box.width())
        sx = box.width() / bounds.width();
    const qreal inkWidth = bounds.width() * sx;
    // Ink need not start at the text origin, so its scaled left offset is taken off.
    qreal x = box.left() - bounds.left() * sx;
    if (alignment & Qt::AlignHCenter)
        x = box.center().x() - inkWidth / 2 - bounds.left() * sx;
    else if (alignment & Qt::AlignRight)
        x = box.right() - inkWidth - bounds.left() * sx;
    qreal baseline = box.center().y() + capHeight / 2;
    if (alignment & Qt::AlignTop)
        baseline = box.top() + capHeight;
    else if (alignment & Qt::AlignBottom)
        baseline = box.bottom();
    painter.save();
    if (sx == 1.0) {
        // Rendered glyphs keep the font's hinting: small text stays sharper than an outline.
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(x, baseline), text);
    } else {
        // Moving before scaling keeps x in unsqueezed units.
        painter.translate(x, baseline);
        painter.scale(sx, 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
    }
    painter.restore();
}

namespace {

// Three box-blur passes approximate a Gaussian on the alpha channel.
void BlurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(line[x]);
    }
    std::vector<int> temp(alpha.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                // Positions past the edge repeat the edge pixel, so the divisor is the same
                // everywhere.
                for (int k = -radius; k <= radius; ++k)
                    sum += alpha[size_t(y) * w + qBound(0, x + k, w - 1)];
                temp[size_t(y) * w + x] = sum / (2 * radius + 1);
            }
        }
        // Columns go from temp back into alpha, so no sum reads a value that its own sweep has
        // written.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += temp[size_t(qBound(0, y + k, h - 1)) * w + x];
                alpha[size_t(y) * w + x] = sum / (2 * radius + 1);
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, alpha[size_t(y) * w + x]);
    }
}

} // namespace

void DrawSoftShadow(QPainter& painter, const QPainterPath& shape, qreal radius, qreal opacity, QPointF offset)
{
    const qreal scale = painter.device()->devicePixelRatioF();
    QImage mask(painter.device()->width(), painter.device()->height(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before BlurAlpha writes to the mask's pixels.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(offset);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(shape);
    }
    // Converted to device pixels and halved, because three passes spread further than one: 6 at
    // scale 2 gives 6, 3 at scale 1 gives 2.
    BlurAlpha(mask, qMax(1, qRound(radius * scale / 2)));
    // Set only after painting, which applied the scale by hand; now one mask pixel lands on one
    // canvas pixel.
    mask.setDevicePixelRatio(scale);
    painter.save();
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), mask);
    painter.restore();
}

} // namespace paintkit
