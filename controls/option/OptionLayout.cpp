/*
 * Works out, from a row's size and the sizes of its parts, where each part goes, and turns a
 * switch's side into its value text and back, keeping no state between calls.
 */
#include "controls/option/OptionLayout.h"

#include <QString>

namespace controls {

OptionLayoutResult LayoutOptionRow(const OptionLayoutInput& in)
{
    OptionLayoutResult r;
    const double W = in.width, H = in.height;
    r.lineY = H - 1;
    r.lineLeft = in.lineLeft;
    r.lineRight = W - in.lineLeft;
    r.row = QRectF(0, 0, W, H);
    r.chevron = QPointF(W - in.chevron.width() - 16, H / 2 - in.chevron.height() / 2);
    // In a 600 wide row a 40 wide value starts at 524 beside the 20 wide chevron (564 - 40), or at
    // 544 without it.
    const double valueLeft = in.chevronVisible ? r.chevron.x() - in.value.width() : W - in.value.width() - 16;
    r.value = QPointF(valueLeft, H / 2 - in.value.height() / 2);
    r.editWidth = in.value.width() + 34;
    r.editLeft = W - r.editWidth + 2;
    const double valueRight = valueLeft + in.value.width();
    // Each widget ends on the value text's right edge, so with the value ending at 584 a 173 wide
    // text box starts at 411.
    auto place
        = [&](const QSizeF& own) { return QPointF(valueRight - own.width(), H / 2 - own.height() / 2); };
    r.textBox = place(in.textBox);
    r.comboBox = place(in.comboBox);
    r.switchBox = place(in.switchBox);
    if (in.tipEmpty) {
        r.titleTop = H / 2 - in.title.height() / 2;
    } else {
        r.titleTop = H * 0.17;
        r.tipTop = r.titleTop + 24;
    }
    return r;
}

QString SwitchValueText(bool on)
{
    return on ? QStringLiteral("开") : QStringLiteral("关");
}

std::optional<bool> SwitchSideForValue(const QString& value)
{
    if (value == QStringLiteral("开"))
        return true;
    if (value == QStringLiteral("关"))
        return false;
    return std::nullopt;
}

} // namespace controls
