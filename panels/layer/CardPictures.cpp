/*
 * Paints the pictures of the layer's cards and tips at run time and returns each as a QImage by
 * value, keeping nothing between calls. Raised pictures go through Card, which lays the shadow
 * rings down first and the face over them; the flat content backgrounds start from one opaque fill
 * and add a logo or header. Text and glyphs are painted last, at fixed pixel offsets, so a change
 * of size or margin has to be checked against those offsets.
 */
#include "panels/layer/CardPictures.h"
#include "panels/common/PictureKit.h"

#include "controls/common/SkinCommon.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>

namespace panels::pictures {

namespace {

// Shared by the raised cards and the flat content boxes, so a box laid on a card shows no seam.
const QColor kFace(255, 255, 255);
const QColor kCardBlue(46, 134, 222);

// A soft shadow: rings of falling alpha around the face, heavier below it as if lit from above.
void DrawShadow(QPainter& p, const QRectF& face, int margin, int radius)
{
    p.setPen(Qt::NoPen);
    const int rings = qMax(1, margin - 1);
    // The rings are filled shapes that overlap, so their alphas add up towards the face. With
    // margin 8 there are 7 rings: the outermost has t = 1 and alpha 1, the innermost t = 1/7 and
    // alpha 17.
    for (int i = rings; i >= 1; --i) {
        const double t = double(i) / rings;
        const int alpha = int(22.0 * (1.0 - t) * (1.0 - t)) + 1;
        p.setBrush(QColor(0, 0, 0, alpha));
        // The top edge grows by i - 1 and the bottom by i + 2, which makes the shadow heavier
        // below. The radius grows with the ring to keep the corners concentric.
        p.drawRoundedRect(face.adjusted(-i, -i + 1, i, i + 2), radius + i, radius + i);
    }
}

QImage Card(int w, int h, int margin, int radius, const QColor& face)
{
    QImage img = Blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // For 710 × 470 with margin 8 the face is 694 × 454. Both sides must exceed twice the margin,
    // or no face is left.
    const QRectF rect(margin, margin, w - 2 * margin, h - 2 * margin);
    DrawShadow(p, rect, margin, radius);
    p.setBrush(face);
    // DrawShadow leaves the painter without a pen and with a shadow brush, so both are set again
    // before the face is drawn.
    p.setPen(QPen(QColor(0, 0, 0, 28), 1));
    // The half-pixel inset puts the one-pixel outline on whole pixels instead of smearing it over
    // two.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return img;
}

} // namespace

QImage CardBackground(int width, int height, int margin, int radius)
{
    return Card(width, height, margin, radius, kFace);
}

QImage ContentBackground(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(kFace);
    return img;
}

namespace {
// The program's logo at `place`, from its icon file (nothing where the program carries none).
void DrawLogo(QPainter& p, const QRect& place)
{
    // QIcon may hand back a smaller pixmap than asked for; drawing into `place` scales it up,
    // which is why the callers switch on smooth pixmap transform. QPixmap also needs the running
    // GUI application.
    const QPixmap logo = QIcon(QStringLiteral(":/res/ICO/ICO")).pixmap(place.size());
    if (!logo.isNull())
        p.drawPixmap(place, logo);
}
} // namespace

QImage MessageBackground(int width, int height)
{
    QImage img = ContentBackground(width, height);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The title stands 76 pixels in: the logo fills the place before it, level with its line.
    DrawLogo(p, QRect(32, 9, 32, 32));
    return img;
}

QImage PagePropertiesBackground(int width, int height)
{
    QImage img = ContentBackground(width, height);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The card's header above its first section (which starts 72 pixels down): the logo, the
    // card's name and a hairline beneath.
    DrawLogo(p, QRect(26, 18, 30, 30));
    // The text box is centred on y = 33, the same as the logo (18 + 15), so the two stay level
    // only if moved together.
    DrawText(p, QRectF(66, 14, width - 120, 38), 13, QColor(40, 40, 40), QStringLiteral("网页属性"),
        Qt::AlignVCenter | Qt::AlignLeft);
    p.fillRect(QRectF(24, 60, width - 48, 1), QColor(0xE3, 0xE8, 0xEF));
    return img;
}

QImage Veil()
{
    QImage img(30, 30, QImage::Format_ARGB32);
    // 51 of 255 is the 20 % alpha.
    img.fill(QColor(0, 0, 0, 51));
    return img;
}

QImage NoticeBar()
{
    QImage img(500, 30, QImage::Format_ARGB32);
    img.fill(QColor(208, 208, 208, 44));
    return img;
}

QImage CloseGlyph(int size)
{
    QImage img = Blank(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the size but at least 1.5: size 20 gives 2, size 12 would give 1.2
    // and is held at 1.5.
    p.setPen(QPen(QColor(60, 60, 60), qMax(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    const double m = size * 0.25;
    p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
    p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    return img;
}

QImage Transparent(int size)
{
    return Blank(size, size);
}

QImage PrivacyBanner()
{
    const int w = 230, h = 219, margin = 10;
    QImage img = Card(w, h, margin, 8, QColor(48, 54, 66));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A mask: two eye holes on a rounded band.
    const QPointF c(w / 2.0, 62);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    QPainterPath mask;
    mask.addRoundedRect(QRectF(c.x() - 38, c.y() - 16, 76, 32), 16, 16);
    QPainterPath holes;
    holes.addEllipse(QPointF(c.x() - 17, c.y()), 9, 6);
    holes.addEllipse(QPointF(c.x() + 17, c.y()), 9, 6);
    // The holes are cut out of the band rather than painted over it, so the dark card itself shows
    // through the eyes.
    p.drawPath(mask.subtracted(holes));
    DrawText(p, QRectF(margin, 92, w - 2 * margin, 26), 12, Qt::white, QStringLiteral("隐私模式已开启"));
    DrawText(p, QRectF(margin + 12, 118, w - 2 * margin - 24, 30), 8.5, QColor(190, 198, 210),
        QStringLiteral("不保存浏览记录和输入内容"), Qt::AlignHCenter | Qt::AlignTop);
    return img;
}

namespace {
// Lays out a one-line tip from its size. At 253 × 78 the disc is centred at (40, 39) and the text
// runs from x = 64 to 237, 8 pixels short of the face's right edge; a longer text needs a wider
// picture.
QImage Hint(int w, int h, const QString& text)
{
    const int margin = 8;
    QImage img = Card(w, h, margin, 6, kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A blue tick in a disc, then the text.
    const QPointF c(margin + 32, h / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kCardBlue);
    p.drawEllipse(c, 14, 14);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(c + QPointF(-6, 0));
    tick.lineTo(c + QPointF(-1.5, 5));
    tick.lineTo(c + QPointF(7, -5));
    p.drawPath(tick);
    DrawText(p, QRectF(margin + 56, margin, w - 2 * margin - 64, h - 2 * margin), 11, QColor(40, 40, 40),
        text, Qt::AlignVCenter | Qt::AlignLeft);
    return img;
}
} // namespace

QImage SettingsTip()
{
    return Hint(253, 78, QStringLiteral("设置已保存并生效"));
}

QImage ThemeHint()
{
    return Hint(254, 77, QStringLiteral("主题已更换"));
}

} // namespace panels::pictures
