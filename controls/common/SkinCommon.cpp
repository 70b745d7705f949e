/*
 * Supplies the skinned controls' interface font with its substitutes, and converts between classic
 * colour values and QColor.
 */
#include "controls/common/SkinCommon.h"

#include "imaging/control/TranslateColor.h"

#include <QStringList>

namespace controls {

void RegisterFontSubstitutes()
{
    static bool done = false;
    // Registers once per process, since Qt appends to a family's substitutes on each call.
    if (done)
        return;
    done = true;
    const QStringList cjk { QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Noto Sans CJK") };
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), cjk);
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
}

QFont InterfaceFont(double points)
{
    RegisterFontSubstitutes();
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSizeF(points);
    return font;
}

QColor OleColour(qint32 colour)
{
    const quint32 c = quint32(imaging::TranslateColor(colour));
    // Red is the low byte: a translated 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

qint32 ToOleColour(const QColor& colour)
{
    // Alpha is dropped.
    return qint32(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

} // namespace controls
