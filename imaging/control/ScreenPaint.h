#pragma once

#include <QString>

class QPainter;
class QWidget;

namespace imaging {

// Whether the paint of `widget` under way goes to its window on screen: into the window's backing
// store, which is what the display is given, and not into a picture that grab() or render() takes
// (a card's snapshot, say), where the same paint event runs off screen. Called from the widget's
// paintEvent with its painter.
bool PaintReachesScreen(const QWidget* widget, const QPainter& painter);
// The same from an event filter that sees the widget's paint event before the widget paints (no
// painter of the widget is active yet).
bool PaintReachesScreen(QWidget* widget);

// A paint step for the debug trace (platform::PaintTrace): "painted <what>" when it reached the
// screen, "drawn off screen <what>" when it went into a picture. The tests read the painted ones.
void TracePaint(bool onScreen, const QString& what);

} // namespace imaging
