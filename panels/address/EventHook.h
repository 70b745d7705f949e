#pragma once

// An event filter made of a function: it sees the events of the object it is installed on and
// returns true for those it takes.

#include <QEvent>
#include <QObject>
#include <functional>

namespace panels {

class EventHook : public QObject
{
public:
    EventHook(QObject* watched, std::function<bool(QEvent*)> hook)
        : QObject(watched)
        , m_hook(std::move(hook))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override { return m_hook(e); }

private:
    std::function<bool(QEvent*)> m_hook;
};

} // namespace panels
