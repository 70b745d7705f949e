#pragma once

// What the list controls share: the interface font, the fixed system colours, rounding, label
// sizing, and the pictures their designs carry (drawn here rather than stored as files, since
// each is a plain shape at a given size and colour).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QLabel;
class QWidget;

namespace imaging {
class PngImage;
}

namespace lists {

// "微软雅黑" at the given point size, mapped to the installed CJK sans.
QFont InterfaceFont(double pointSize);

// The system's button-text colour, fixed so that looks are the same on every desktop.
inline QColor ButtonTextColour()
{
    return QColor(0, 0, 0);
}
// The grey of addresses and of a cut address's marker.
inline QColor AddressGrey()
{
    return QColor(192, 192, 192);
}

// Nearest whole number, a value exactly halfway going to the even neighbour.
qint64 RoundHalfEven(double value);

// A label without background, frame, margin or mouse input of its own.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& colour);
void SetLabelColour(QLabel* label, const QColor& colour);
// Sets the text and makes the label exactly as wide and high as the text.
void SetLabelText(QLabel* label, const QString& text);

// An image control in pixel units showing `picture` (none when null), stretched over its size
// when `stretch`, at `opacity`.
imaging::PngImage* MakePicture(QWidget* parent, const QImage& picture, int opacity, bool stretch);
// Marks `widget` as the container of its image controls, reporting in pixels.
void MakePixelContainer(QWidget* widget);

namespace pictures {
// Solid colour with alpha (shadings, fills).
QImage Solid(int w, int h, QColor colour);
// 1 × 52 dashed timeline piece of a history row.
QImage TimelinePiece();
// 1 × length dashed light-grey timeline background of the history box.
QImage TimelineBackground(int length);
// Anti-aliased ring of the history headers.
QImage Ring(int side, double lineWidth);
// Download item glyphs, 30 × 30 (the pause glyph 31 × 30).
QImage StartGlyph();
QImage PauseGlyph();
QImage FinishedGlyph();
QImage DeleteGlyph();
// Favourites bar: the background (rows 0-4 a soft top edge), the hover highlight 150 × 30, an
// arrow button picture 41 × 36.
QImage FavBackground(int w);
QImage FavHighlight();
QImage FavArrow(bool pointsLeft);
} // namespace pictures

} // namespace lists
