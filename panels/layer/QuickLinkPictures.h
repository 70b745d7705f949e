#pragma once

// Pictures of the quick-link editor, the tile menu and the four-way gesture menu, drawn from a
// few parameters in the look of the other cards.

#include <QImage>
#include <QString>

namespace panels::pictures {

// The editor card (384 x 422) and the face of its content box (356 x 394): heading, the two
// field labels, the tab band with "最近访问" and "书签", and the white list area.
QImage EditorCard();
QImage EditorFace();
// The editor's OK mark (black tick) and cancel cross (brown), 30 x 30 on transparency.
QImage CheckMark(int size);
QImage BrownCross(int size);
// The tabs' hover shade: black at 25 %, stretched by the control.
QImage TabShade();
// The marker under the chosen tab (359 x 57): a small white pointer over a grey line.
QImage TabPointer();

// The tile menu: its dark card with the pointer on the left (168 x 147), the blue hover band
// (150 x 41) and the three labelled rows (139 x 110).
QImage TileMenuCard();
QImage TileMenuBand();
QImage TileMenuRows();

// One diamond of the gesture menu with its text ('\n' breaks the line).
QImage GestureDiamond(int width, int height, const QString& text);

} // namespace panels::pictures
