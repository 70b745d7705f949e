/*
 * Paints the tool box's pictures with QPainter, afresh on each call, into a QImage handed back to
 * the caller; nothing is cached or shared but two constant colours. Coordinates are fixed pixels
 * of each picture's own size, so changing a size means reworking the numbers beside it.
 * ToolCommand sets up one pen and lets each icon draw with it, while Magnifier, Gear and
 * SoftShadow are the shared strokes. Where a card has a shadow, the shadow goes down first and the
 * white face covers its inner half.
 */
#include "panels/toolbox/ToolPictures.h"
#include "panels/common/PictureKit.h"

#include "controls/common/SkinCommon.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace panels::pictures {

namespace {

// Used for the lines of the command icons and for the solid parts too, the gear's teeth and the
// crescent, so the set stays in one tone.
const QColor kToolInk(20, 24, 32);
const QColor kToolBlue(58, 142, 230);

void SoftShadow(QPainter& p, const QPainterPath& face, int rings)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int i = rings; i >= 1; --i) {
        const double t = double(i) / rings;
        p.setPen(QPen(QColor(0, 0, 0, int(26.0 * (1.0 - t) * (1.0 - t)) + 1), 2.0 * i, Qt::SolidLine,
            Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(face.translated(0, 1));
    }
    p.restore();
}

QPen Line(double width = 2.6)
{
    return RoundPen(kToolInk, width);
}

// Draws with whatever pen and brush the painter holds, so callers set both first. The handle runs
// down to the right at 45 degrees from the rim: with centre 17, r 9 and handle 11 it goes from
// about 23.4 to 31.1 on both axes.
void Magnifier(QPainter& p, QPointF centre, double r, double handle)
{
    p.drawEllipse(centre, r, r);
    const double k = std::sqrt(0.5);
    p.drawLine(centre + QPointF(r * k, r * k), centre + QPointF((r + handle) * k, (r + handle) * k));
}

// Leaves its own pen and brush on the painter, so anything drawn after it must set them again.
void Gear(QPainter& p)
{
    QPainterPath teeth;
    const QPointF c(20, 20);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        QPainterPath tooth;
        // The tooth is laid out around the origin, pointing up, 7 to 14 px away from it.
        tooth.addRoundedRect(QRectF(-3, -14, 6, 7), 1.5, 1.5);
        QTransform t;
        // The call made last acts first on the points: the tooth turns about the origin and only
        // then moves to the centre. Swapped, the teeth would be scattered around the picture's
        // corner.
        t.translate(c.x(), c.y());
        t.rotateRadians(a);
        teeth.addPath(t.map(tooth));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kToolInk);
    p.drawPath(teeth);
    p.setBrush(Qt::NoBrush);
    p.setPen(Line(3.2));
    // The 3.2 px pen covers radii 6.9 to 10.1, which overlaps the teeth's inner ends at 7 and
    // joins them to the ring.
    p.drawEllipse(c, 8.5, 8.5);
    p.setPen(Line(2.4));
    p.drawEllipse(c, 3.2, 3.2);
}

} // namespace

QImage ToolCommand(int index)
{
    QImage img = Blank(40, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Line());
    p.setBrush(Qt::NoBrush);
    switch (index) {
    case 0: { // privacy: a mask over two eyes
        QPainterPath hat;
        hat.moveTo(7, 19);
        hat.lineTo(33, 19);
        hat.moveTo(11, 18);
        hat.lineTo(14, 8);
        hat.quadTo(20, 11, 26, 8);
        hat.lineTo(29, 18);
        p.drawPath(hat);
        p.drawEllipse(QPointF(13.5, 27), 4.5, 4.5);
        p.drawEllipse(QPointF(26.5, 27), 4.5, 4.5);
        p.drawLine(QPointF(18, 27), QPointF(22, 27));
        break;
    }
    case 1: { // save: a disk with its label and shutter
        QPainterPath disk;
        disk.moveTo(8, 7);
        disk.lineTo(27, 7);
        disk.lineTo(33, 13);
        disk.lineTo(33, 33);
        disk.lineTo(8, 33);
        disk.closeSubpath();
        p.drawPath(disk);
        p.drawRect(QRectF(13, 7, 12, 8));
        p.drawRoundedRect(QRectF(13, 21, 15, 12), 1.5, 1.5);
        break;
    }
    case 2: // find
        Magnifier(p, QPointF(17, 17), 9, 11);
        break;
    case 3: { // downloads: an arrow onto a bar
        p.drawLine(QPointF(20, 6), QPointF(20, 26));
        p.drawPolyline(QPolygonF({ { 12, 18 }, { 20, 26 }, { 28, 18 } }));
        p.drawLine(QPointF(9, 33), QPointF(31, 33));
        break;
    }
    case 4: { // favourites bar: a star over a bar
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            // Even steps are the tips and odd ones the notches. Starting at -90 degrees puts the
            // first tip straight up at (20, 6), and 36 degrees on comes the first notch near
            // (23.1, 13.8).
            const double r = (i % 2) ? 5.2 : 12.0;
            star << QPointF(20 + r * std::cos(a), 18 + r * std::sin(a));
        }
        p.drawPolygon(star);
        p.drawLine(QPointF(8, 34), QPointF(32, 34));
        break;
    }
    case 5: // zoom: a magnifier with a plus, the slider's thumb
        Magnifier(p, QPointF(17, 17), 10, 10);
        p.drawLine(QPointF(12, 17), QPointF(22, 17));
        p.drawLine(QPointF(17, 12), QPointF(17, 22));
        break;
    case 6: { // browse mode: a crescent beside rays
        QPainterPath moon;
        moon.addEllipse(QPointF(20, 20), 12, 12);
        QPainterPath bite;
        bite.addEllipse(QPointF(26, 15), 10, 10);
        p.setBrush(kToolInk);
        p.setPen(Qt::NoPen);
        // The second circle, set up and to the right, cuts the first, so the crescent keeps its
        // lower left side.
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case 7: // print
        p.drawRect(QRectF(13, 6, 14, 9));
        p.drawRoundedRect(QRectF(6, 15, 28, 13), 3, 3);
        p.drawRect(QRectF(13, 24, 14, 10));
        break;
    case 8:
        Gear(p);
        break;
    // Takes index 9 and also every index outside the table, so an unknown command still gets a
    // picture.
    default: // about: an "i" in a ring
        p.drawEllipse(QPointF(20, 20), 13, 13);
        p.setPen(Line(3.0));
        p.drawLine(QPointF(20, 18), QPointF(20, 28));
        // A point comes out as a dot as wide as the pen, here 3 px.
        p.drawPoint(QPointF(20, 12.5));
        break;
    }
    return img;
}

QImage ToolCardBackground(int height)
{
    // A QImage of no height is null and cannot be painted on, hence at least one row. Its pixels
    // start out undefined, so the gradient must cover the whole picture.
    QImage img(104, qMax(1, height), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 104, 0);
    g.setColorAt(0, QColor(238, 240, 244));
    g.setColorAt(1, QColor(250, 251, 252));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, 1, img.height()), QColor(214, 218, 226));
    return img;
}

QImage ToolTipBubble()
{
    QImage img = Blank(123, 41);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 38, 46, 235));
    // The point's base at x 109 lies 1 px inside the body's right edge at 110, so the two overlap
    // without a seam; its tip at 20.5 is the middle of the body's height, 3 to 38.
    p.drawPath(PointedCard(QRectF(2, 3, 108, 35), 6, { 109, 13 }, { 118, 20.5 }, { 109, 28 }));
    return img;
}

QImage ZoomTrack()
{
    QImage img = Blank(7, 182);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 156, 166));
    p.drawRoundedRect(QRectF(0, 0, 7, 182), 3.5, 3.5);
    // Marks at the middle of each level's band (thumb centre = track top + d + 20).
    p.setBrush(QColor(246, 247, 249));
    // By the formula above, 20 is d = 0 and 165 is d = 145. The gaps are uneven (13, 26, 26, 34,
    // 28, 18), so the marks are listed, and they must move along with the slider's bands.
    for (int y : { 20, 33, 59, 85, 119, 147, 165 })
        p.drawEllipse(QPointF(3.5, y), 1.6, 1.6);
    return img;
}

QImage FindField()
{
    QImage img = Blank(274, 94);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The tip at x 266 leaves 8 px to the right edge, just what the 8 shadow rings need.
    const QPainterPath face = PointedCard(QRectF(10, 12, 248, 70), 6, { 257, 36 }, { 266, 47 }, { 257, 58 });
    SoftShadow(p, face, 8);
    p.setPen(QPen(QColor(0, 0, 0, 26), 1));
    p.setBrush(Qt::white);
    p.drawPath(face);
    return img;
}

QImage BrowseModeBubble()
{
    QImage img = Blank(149, 44);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
    p.setBrush(QColor(13, 13, 13, 128));
    // Inset by 1 px so the 1.2 px rim, which reaches 0.6 px outward, is not cut off at the edges.
    p.drawRoundedRect(QRectF(1, 1, 147, 42), 10, 10);
    return img;
}

QImage SearchCard()
{
    QImage img = Blank(174, 254);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom edge at 244, the 1 px shift and the 9 rings add up to 254, the full height; a
    // larger shadow would be cut.
    const QPainterPath face = PointedCard(QRectF(12, 18, 150, 226), 6, { 30, 19 }, { 39, 9 }, { 48, 19 });
    SoftShadow(p, face, 9);
    p.setPen(QPen(QColor(0, 0, 0, 26), 1));
    p.setBrush(Qt::white);
    p.drawPath(face);
    return img;
}

QImage SearchHighlight()
{
    QImage img(130, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0, 68, 255));
    return img;
}

QImage SearchIcon(int row)
{
    if (row >= 5) { // the user's own search: a small grey magnifier
        QImage img = Blank(16, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(128, 132, 140), 1.8, Qt::SolidLine, Qt::RoundCap));
        Magnifier(p, QPointF(6.5, 6.5), 4.5, 5);
        return img;
    }
    struct Look
    {
        QColor colour;
        const char* glyph;
        bool round;
    };
    const Look looks[] = { { QColor(47, 107, 227), "du", true }, { QColor(66, 133, 244), "g", false },
        { QColor(240, 128, 32), "b", false }, { QColor(112, 48, 180), "Y!", false },
        { QColor(52, 168, 83), "", false } };
    // Rows 5 and up have returned above, so only negative rows need holding back; they get the
    // first look.
    const Look& look = looks[qMax(0, row)];
    QImage img = Blank(30, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.colour);
    if (look.round)
        p.drawEllipse(QRectF(4, 4, 22, 22));
    else
        p.drawRoundedRect(QRectF(4, 4, 22, 22), 5, 5);
    // This row has no letters: its white magnifier takes their place and the text code below is
    // skipped.
    if (row == 4) {
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        Magnifier(p, QPointF(13.5, 13.5), 4.8, 5);
        return img;
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Two letters get the smaller size so that they fit the 22 px plate.
    f.setPixelSize(qstrlen(look.glyph) > 1 ? 10 : 14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 3, 22, 22), Qt::AlignCenter, QString::fromLatin1(look.glyph));
    return img;
}

} // namespace panels::pictures
