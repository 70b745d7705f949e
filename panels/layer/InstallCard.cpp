#include "panels/layer/InstallCard.h"

#include "controls/button/mButton.h"
#include "imaging/control/PngImage.h"
#include "lists/history/kHisBox.h"
#include "panels/layer/nMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace panels {

void InstallCard::Build() { Layer().BuildInstallQuestion(); }

void InstallCard::Close() { Layer().InsAnswer(false); }

bool InstallCard::AwaitsAnswer() const { return Layer().m_insAsking; }

// Tab moves between its two buttons and never out of the card; Enter is a key of its own.
bool InstallCard::OwnsKeys() const { return Shown(QStringLiteral("Ins_Bj")); }

bool InstallCard::KeyPress(QKeyEvent* e) { return Layer().InsKey(e); }

void InstallCard::Hidden()
{
    nMenu& layer = Layer();
    if (!layer.m_insAsking)
        return;
    // Another card takes the layer before the question was answered: that is a no.
    layer.InsEndAsking();
    QMetaObject::invokeMethod(&layer, [&layer] { emit layer.InstallQuestionAnswered(false); }, Qt::QueuedConnection);
}

bool InstallCard::Filter(QObject* watched, QEvent* e)
{
    nMenu& layer = Layer();
    return e->type() == QEvent::KeyPress && layer.m_insAsking && layer.isAncestorOf(qobject_cast<QWidget*>(watched))
        && layer.InsKey(static_cast<QKeyEvent*>(e));
}

} // namespace panels
