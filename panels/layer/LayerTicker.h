/*
 * Turns the clock's one-shot timer into a repeating one by starting it anew at each firing. A
 * ticker begins switched off and runs from SetEnabled(true) until SetEnabled(false).
 */
#pragma once

#include "imaging/control/PngImageClock.h"

#include <QObject>
#include <functional>
#include <memory>

namespace panels {

// A repeating timer on the image controls' clock, so that tests step it with the fades.
class LayerTicker : public QObject
{
public:
    LayerTicker(QObject* parent, imaging::PngImageClock* clock, int ms, std::function<void()> tick)
        : QObject(parent)
        , m_ms(ms)
        , m_tick(std::move(tick))
    {
        m_timer = (clock ? clock : imaging::PngImageClock::Default())->CreateTimer([this] {
            if (!m_on)
                return;
            // Started again before the tick runs, so that a tick calling SetEnabled(false) really
            // stops it; the other way round, this start would undo the stop.
            m_timer->Start(m_ms);
            m_tick();
        });
    }
    void SetEnabled(bool on)
    {
        m_on = on;
        if (on)
            m_timer->Start(m_ms);
        else
            m_timer->Stop();
    }
    void Restart()
    {
        SetEnabled(false);
        SetEnabled(true);
    }
    bool Enabled() const { return m_on; }

private:
    int m_ms;
    std::function<void()> m_tick;
    std::unique_ptr<imaging::OneShotTimer> m_timer;
    bool m_on = false;
};

} // namespace panels
