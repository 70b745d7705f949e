/*
 * Builds the labels, image controls and drawn pictures that the list controls are put together
 * from. The label helpers size a label to its text, and MakePicture puts a picture into an image
 * control whose size is left to the caller. The functions in pictures each return a finished
 * QImage: flat and dashed ones are filled or set pixel by pixel, while curves and glyphs are
 * painted with antialiasing on a transparent premultiplied canvas and converted to ARGB32 at the
 * end. No changing state is kept between calls.
 */
#include "lists/common/ListLook.h"

#include "imaging/control/PngImage.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cfenv>
#include <cmath>

namespace lists {

QFont InterfaceFont(double pointSize)
{
    QFont font;
    // Qt tries the families in this order, so a desktop without the first font falls back to the
    // next.
    font.setFamilies({ QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("DejaVu Sans") });
    font.setPointSizeF(pointSize);
    return font;
}

qint64 RoundHalfEven(double value)
{
    // std::nearbyint follows the current rounding mode, so the mode is switched to nearest-even
    // when needed and put back afterwards. In that mode 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    // The value must be finite and fit a qint64, because the cast is undefined otherwise.
    return static_cast<qint64>(r);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    // With margin and indent at zero the text starts at the label's left edge and fits the width
    // that SetLabelText measures.
    label->setMargin(0);
    label->setIndent(0);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Plain text keeps a caption that contains tags from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetLabelColour(label, colour);
    // Comes after setFont, because the size is measured with the label's own font.
    SetLabelText(label, text);
    return label;
}

void SetLabelColour(QLabel* label, const QColor& colour)
{
    // Changes a copy of the palette, so the label's other colour roles stay as they are.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void SetLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    const QFontMetrics fm(label->font());
    // Measured as one line with the present font: a later font change does not refresh the size,
    // and empty text gives width 0.
    label->resize(fm.horizontalAdvance(text), fm.height());
}

imaging::PngImage* MakePicture(QWidget* parent, const QImage& picture, int opacity, bool stretch)
{
    auto* image = new imaging::PngImage(parent);
    image->SetAutoSize(false);
    if (stretch)
        image->SetScaleMethod(1);
    // A null picture is not loaded; the download item uses such an empty control as its pointer
    // area.
    if (!picture.isNull())
        image->LoadImage_FromStdPicture(picture);
    image->SetOpacity(opacity);
    return image;
}

void MakePixelContainer(QWidget* widget)
{
    imaging::PngImage::MarkAsContainer(widget);
    imaging::PngImage::SetContainerScaleMode(widget, 3);
}

namespace pictures {

QImage Solid(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

QImage TimelinePiece()
{
    // Dashes of 5 px with gaps of 4 px, the first dash cut to 3 px so that the pieces of
    // neighbouring rows continue one line.
    QImage img(1, 52, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QRgb colour = qRgb(171, 215, 200);
    // The dashes fall on rows 0-2, 7-11, 16-20, 25-29, 34-38 and 43-47. The last gap, rows 48-51,
    // ends exactly at 52, where the next piece starts with its short dash.
    int y = 0;
    bool first = true;
    while (y < 52) {
        const int dash = first ? 3 : 5;
        for (int i = 0; i < dash && y < 52; ++i, ++y)
            img.setPixel(0, y, colour);
        y += 4;
        first = false;
    }
    return img;
}

QImage TimelineBackground(int length)
{
    QImage img(1, length, QImage::Format_ARGB32);
    img.fill(Qt::white);
    for (int y = 0; y < length; y += 9) {
        // The second test cuts the last dash at the image's end: with length 12 the dashes take
        // rows 0-4 and 9-11.
        for (int i = 0; i < 5 && y + i < length; ++i) {
            const int g = (i == 0 || i == 4) ? 238 : 228; // softer dash ends
            img.setPixel(0, y + i, qRgb(g, g, g));
        }
    }
    return img;
}

QImage Ring(int side, double lineWidth)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 153, 102), lineWidth));
    p.setBrush(Qt::white);
    // The pen straddles the ellipse, so half its width plus half a pixel for the soft edge is kept
    // free. Side 20 with line width 2 gives an inset of 1.5 and an ellipse 17 wide.
    const double inset = lineWidth / 2.0 + 0.5;
    p.drawEllipse(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

namespace {

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before painting.
    img.fill(Qt::transparent);
    return img;
}

const QColor GlyphInk(40, 52, 66);

void CircleOutline(QPainter& p, QColor ink, double cx = 15.0)
{
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, 15.0), 10.0, 10.0);
}

} // namespace

QImage StartGlyph()
{
    QImage img = Canvas(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    CircleOutline(p, GlyphInk);
    QPainterPath tri;
    tri.moveTo(12.5, 10.0);
    tri.lineTo(20.5, 15.0);
    tri.lineTo(12.5, 20.0);
    tri.closeSubpath();
    p.fillPath(tri, GlyphInk);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage PauseGlyph()
{
    QImage img = Canvas(31, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    CircleOutline(p, GlyphInk, 15.5);
    p.fillRect(QRectF(12.0, 10.5, 2.6, 9.0), GlyphInk);
    p.fillRect(QRectF(16.9, 10.5, 2.6, 9.0), GlyphInk);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage FinishedGlyph()
{
    QImage img = Canvas(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(46, 158, 91);
    // Without a pen the disc keeps its radius of 10; an outline would widen it by half the pen
    // width.
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawEllipse(QPointF(15.0, 15.0), 10.0, 10.0);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With the green brush still set, drawPath would also fill the area the open tick encloses.
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(10.5, 15.2);
    tick.lineTo(13.8, 18.5);
    tick.lineTo(19.8, 11.8);
    p.drawPath(tick);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage DeleteGlyph()
{
    QImage img = Canvas(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(GlyphInk, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(19.5, 19.5));
    p.drawLine(QPointF(19.5, 10.5), QPointF(10.5, 19.5));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage FavBackground(int w)
{
    static const QRgb rows[5] = { qRgb(207, 208, 213), qRgb(214, 215, 219), qRgb(223, 224, 229),
        qRgb(229, 230, 235), qRgb(233, 234, 239) };
    QImage img(w, 28, QImage::Format_ARGB32);
    // Fills everything first; rows 0-4 are then overwritten with greys that lighten towards this
    // tone.
    img.fill(qRgb(235, 236, 241));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, rows[y]);
    return img;
}

QImage FavHighlight()
{
    QImage img = Canvas(150, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 179));
    p.drawRoundedRect(QRectF(1, 2, 148, 24), 3.0, 3.0);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage FavArrow(bool pointsLeft)
{
    QImage img = Canvas(41, 36);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath chevron;
    // The two chevrons mirror each other about x = 20.5, the middle of the 41 px canvas.
    if (pointsLeft) {
        chevron.moveTo(23.5, 11.0);
        chevron.lineTo(17.0, 18.0);
        chevron.lineTo(23.5, 25.0);
    } else {
        chevron.moveTo(17.5, 11.0);
        chevron.lineTo(24.0, 18.0);
        chevron.lineTo(17.5, 25.0);
    }
    p.drawPath(chevron);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace pictures

} // namespace lists
