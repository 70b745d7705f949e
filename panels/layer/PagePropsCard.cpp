#include "panels/layer/PagePropsCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void PagePropsCard::Build() { Layer().BuildPageProps(); }

bool PagePropsCard::Filter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress || watched != Control(QStringLiteral("Pg_Lb(3)")))
        return false;
    Layer().PgCopy();
    return true;
}

} // namespace panels
