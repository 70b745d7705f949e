#include "imaging/control/GdiKeeper.h"

#include "imaging/control/PngImageClock.h"
#include "imaging/core/cGDIPlus.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace imaging {

GdiKeeper::GdiKeeper(QWidget* topLevel, qint32 token, PngImageClock* clock)
    : QObject(topLevel)
    , m_token(token)
    , m_clock(clock ? clock : PngImageClock::Default())
{
    setObjectName(QString::fromLatin1(KeeperName));
}

GdiKeeper::~GdiKeeper()
{
    // The window is going: end the start-up a little later, so that whatever still draws
    // during the window's destruction keeps the layer.
    if (m_token == 0 || m_token == -1)
        return;
    // Timers of earlier windows that have run are freed here, never inside their own callback.
    static std::vector<std::unique_ptr<OneShotTimer>> pending;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                      [](const std::unique_ptr<OneShotTimer>& t) { return !t->IsActive(); }),
        pending.end());
    const qint32 token = m_token;
    std::unique_ptr<OneShotTimer> timer = m_clock->CreateTimer([token] {
        qint32 t = token;
        cGDIPlus::StartStopGdiplus(t, true);
    });
    timer->Start(50);
    pending.push_back(std::move(timer));
}

QWidget* GdiKeeper::TopLevelOf(QWidget* widget)
{
    QWidget* w = widget;
    while (w) {
        QWidget* top = w->window();
        QWidget* owner = top->parentWidget();
        if (!owner)
            return top;
        w = owner;
    }
    return nullptr;
}

GdiKeeper* GdiKeeper::Find(QWidget* topLevel)
{
    if (!topLevel)
        return nullptr;
    return topLevel->findChild<GdiKeeper*>(QString::fromLatin1(KeeperName), Qt::FindDirectChildrenOnly);
}

} // namespace imaging
