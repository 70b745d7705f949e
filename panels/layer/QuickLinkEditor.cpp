#include "panels/layer/QuickLinkEditor.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void QuickLinkEditor::Build() { Layer().BuildQuickLinks(); }

// The editor's tick is a picture, not a button.
void QuickLinkEditor::Enter() { Layer().QleOk(); }

void QuickLinkEditor::Wheel(bool up) { Layer().QleWheel(up); }

} // namespace panels
