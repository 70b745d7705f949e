#pragma once

// The option row's layout rules, free of any display: where the separator, the highlights,
// the value text, the chevron, the value widgets, the title and the tip go for a row of W x H
// pixels. Positions are kept as computed (in floating point); the widgets round them.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace controls {

struct OptionLayoutInput
{
    double width = 0;
    double height = 0;
    bool chevronVisible = false;
    QSizeF chevron { 20, 30 };
    QSizeF value; // the value text's own size
    QSizeF title;
    bool tipEmpty = true;
    QSizeF textBox { 173, 35 };
    QSizeF comboBox { 157, 24 };
    QSizeF switchBox { 65, 25 };
    double lineLeft = 4; // the separator's left end stays where it is
};

struct OptionLayoutResult
{
    double lineY = 0;
    double lineLeft = 0;
    double lineRight = 0;
    QRectF row; // the hover surface and highlight
    QPointF chevron;
    QPointF value;
    double editLeft = 0; // the value highlight: top 0, the row's height
    double editWidth = 0;
    QPointF textBox;
    QPointF comboBox;
    QPointF switchBox;
    double titleTop = 0;
    std::optional<double> tipTop; // moved only when there is a tip
};

OptionLayoutResult LayoutOptionRow(const OptionLayoutInput& in);

// The value text of a switch row for the switch's side, and the side for a value text
// (nothing for a text that is neither "开" nor "关": the knob stays where it is).
QString SwitchValueText(bool on);
std::optional<bool> SwitchSideForValue(const QString& value);

} // namespace controls
