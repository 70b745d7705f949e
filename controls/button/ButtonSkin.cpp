/*
 * Works out what a push button's face needs without touching a widget: state pictures from colour
 * tables, their enlargement, the caption block and the alpha of a running fade. StatePicture
 * yields the small image, NineSlice enlarges it and ThickenRing edits the enlarged result in
 * place, so they run in that order. Only Transition keeps state between calls.
 */
#include "controls/button/ButtonSkin.h"

#include <QtMath>
#include <cmath>

namespace controls {
namespace ButtonSkin {

namespace {

struct Band
{
    int firstRow;
    int lastRow;
    QRgb outer; // columns 1 and 4
    QRgb inner; // columns 2 and 3
};

// The border colour fills the whole image first, so columns 0 and 5 and rows 0 and 31 keep it
// apart from the corners, as would any row from 1 to 30 that no band covers.
QImage Picture(QRgb corner, QRgb border, std::initializer_list<Band> bands)
{
    QImage img(6, 32, QImage::Format_RGB32);
    img.fill(border);
    img.setPixel(0, 0, corner);
    img.setPixel(5, 0, corner);
    img.setPixel(0, 31, corner);
    img.setPixel(5, 31, corner);
    for (const Band& b : bands)
        for (int y = b.firstRow; y <= b.lastRow; ++y) {
            img.setPixel(1, y, b.outer);
            img.setPixel(4, y, b.outer);
            img.setPixel(2, y, b.inner);
            img.setPixel(3, y, b.inner);
        }
    return img;
}

Band Rows(int first, int last, QRgb colour)
{
    return Band { first, last, colour, colour };
}

QImage LightNormal(QRgb corner, QRgb border)
{
    return Picture(corner, border,
        { Rows(1, 4, 0xFFFFFF), Rows(5, 10, 0xFEFEFF), Rows(11, 15, 0xFDFDFF), Rows(16, 20, 0xFCFCFF),
            Rows(21, 27, 0xFBFBFF), Rows(28, 30, 0xFAFAFF) });
}

QImage BlueNormal()
{
    return Picture(0xA5C5DC, 0x669CC4, { Rows(1, 30, 0x89B3D1) });
}

} // namespace

// DefaultA has no case in either set and DefaultB none in the blue one, so they take the Normal
// picture, as does an index out of range.
QImage StatePicture(bool blue, int index)
{
    if (blue) {
        switch (index) {
        case Hover:
            return Picture(0xA5C5DC, 0x7DACCE, { Rows(1, 30, 0xB0CCE1) });
        case Pressed:
            return Picture(0x4888B7, 0x346283,
                { Rows(1, 1, 0x437DA9), Band { 2, 2, 0x437DA9, 0x528DBA },
                    Band { 3, 30, 0x4888B7, 0x5A94BE } });
        default:
            return BlueNormal();
        }
    }
    switch (index) {
    case Hover:
        return Picture(0xC5C5FF, 0xC5C5FF,
            { Rows(1, 4, 0xF8F8FF), Rows(5, 10, 0xF6F6FF), Rows(11, 15, 0xF4F4FF), Rows(16, 27, 0xF3F3FF),
                Rows(28, 30, 0xF1F1FF) });
    case Pressed:
        return Picture(0xAAAAFF, 0xAAAAFF,
            { Band { 1, 1, 0xCCCCFF, 0xCFCFFF }, Band { 2, 2, 0xD1D1FF, 0xD6D6FF },
                Band { 3, 30, 0xD6D6FF, 0xDDDDFF } });
    case DefaultB:
        return LightNormal(0xA3BDFF, 0xA3BDFF);
    default:
        return LightNormal(0xE4E4FF, 0xD1D1FF);
    }
}

QImage NineSlice(const QImage& source, int width, int height)
{
    QImage out(qMax(0, width), qMax(0, height), QImage::Format_RGB32);
    if (out.isNull() || source.width() < 6 || source.height() < 32)
        return out;
    out.fill(Qt::white);
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    // Source column and row for each target column and row: 2 fixed pixels at each end, the
    // middle stretched nearest-neighbour from the 2 x 28 centre.
    auto srcX = [&](int x) {
        // The left end is tested first, so a target narrower than 4 pixels loses right-hand
        // columns: width 3 takes columns 0, 1 and 5.
        if (x < 2)
            return x;
        if (x >= width - 2)
            return 4 + (x - (width - 2));
        // At width 80 the middle is 76 columns wide, so x = 40 maps to 2 + 38 * 2 / 76 = column 3.
        return 2 + int(qint64(x - 2) * 2 / qMax(1, width - 4));
    };
    auto srcY = [&](int y) {
        if (y < 2)
            return y;
        if (y >= height - 2)
            return 30 + (y - (height - 2));
        return 2 + int(qint64(y - 2) * 28 / qMax(1, height - 4));
    };
    for (int y = 0; y < height; ++y) {
        const int sy = qBound(0, srcY(y), 31);
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = in[qBound(0, srcX(x), 5)];
    }
    return out;
}

namespace {

// The two outermost columns on each side are left out, so border and ring keep their pixels. Rows
// outside the image are ignored, which lets ThickenRing run on very small surfaces.
void CopyRow(QImage& img, int from, int to)
{
    const int w = img.width(), h = img.height();
    if (from < 0 || from >= h || to < 0 || to >= h)
        return;
    const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(from));
    QRgb* d = reinterpret_cast<QRgb*>(img.scanLine(to));
    for (int x = 2; x <= w - 3; ++x)
        d[x] = s[x];
}

void CopyColumn(QImage& img, int from, int to)
{
    const int w = img.width(), h = img.height();
    if (from < 0 || from >= w || to < 0 || to >= w)
        return;
    for (int y = 2; y <= h - 3; ++y)
        img.setPixel(to, y, img.pixel(from, y));
}

} // namespace

void ThickenRing(QImage& s, int index)
{
    if (index != DefaultA && index != DefaultB)
        return;
    const int w = s.width(), h = s.height();
    CopyRow(s, 1, 2);
    CopyRow(s, h - 2, h - 3);
    // Columns follow rows, so where a copied row and a copied column cross, the column's pixel
    // wins.
    CopyColumn(s, 1, 2);
    CopyColumn(s, w - 2, w - 3);
    if (index == DefaultB) {
        CopyRow(s, 1, 3);
        CopyRow(s, h - 2, h - 4);
        CopyColumn(s, 1, 3);
        CopyColumn(s, w - 2, w - 4);
    }
}

CaptionBlock LayoutCaption(double textWidth, double lineHeight, int width, int height)
{
    CaptionBlock block;
    if (width <= 0)
        return block;
    const double r = textWidth / width;
    // Text 200 wide in a width of 80 has a ratio of 2.5, so three lines; at 17 each the height is
    // 51. In a height of 30, top is -21 / 2 = -10: a tall block overhangs both edges.
    block.height = int(std::nearbyint(std::ceil(r) * lineHeight));
    block.top = (height - block.height) / 2;
    return block;
}

QString StripAccessKeys(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // The character after a mark is taken unexamined and skipped by the loop, so the
            // second '&' of a pair survives; a mark at the very end is dropped.
            if (i + 1 < caption.size())
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

QString DefaultCaption(const QString& controlName)
{
    QString name = controlName;
    name.remove(QStringLiteral("VADivud"), Qt::CaseSensitive);
    return name;
}

int Transition::Step(int state, int speed, bool fast)
{
    switch (state) {
    case Hover:
    case Pressed:
        return qMax(1, speed);
    case DefaultA:
    case DefaultB:
        return fast ? 15 : 5;
    default:
        return 5;
    }
}

std::optional<Transition::Frame> Transition::Tick(int speed)
{
    if (m_state < Normal || m_state > DefaultB)
        return std::nullopt;
    // The 64-bit sum keeps a huge speed from overflowing before the cap applies.
    m_alpha = int(qMin<qint64>(qint64(m_alpha) + Step(m_state, speed, m_fast), 0x7FFF));
    Frame frame { m_state, m_alpha, false };
    if (m_alpha < 255)
        return frame;
    // The last step can overshoot (13 steps of 20 make 260), so the frame reports exactly 255. Its
    // surface is the state that just ended, even though m_state moves on below.
    frame.alpha = 255;
    frame.finished = true;
    if (m_state == DefaultA) {
        m_state = DefaultB;
        // Dropping the flag here makes the pulse after the first DefaultA fade step by 5 instead
        // of 15.
        m_fast = false;
        m_alpha = 0;
    } else if (m_state == DefaultB) {
        m_state = DefaultA;
        m_alpha = 0;
    } else {
        m_state = Idle;
    }
    return frame;
}

} // namespace ButtonSkin
} // namespace controls
