#include "panels/layer/DownloadPanel.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void DownloadPanel::Build() { Layer().BuildDownloads(); }

void DownloadPanel::Wheel(bool up) { Layer().DwnWheel(up); }

} // namespace panels
