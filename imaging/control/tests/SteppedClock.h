#pragma once

// A clock the tests step by hand: timers fire only inside Advance(), in the order of their due
// times, and the cursor and the widget under it are whatever the test says.

#include "imaging/control/PngImageClock.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace imaging::test {

class SteppedClock : public PngImageClock
{
    struct Entry
    {
        std::function<void()> callback;
        bool active = false;
        qint64 due = 0;
        quint64 order = 0;
    };
    struct State
    {
        qint64 now = 0;
        quint64 nextOrder = 0;
        std::vector<std::weak_ptr<Entry>> entries;
    };

    class Timer : public OneShotTimer
    {
    public:
        Timer(std::shared_ptr<State> state, std::shared_ptr<Entry> entry)
            : m_state(std::move(state))
            , m_entry(std::move(entry))
        {
        }
        void Start(int ms) override
        {
            m_entry->active = true;
            m_entry->due = m_state->now + ms;
            m_entry->order = m_state->nextOrder++;
        }
        void Stop() override { m_entry->active = false; }
        bool IsActive() const override { return m_entry->active; }

    private:
        std::shared_ptr<State> m_state;
        std::shared_ptr<Entry> m_entry;
    };

public:
    std::unique_ptr<OneShotTimer> CreateTimer(std::function<void()> callback) override
    {
        auto entry = std::make_shared<Entry>();
        entry->callback = std::move(callback);
        m_state->entries.push_back(entry);
        return std::make_unique<Timer>(m_state, entry);
    }
    QPoint CursorPos() const override { return m_cursor; }
    QWidget* WidgetAt(const QPoint&) const override { return m_under; }

    void SetCursor(const QPoint& global, QWidget* under)
    {
        m_cursor = global;
        m_under = under;
    }
    qint64 Now() const { return m_state->now; }

    // Moves time on by `ms`, firing every timer that falls due on the way.
    void Advance(qint64 ms)
    {
        const qint64 end = m_state->now + ms;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto& weak : m_state->entries) {
                auto e = weak.lock();
                if (!e || !e->active || e->due > end)
                    continue;
                if (!next || e->due < next->due || (e->due == next->due && e->order < next->order))
                    next = e;
            }
            if (!next)
                break;
            m_state->now = next->due;
            next->active = false;
            auto callback = next->callback; // the timer may be destroyed by its own callback
            callback();
        }
        m_state->now = end;
        m_state->entries.erase(std::remove_if(m_state->entries.begin(), m_state->entries.end(),
                                   [](const std::weak_ptr<Entry>& w) { return w.expired(); }),
            m_state->entries.end());
    }
    int ActiveTimers() const
    {
        int n = 0;
        for (const auto& weak : m_state->entries)
            if (auto e = weak.lock(); e && e->active)
                ++n;
        return n;
    }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QPoint m_cursor;
    QPointer<QWidget> m_under;
};

// Makes a clock the image controls' default for as long as it lives, however the test ends.
class DefaultClock
{
public:
    explicit DefaultClock(PngImageClock* clock) { PngImageClock::SetDefault(clock); }
    ~DefaultClock() { PngImageClock::SetDefault(nullptr); }
    DefaultClock(const DefaultClock&) = delete;
    DefaultClock& operator=(const DefaultClock&) = delete;
};

} // namespace imaging::test
