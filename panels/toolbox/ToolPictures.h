#pragma once

// The pictures of the tool box, its find bar and browse-mode bubble and of the search-engine
// chooser, drawn here in the look of the other cards (white faces, soft shadows, the blue of
// "默认蓝雅"). The engine icons are neutral drawings of our own, never a site's mark.

#include <QImage>

namespace panels::pictures {

// Command icon `index` (0..9) of the tool box: 40 × 40, a dark line drawing on transparency;
// the card shows it faint (opacity 20) and darker on hover.
QImage ToolCommand(int index);
// The card's background: a light grey gradient, 104 px wide.
QImage ToolCardBackground(int height);
// The tip bubble: 123 × 41, dark, its right end a point toward the card.
QImage ToolTipBubble();
// The zoom track: 7 × 182, grey with marks at the seven levels.
QImage ZoomTrack();
// The find bar's field: 274 × 94, white with a soft shadow, its right end a point.
QImage FindField();
// The browse-mode bubble: 149 × 44, near-black at half opacity with a light rim.
QImage BrowseModeBubble();
// The search-engine chooser: the card (174 × 254, a point on its top edge), the highlight bar
// (130 × 32, solid blue) and the row icons (30 × 30 for rows 0..4, 16 × 16 for row 5).
QImage SearchCard();
QImage SearchHighlight();
QImage SearchIcon(int row);

} // namespace panels::pictures
