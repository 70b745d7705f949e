#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace mainwindow {

// Where each tab position's controls go, in pixels of the page form. Widths are fractional in
// the narrow layout; the widgets round them when they place themselves.
struct TabPlace
{
    double left = 0;
    double width = 0;
    double captionLeft = 0;
    double captionWidth = 0;
    double iconLeft = 0;
    double closeLeft = 0;
    double lineX = 0;
    bool captionVisible = true;
    bool closeVisible = true;
    bool iconVisible = false;
};

struct TabStripPlaces
{
    bool wide = true;
    QVector<TabPlace> tabs;
    double addLeft = 0;      // the new-tab button
    int underlineEnd = 0;    // the line under the strip runs from 0 to here
};

// The strip layout: tabs 207 px wide while they fit in the frame's width less 280 px, else
// the budget shared out evenly. Tabs narrower than three close buttons show only their icon.
class TabStripLayout
{
public:
    static constexpr int FirstLeft = 130;
    static constexpr int WideWidth = 207;
    static constexpr int CloseWidth = 22;
    static constexpr int IconWidth = 16;

    // frameWidthTwips: the main frame's inner width; captions: one per position, as shown.
    static TabStripPlaces Lay(int frameWidthTwips, const QStringList& captions);
};

// Halves go to the even neighbour, as every rounding of the page form does.
int RoundHalfEven(double value);

} // namespace mainwindow
