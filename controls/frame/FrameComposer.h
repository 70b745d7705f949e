#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace controls {

// Builds the picture of a layered shadow frame from its skin: the skin's one-pixel strips are
// stretched along the edges and over the centre, its corners and caption block copied. All
// copies carry the alpha over unchanged (premultiplied ARGB on both sides).
//
// Sizes are the frame window's outer size in pixels. With a 3-pixel border around the inner
// area, W = outer width − 38 and H = outer height − 62 are the lengths of the stretched parts.
class FrameComposer
{
public:
    // The skin at `path` (":/res/THEME/101.png") as premultiplied ARGB, or a null image.
    static QImage LoadFrameSkin(const QString& path);
    // A canvas able to hold a frame of `size` (fully transparent).
    static QImage MakeCanvas(QSize size);

    // Composes the frame picture of outer size `outer` into the top-left corner of `canvas`.
    // `frameMaximised` adds the restore glyph of the caption strip. Parts that fall outside the
    // canvas are cut; a canvas or skin of the wrong format, or a size too small for the skin's
    // corners, leaves what it cannot draw transparent.
    static void ComposeFrame(const QImage& skin, QImage& canvas, QSize outer, bool frameMaximised);

    // Copies the skin's rectangle `from` to `to` on the canvas, scaled (nearest pixel) when the
    // sizes differ, alpha included; both rectangles are cut to their images.
    static void CopyPiece(const QImage& skin, const QRect& from, QImage& canvas, const QRect& to);

    // The pixels of `canvas` within `size` whose alpha is not 0: the part of the frame that takes
    // the mouse. Rows of equal runs are joined into bands.
    static QRegion OpaqueRegion(const QImage& canvas, QSize size);

    // The transparent interior that the surrounded window covers: from the middle row and column
    // inwards, the first fully transparent pixel on each side. Empty when the middle has none.
    static QRect TransparentInterior(const QImage& canvas, QSize size);
    // The frame drawn without translucency: the `thickness` pixels of the band that lie next to
    // the interior (each side cut to the band's own width), or the whole frame when it has no
    // transparent interior.
    static QRegion PlainBorder(const QImage& canvas, QSize size, int thickness);

    // The whole band around the transparent interior (the whole frame when it has none).
    static QRegion Band(const QImage& canvas, QSize size);

    // W and H of an outer size.
    static int StretchWidth(QSize outer) { return outer.width() - 38; }
    static int StretchHeight(QSize outer) { return outer.height() - 62; }
};

} // namespace controls
