/*
 * Gives a combo box a proxy style that answers the popup hint itself and passes other hints on to
 * the base style.
 */
#include "controls/combo/DropBelow.h"

#include <QComboBox>
#include <QProxyStyle>

namespace controls {

namespace {

class DropBelowStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returned) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

void DropListBelow(QComboBox* box)
{
    auto* style = new DropBelowStyle;
    // setStyle takes no ownership, so the parent link deletes the style.
    style->setParent(box);
    box->setStyle(style);
}

} // namespace controls
