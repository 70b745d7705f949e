#pragma once

// Pictures of the history drop-down and of the bookmark card's buttons, drawn from a few
// strokes in the look of "默认蓝雅" (the card pictures themselves are skin resources).

#include <QImage>

namespace panels::pictures {

// The drop-down's tall panel (266 wide): white, with a soft shadow along its right edge.
QImage HistoryPanel(int height);
// The corner pictures (106 × 64): the back chevron and the clock with its circular arrow.
QImage HistoryBackCorner();
QImage HistoryClockCorner();
// The bookmark card's buttons (30 × 30): confirm (a tick), delete (a bin), close (a cross).
QImage FavConfirm();
QImage FavDelete();
QImage FavClose();

} // namespace panels::pictures
