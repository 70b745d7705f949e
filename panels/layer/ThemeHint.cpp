#include "panels/layer/ThemeHint.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void ThemeHint::Build() {}

} // namespace panels
