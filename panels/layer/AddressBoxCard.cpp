#include "panels/layer/AddressBoxCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void AddressBoxCard::Build() { Layer().BuildAddressCards(); }

bool AddressBoxCard::AwaitsAnswer() const { return Shown(QStringLiteral("Url_Pic")); }

void AddressBoxCard::Close()
{
    // Leaving the box takes what was typed to the address bar.
    HideLayer();
    auto* text = qobject_cast<QLineEdit*>(Control(QStringLiteral("Url_Txt")));
    emit Layer().zChangeUrl(text ? text->text() : QString());
}

} // namespace panels
