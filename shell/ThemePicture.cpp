/*
 * Fades the free edges of a picture by scaling its pixels. The alignment picks the sides, one
 * table of factors is built for the width and one for the height, and a single pass applies the
 * smallest factor that holds at each pixel. A corner therefore follows its stronger fade, not the
 * product of both.
 */
#include "shell/ThemePicture.h"

#include <algorithm>
#include <vector>

namespace shell {

namespace {

// Smoothstep over the ramp, so that the fade has no edge of its own where it starts or ends.
std::vector<float> Ramp(int length, int ramp)
{
    std::vector<float> alpha(static_cast<size_t>(length), 1.0f);
    for (int i = 0; i < ramp && i < length; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(ramp);
        alpha[static_cast<size_t>(i)] = t * t * (3.0f - 2.0f * t);
    }
    return alpha;
}

} // namespace

int ThemePictureRamp(int length)
{
    // A quarter of the side, at most 40: 100 pixels give 25, 160 or more give 40, and under 4 give
    // 0, which leaves the side unfaded.
    return std::clamp(length / 4, 0, 40);
}

QImage MeltedThemePicture(const QImage& picture, const QString& align)
{
    if (picture.isNull())
        return {};
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = out.width();
    const int h = out.height();
    const bool leftFree = align != QLatin1String("left");
    const bool rightFree = align == QLatin1String("left") || align == QLatin1String("center");
    const std::vector<float> across = Ramp(w, ThemePictureRamp(w));
    const std::vector<float> down = Ramp(h, ThemePictureRamp(h));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const float bottom = down[static_cast<size_t>(h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            float a = bottom;
            if (leftFree)
                a = std::min(a, across[static_cast<size_t>(x)]);
            if (rightFree)
                a = std::min(a, across[static_cast<size_t>(w - 1 - x)]);
            if (a >= 1.0f)
                continue;
            // Premultiplied colour must shrink along with alpha, so all four channels take the
            // same factor.
            const QRgb p = row[x];
            const auto scale = [a](int c) { return static_cast<int>(static_cast<float>(c) * a + 0.5f); };
            row[x] = qRgba(scale(qRed(p)), scale(qGreen(p)), scale(qBlue(p)), scale(qAlpha(p)));
        }
    }
    return out;
}

} // namespace shell
