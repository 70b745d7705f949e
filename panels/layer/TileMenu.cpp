#include "panels/layer/TileMenu.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void TileMenu::Build() {}

void TileMenu::Close()
{
    FadeTo(QStringLiteral("Qm_Bj"), 1);
    FadeTo(QStringLiteral("Qm_tp"), 0);
    FadeTo(QStringLiteral("Qm_Up"), 0);
}

} // namespace panels
