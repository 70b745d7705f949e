#include "resources/painter/SkinPainter.h"

#include "resources/painter/FrameShadow.h"
#include "resources/painter/PaintKit.h"
#include "resources/painter/Palette.h"
#include "resources/painter/SetupPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using paintkit::DrawSoftShadow;
using paintkit::DrawText;
using paintkit::NewCanvas;
using paintkit::UiFont;

namespace {

// DATE pictures: white figures (the welcome page adds a dark 1-pixel shadow) over the wallpaper.
QImage PaintYear(const QString& year, qreal scale)
{
    QImage image = NewCanvas(45, 16, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The month picture overlaps the right end of the year picture by five pixels.
    DrawText(p, QRectF(1, 0, 36, 16), year, UiFont(13, true), Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage PaintMonth(int month, qreal scale)
{
    QImage image = NewCanvas(20, 16, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawText(p, QRectF(1, 0, 19, 16), QString::number(month) + QStringLiteral("月"), UiFont(11, true), Qt::white,
        Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage PaintDayDigit(int digit, qreal scale)
{
    QImage image = NewCanvas(40, 60, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The top ten rows stay clear: the month picture lies over them.
    DrawText(p, QRectF(0, 12, 40, 46), QString::number(digit), UiFont(58), Qt::white,
        Qt::AlignHCenter | Qt::AlignBottom);
    return image;
}

// Edge tips of the welcome page: a light tab standing out from the left or right edge, with a
// chevron and the target's name written downwards.
QImage PaintEdgeTip(bool leftEdge, const QString& label, qreal scale)
{
    QImage image = NewCanvas(55, 110, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 16;
    const QRectF body = leftEdge ? QRectF(-radius, 6, 48 + radius, 98) : QRectF(7, 6, 48 + radius, 98);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    DrawSoftShadow(p, shape, 6, 0.35, QPointF(0, 1.5));
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(255, 255, 255, 246));
    fill.setColorAt(1, QColor(0xF0, 0xF5, 0xFC, 246));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    const qreal cx = leftEdge ? 22 : 33;
    QPen chevron(palette::kBlue, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(chevron);
    p.setBrush(Qt::NoBrush);
    const qreal dir = leftEdge ? -1 : 1;
    QPainterPath arrow;
    arrow.moveTo(cx - dir * 3.5, 19);
    arrow.lineTo(cx + dir * 3.5, 27);
    arrow.lineTo(cx - dir * 3.5, 35);
    p.drawPath(arrow);
    const QFont font = UiFont(14, true);
    for (int i = 0; i < label.size(); ++i)
        DrawText(p, QRectF(cx - 10, 48 + i * 21, 20, 18), label.mid(i, 1), font, palette::kInk);
    return image;
}

// The bookmark card: white card with a pointer, heading with a ribbon, the name line over the
// grey entry band and the folder line. The panel lays its own controls over the content area
// at (17, 23), so the artwork keeps clear of the buttons and the folder chooser.
QImage PaintBookmarkCard(bool pointerBelow, qreal scale)
{
    QImage image = NewCanvas(251, 262, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(17, 23, 217, 206);
    QPainterPath shape;
    shape.addRoundedRect(body, 8, 8);
    QPainterPath pointer;
    if (pointerBelow) {
        pointer.moveTo(114, body.bottom() - 1);
        pointer.lineTo(125.5, body.bottom() + 13);
        pointer.lineTo(137, body.bottom() - 1);
    } else {
        pointer.moveTo(73, body.top() + 1);
        pointer.lineTo(84.5, body.top() - 13);
        pointer.lineTo(96, body.top() + 1);
    }
    pointer.closeSubpath();
    shape = shape.united(pointer);
    DrawSoftShadow(p, shape, 12, 0.30, QPointF(0, 3));
    p.setPen(QPen(QColor(0xD6, 0xDE, 0xE8), 1));
    p.setBrush(Qt::white);
    p.drawPath(shape.translated(0, 0));

    p.translate(body.topLeft());
    // Heading with a bookmark ribbon.
    QPainterPath ribbon;
    ribbon.moveTo(14, 13);
    ribbon.lineTo(26, 13);
    ribbon.lineTo(26, 31);
    ribbon.lineTo(20, 26);
    ribbon.lineTo(14, 31);
    ribbon.closeSubpath();
    QLinearGradient blue(14, 13, 26, 31);
    blue.setColorAt(0, palette::kBlue);
    blue.setColorAt(1, palette::kBlueDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPath(ribbon);
    DrawText(p, QRectF(34, 12, 140, 20), QStringLiteral("编辑书签"), UiFont(15, true), palette::kInk,
        Qt::AlignLeft | Qt::AlignVCenter);
    p.fillRect(QRectF(14, 45, 189, 1), palette::kLine);
    // Name line and the grey band that the name box sits on.
    DrawText(p, QRectF(14, 56, 170, 16), QStringLiteral("修改书签名称："), UiFont(12), palette::kInkSoft,
        Qt::AlignLeft | Qt::AlignVCenter);
    p.setBrush(palette::kBand);
    p.drawRoundedRect(QRectF(10, 84, 148, 29), 4, 4);
    // Folder line above the folder chooser.
    DrawText(p, QRectF(14, 128, 170, 16), QStringLiteral("所在目录："), UiFont(12), palette::kInkSoft,
        Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

// Placeholder faces of the quick-link and history tiles (shown stretched to the tile).
QImage PaintTilePlaceholder(bool addLink, qreal scale)
{
    QImage image = NewCanvas(202, 142, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 142);
    fill.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
    fill.setColorAt(1, QColor(0xE4, 0xEE, 0xF9));
    p.fillRect(QRectF(0, 0, 202, 142), fill);
    // The tile lays its title band over its lowest 36 of 146 pixels (from 110 down) once it
    // names a page: the sign and its word stay above that band.
    const QPointF centre(101, 44);
    if (addLink) {
        QPen ring(palette::kBlueLight, 2, Qt::DashLine, Qt::RoundCap);
        ring.setDashPattern({3, 2.5});
        p.setPen(ring);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(centre, 24, 24);
        p.setPen(QPen(palette::kBlue, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(centre.x() - 10, centre.y()), QPointF(centre.x() + 10, centre.y()));
        p.drawLine(QPointF(centre.x(), centre.y() - 10), QPointF(centre.x(), centre.y() + 10));
        DrawText(p, QRectF(0, 76, 202, 20), QStringLiteral("添加网站"), UiFont(13), palette::kInkSoft);
    } else {
        p.setPen(QPen(palette::kBlueLight, 3));
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(centre, 24, 24);
        p.setPen(QPen(palette::kBlue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath hands;
        hands.moveTo(centre.x(), centre.y() - 13);
        hands.lineTo(centre);
        hands.lineTo(centre.x() + 9, centre.y() + 6);
        p.setBrush(Qt::NoBrush);
        p.drawPath(hands);
        DrawText(p, QRectF(0, 76, 202, 20), QStringLiteral("最近浏览"), UiFont(13), palette::kInkSoft);
    }
    return image;
}

QImage PaintSolid(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

QImage SkinPainter::Paint(const resources::ResourceEntry& entry, qreal scale) const
{
    const QString& type = entry.type;
    const QString& name = entry.name;
    if (type == QLatin1String("THEME") && name == QLatin1String("101"))
        return PaintFrameShadow(entry.width, entry.height, MainFrameRamps());
    if (type == QLatin1String("THEME") && name == QLatin1String("102"))
        return PaintFrameShadow(entry.width, entry.height, ManagerFrameRamps());
    if (type == QLatin1String("TABBUTTON") && name == QLatin1String("BJ"))
        return PaintSolid(entry.width, entry.height, QColor(128, 177, 232));
    if (type == QLatin1String("DATE")) {
        bool isYear = false;
        name.toInt(&isYear);
        if (isYear)
            return PaintYear(name, scale);
        const int number = name.mid(1).toInt();
        if (name.startsWith(QLatin1Char('M')))
            return PaintMonth(number, scale);
        if (name.startsWith(QLatin1Char('D')))
            return PaintDayDigit(number, scale);
    }
    if (type == QLatin1String("WELPAGE")) {
        if (name == QLatin1String("LHISTORY"))
            return PaintEdgeTip(true, QStringLiteral("历史"), scale);
        if (name == QLatin1String("LHOME"))
            return PaintEdgeTip(true, QStringLiteral("主页"), scale);
        if (name == QLatin1String("RNAVIGATE"))
            return PaintEdgeTip(false, QStringLiteral("导航"), scale);
        if (name == QLatin1String("RHOME"))
            return PaintEdgeTip(false, QStringLiteral("主页"), scale);
        if (name == QLatin1String("HISTORY"))
            return PaintTilePlaceholder(false, scale);
        if (name == QLatin1String("ADDQL"))
            return PaintTilePlaceholder(true, scale);
    }
    if (type == QLatin1String("SETUP"))
        return PaintSetupPicture(name, entry.width, entry.height, scale);
    if (type == QLatin1String("TOOL")) {
        if (name == QLatin1String("FAVNORMAL"))
            return PaintBookmarkCard(false, scale);
        if (name == QLatin1String("FAVEDIT"))
            return PaintBookmarkCard(true, scale);
    }
    return {};
}
