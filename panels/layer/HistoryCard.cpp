#include "panels/layer/HistoryCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void HistoryCard::Build() {}

void HistoryCard::Wheel(bool up)
{
    if (Layer().m_hisBox)
        Layer().m_hisBox->iSetScroll(up);
}

} // namespace panels
