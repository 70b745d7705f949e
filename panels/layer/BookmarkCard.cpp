#include "panels/layer/BookmarkCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void BookmarkCard::Build() {}

void BookmarkCard::Close()
{
    if (QWidget* pic = Control(QStringLiteral("Fav_Pic")))
        pic->setVisible(false);
    FadeTo(QStringLiteral("Fav_Bj"), 49);
}

} // namespace panels
