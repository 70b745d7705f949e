#pragma once

// The keeper of one top-level window: a hidden child object named "GDI+Safe Patch" that owns the
// "GDI+" start-up made for that window and ends it 50 ms after the window is gone, so that no
// drawing of the window's last moments runs without it. Every container inside that window
// finds the keeper and uses the layer under the shared token -1.

#include <QObject>
#include <memory>

class QWidget;

namespace imaging {

class OneShotTimer;
class PngImageClock;

class GdiKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* KeeperName = "GDI+Safe Patch";

    GdiKeeper(QWidget* topLevel, qint32 token, PngImageClock* clock);
    ~GdiKeeper() override;

    qint32 token() const { return m_token; }

    // The outermost window around `widget`: parents first, then owners (a window's parent).
    static QWidget* TopLevelOf(QWidget* widget);
    // The keeper placed on `topLevel`, or null.
    static GdiKeeper* Find(QWidget* topLevel);

private:
    qint32 m_token;
    PngImageClock* m_clock;
};

} // namespace imaging
