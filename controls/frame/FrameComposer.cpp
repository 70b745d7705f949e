/*
 * Paints a frame picture into a 32-bit pixel buffer, then reads the alpha of that buffer back to
 * work out regions for the window's shape. Composition clears the target area and lays skin pieces
 * over it, all through one copying routine that moves raw pixel words without blending. The region
 * functions look only at the finished canvas, so they have to run after composition and with the
 * same size. No state is kept here: skin and canvas belong to the caller, who may reuse one canvas
 * for many sizes.
 */
#include "controls/frame/FrameComposer.h"

#include "platform/process/WorkingSet.h"

#include <QVector>
#include <cmath>
#include <cstring>

namespace controls {

namespace {

// Nearest whole number, a value exactly halfway going to the even neighbour.
int RoundHalfEven(double value)
{
    // Relies on the default floating-point rounding mode: 190.5 gives 190 and 191.5 gives 192.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

QImage FrameComposer::LoadFrameSkin(const QString& path)
{
    QImage skin(path);
    if (skin.isNull())
        return skin;
    // CopyPiece moves whole 32-bit words, so the skin must have the canvas's pixel format;
    // ComposeFrame draws nothing from a skin in another one.
    return skin.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage FrameComposer::MakeCanvas(QSize size)
{
    // An empty or negative size still gives a canvas of one pixel.
    size = size.expandedTo(QSize(1, 1));
    // A window's canvas is several megabytes, all of it filled as the window first shows: in
    // large pages where the system gives them, that is a few page faults instead of hundreds.
    if (size.width() <= 32767 && size.height() <= 32767) {
        const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
        // Widened before multiplying: at the largest size let in here the product is 4,294,705,156
        // bytes, too much for an int.
        const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
        if (void* buffer = platform::AllocateLargeBuffer(bytes)) {
            std::memset(buffer, 0, bytes);
            // QImage does not copy the buffer; it calls FreeLargeBuffer on it when the last image
            // sharing the data goes, so nobody else may free it.
            return QImage(static_cast<uchar*>(buffer), size.width(), size.height(), bytesPerLine,
                QImage::Format_ARGB32_Premultiplied, &platform::FreeLargeBuffer, buffer);
        }
    }
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (!canvas.isNull())
        canvas.fill(0);
    return canvas;
}

// Both images must have 32 bits per pixel, which is not tested here. Pixels are replaced, not
// blended, so where pieces overlap the later call wins.
void FrameComposer::CopyPiece(const QImage& skin, const QRect& from, QImage& canvas, const QRect& to)
{
    if (from.isEmpty() || to.isEmpty() || skin.isNull() || canvas.isNull())
        return;
    // A source reaching outside the skin draws nothing at all; the destination, in contrast, is
    // clipped.
    if (!skin.rect().contains(from))
        return;
    const QRect clipped = to.intersected(canvas.rect());
    if (clipped.isEmpty())
        return;
    const int sw = from.width();
    const int sh = from.height();
    const int dw = to.width();
    const int dh = to.height();
    // Source column of every destination column (nearest pixel); a one-pixel strip repeats.
    QVector<int> columns(clipped.width());
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
        const int i = x - to.left();
        // Counted from the unclipped left edge, so clipping does not shift the scaling. Two source
        // columns over five give 0, 0, 0, 1, 1; the index stays below sw because i is below dw.
        columns[x - clipped.left()] = from.left() + (sw == dw ? i : static_cast<int>(qint64(i) * sw / dw));
    }
    const bool straight = sw == dw;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const int j = y - to.top();
        const int sy = from.top() + (sh == dh ? j : static_cast<int>(qint64(j) * sh / dh));
        const auto* src = reinterpret_cast<const quint32*>(skin.constScanLine(sy));
        auto* dst = reinterpret_cast<quint32*>(canvas.scanLine(y)) + clipped.left();
        if (straight) {
            // With equal widths the columns are consecutive, so the first one is enough. It
            // includes what was clipped: from.left() 36 and to.left() -3 start at column 39.
            std::memcpy(dst, src + columns[0], size_t(clipped.width()) * 4);
        } else if (sw == 1) {
            const quint32 pixel = src[from.left()];
            for (int k = 0; k < clipped.width(); ++k)
                dst[k] = pixel;
        } else {
            for (int k = 0; k < clipped.width(); ++k)
                dst[k] = src[columns[k]];
        }
    }
}

void FrameComposer::ComposeFrame(const QImage& skin, QImage& canvas, QSize outer, bool frameMaximised)
{
    if (canvas.isNull() || canvas.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // What the pieces leave out (a frame narrower than its corners) stays transparent.
    for (int y = 0; y < qMin(outer.height(), canvas.height()); ++y)
        std::memset(canvas.scanLine(y), 0, size_t(qMin(outer.width(), canvas.width())) * 4);
    if (skin.isNull() || skin.format() != QImage::Format_ARGB32_Premultiplied)
        return;

    // For an outer size of 581 × 320, W is 543 and H is 258. The top edge fills columns 17 to 466,
    // the top-right block 467 to 580, and the bottom row of pieces starts at 299. In a small frame
    // the lengths turn zero or negative, and CopyPiece skips those pieces.
    const int W = StretchWidth(outer);
    const int H = StretchHeight(outer);
    const int scaleWidth = outer.width() - 6;

    CopyPiece(skin, QRect(17, 0, 1, 41), canvas, QRect(17, 0, W - 93, 41)); // top edge
    CopyPiece(skin, QRect(17, 336, 1, 21), canvas, QRect(17, H + 41, W, 21)); // bottom edge
    CopyPiece(skin, QRect(0, 41, 17, 1), canvas, QRect(0, 41, 17, H)); // left edge
    CopyPiece(skin, QRect(298, 41, 21, 1), canvas, QRect(W + 17, 41, 21, H)); // right edge
    CopyPiece(skin, QRect(0, 0, 17, 41), canvas, QRect(0, 0, 17, 41)); // top-left
    CopyPiece(skin, QRect(205, 0, 114, 41), canvas, QRect(W - 76, 0, 114, 41)); // top-right block
    // Has to follow the top-right block, which covers this place and would overwrite the glyph.
    if (frameMaximised)
        CopyPiece(skin, QRect(36, 85, 26, 18), canvas, QRect(scaleWidth - 83, 9, 26, 18));
    CopyPiece(skin, QRect(0, 336, 17, 21), canvas, QRect(0, H + 41, 17, 21)); // bottom-left
    CopyPiece(skin, QRect(298, 336, 21, 21), canvas, QRect(W + 17, H + 41, 21, 21)); // bottom-right
    CopyPiece(skin, QRect(17, 41, 1, 1), canvas, QRect(17, 41, W, H)); // centre
    if (H > 60) {
        // Centres the 196 × 62 picture on the stretched area: 98 is half its width, and 10 is the
        // top margin 41 less half its height, 31. At 581 × 320 x is 190.5, rounded to 190, and y
        // is 139.
        const int x = RoundHalfEven(W / 2.0 + 17 - 98);
        const int y = RoundHalfEven(H / 2.0 + 10);
        CopyPiece(skin, QRect(61, 239, 196, 62), canvas, QRect(x, y, 196, 62));
    }
}

QRegion FrameComposer::OpaqueRegion(const QImage& canvas, QSize size)
{
    if (canvas.isNull() || canvas.depth() != 32)
        return QRegion();
    const int width = qMin(size.width(), canvas.width());
    const int height = qMin(size.height(), canvas.height());
    QVector<QRect> rects;
    QVector<QPair<int, int>> band; // runs of the band being built
    QVector<QPair<int, int>> row;
    int bandTop = 0;
    // Turns the band's runs into rectangles ending above bandBottom; an empty band, as at the
    // start or after blank rows, adds none.
    auto flush = [&](int bandBottom) {
        for (const auto& run : band)
            rects.append(QRect(run.first, bandTop, run.second - run.first, bandBottom - bandTop));
    };
    for (int y = 0; y < height; ++y) {
        row.clear();
        const auto* line = reinterpret_cast<const quint32*>(canvas.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && (line[x] >> 24) == 0)
                ++x;
            if (x >= width)
                break;
            const int start = x;
            while (x < width && (line[x] >> 24) != 0)
                ++x;
            // The end is exclusive: pixels 3 to 5 are stored as 3 and 6.
            row.append({ start, x });
        }
        if (row != band) {
            flush(y);
            band = row;
            bandTop = y;
        }
    }
    // No differing row follows the last band, so it is closed here.
    flush(height);
    QRegion region;
    // setRects needs the rectangles sorted by band, then from left to right, without overlap; the
    // scan produces them in that order.
    if (!rects.isEmpty())
        region.setRects(rects.constData(), int(rects.size()));
    return region;
}

// Walks outwards from the middle pixel along one row and one column only, so the rectangle is
// right only for an interior that is itself rectangular. With columns 20 to 79 clear in the middle
// row, left stops at 20 and right at 79.
QRect FrameComposer::TransparentInterior(const QImage& canvas, QSize size)
{
    if (canvas.isNull() || canvas.depth() != 32)
        return QRect();
    const int width = qMin(size.width(), canvas.width());
    const int height = qMin(size.height(), canvas.height());
    if (width < 3 || height < 3)
        return QRect();
    auto alpha = [&](int x, int y) { return reinterpret_cast<const quint32*>(canvas.constScanLine(y))[x] >> 24; };
    const int midX = width / 2;
    const int midY = height / 2;
    if (alpha(midX, midY) != 0)
        return QRect();
    int left = midX, right = midX, top = midY, bottom = midY;
    // The bound is tested first, so alpha() is not asked for a pixel outside the area.
    while (left > 0 && alpha(left - 1, midY) == 0)
        --left;
    while (right < width - 1 && alpha(right + 1, midY) == 0)
        ++right;
    while (top > 0 && alpha(midX, top - 1) == 0)
        --top;
    while (bottom < height - 1 && alpha(midX, bottom + 1) == 0)
        ++bottom;
    // Both corners are inclusive, so a single clear pixel gives a 1 × 1 rectangle, not an empty
    // one.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRegion FrameComposer::PlainBorder(const QImage& canvas, QSize size, int thickness)
{
    const QRect whole(QPoint(0, 0), size.boundedTo(canvas.size()));
    const QRect interior = TransparentInterior(canvas, size);
    if (interior.isEmpty())
        return QRegion(whole);
    // With thickness 2, an interior from column 20 to 79 grows to 18 to 81. Where it touches the
    // canvas edge, the cut leaves no border on that side.
    const QRect outer = interior.adjusted(-thickness, -thickness, thickness, thickness).intersected(whole);
    return QRegion(outer).subtracted(QRegion(interior));
}

QRegion FrameComposer::Band(const QImage& canvas, QSize size)
{
    const QRect whole(QPoint(0, 0), size.boundedTo(canvas.size()));
    // An empty interior takes nothing away, leaving the whole frame; a fully transparent canvas of
    // at least 3 × 3 gives an empty region instead.
    return QRegion(whole).subtracted(QRegion(TransparentInterior(canvas, size)));
}

} // namespace controls
