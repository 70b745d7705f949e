#include "mainwindow/tabs/TabStripLayout.h"

#include <cmath>

namespace mainwindow {

int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value)); // default rounding mode is to-nearest-even
}

namespace {
const QString NewTabCaption = QStringLiteral("新标签页");
}

TabStripPlaces TabStripLayout::Lay(int frameWidthTwips, const QStringList& captions)
{
    TabStripPlaces out;
    const int n = captions.size();
    const int budget = RoundHalfEven(frameWidthTwips / 15.0 - 280);
    out.wide = n == 0 || static_cast<long long>(WideWidth) * n <= budget;
    const double width = out.wide ? WideWidth : static_cast<double>(budget) / n;
    // Every tab has the same width, so the first one's decides whether captions fit.
    const bool iconOnly = !out.wide && 3 * CloseWidth > width;

    double left = FirstLeft;
    for (int i = 0; i < n; ++i) {
        TabPlace t;
        t.left = left;
        t.width = width;
        t.captionWidth = width - 50;
        t.captionLeft = left + width / 2 - t.captionWidth / 2;
        t.iconLeft = left + 6;
        // The wide layout shows captions and close buttons again, so a strip that jumps from
        // icon-only tabs straight to wide ones is not left without them.
        t.captionVisible = !iconOnly;
        t.closeVisible = !iconOnly;
        t.iconVisible = captions.at(i) != NewTabCaption;
        if (iconOnly)
            t.iconLeft = left + width / 2 - IconWidth / 2.0;
        t.closeLeft = left + width - CloseWidth - 2;
        t.lineX = left + width - 1;
        out.tabs.push_back(t);
        left += width;
    }
    out.underlineEnd = RoundHalfEven(frameWidthTwips / 15.0);
    out.addLeft = left + 4;
    return out;
}

} // namespace mainwindow
