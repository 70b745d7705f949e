#include "panels/layer/MessageBoxCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void MessageBoxCard::Build() { Layer().BuildMsgBox(); }

controls::mButton* MessageBoxCard::DefaultButton() const
{
    // With OK and Cancel the blue OK is the default, with OK alone that one.
    controls::mButton* ok2 = Button(QStringLiteral("Msg_Ok2"));
    return ok2 && !ok2->isHidden() ? ok2 : Button(QStringLiteral("Msg_Ok"));
}

void MessageBoxCard::Close()
{
    FadeTo(QStringLiteral("Msg_Bj2"), 0);
    FadeTo(QStringLiteral("Msg_Bj"), 49);
}

} // namespace panels
