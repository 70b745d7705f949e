#include "panels/layer/NoticeBar.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void NoticeBar::Build() { Layer().BuildNotice(); }

controls::mButton* NoticeBar::DefaultButton() const { return Button(QStringLiteral("Nwd_Ok")); }

bool NoticeBar::Filter(QObject* watched, QEvent* e)
{
    // The notice's text is no control: a press on it stays there.
    return e->type() == QEvent::MouseButtonPress && watched == Control(QStringLiteral("Nwd_Text"));
}

} // namespace panels
