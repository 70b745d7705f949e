/*
 * Supplies two sets of shadow ramps and paints either into an image of black pixels that differ
 * only in alpha. Each pixel's distances from the edges pick a row value and a column value, which
 * are combined where both exist and used alone otherwise.
 */
#include "resources/painter/FrameShadow.h"

#include <QtMath>

ShadowRamps MainFrameRamps()
{
    const QVector<int> side {4, 8, 14, 21, 29, 40, 51, 64, 75};
    return {side, side.mid(0, 8), side, {4, 8, 14, 21, 29, 40, 51, 64, 75, 86, 94, 101, 107}};
}

ShadowRamps ManagerFrameRamps()
{
    return {{3, 6, 9, 14, 20, 27, 34, 43, 52},
        {1, 3, 6, 9, 14, 20, 27, 34},
        {1, 3, 6, 9, 14, 20, 27, 34, 43, 52},
        {1, 3, 6, 9, 14, 20, 27, 34, 43, 52, 63, 72}};
}

namespace {

// Alpha of the ramp at distance `fromEdge` from its outer edge, or -1 outside the ramp.
int RampAt(const QVector<int>& ramp, int fromEdge)
{
    return fromEdge >= 0 && fromEdge < ramp.size() ? ramp[fromEdge] : -1;
}

} // namespace

// The right and bottom ramps must not be empty, as last() is taken of them even for pixels in the
// clear middle.
QImage PaintFrameShadow(int width, int height, const ShadowRamps& ramps)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        const int rowTop = RampAt(ramps.top, y);
        const int rowBottom = RampAt(ramps.bottom, height - 1 - y);
        // In a picture too small for both ramps the top one wins, as the left one does below.
        const int row = rowTop >= 0 ? rowTop : rowBottom;
        const int rowInner = rowTop >= 0 ? ramps.top.last() : ramps.bottom.last();
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int colLeft = RampAt(ramps.left, x);
            const int colRight = RampAt(ramps.right, width - 1 - x);
            const int col = colLeft >= 0 ? colLeft : colRight;
            const int colInner = colLeft >= 0 ? ramps.left.last() : ramps.right.last();
            int alpha = 0;
            // With the main ramps, x = 8 and y = 7 give 64 * 75 / 75 = 64, equal to the top ramp
            // alone at x = 9.
            if (row >= 0 && col >= 0)
                alpha = qRound(double(row) * col / qMax(rowInner, colInner));
            else if (row >= 0)
                alpha = row;
            else if (col >= 0)
                alpha = col;
            line[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return image;
}
