#include "panels/layer/SearchChooserCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void SearchChooserCard::Build() { Layer().BuildSearchChooser(); }

} // namespace panels
