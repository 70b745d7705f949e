/*
 * Pure step functions without state or timer: the caller feeds each result into the next tick
 * until stop or done is set.
 */
#include "mainwindow/form/Easing.h"

#include "mainwindow/tabs/TabStripLayout.h"

namespace mainwindow {

ProgressTick ProgressStep(int width, int target)
{
    // From 0 towards 100 the step is 25; with 2 px left, 0.5 rounds to 0 and the width snaps.
    const int step = RoundHalfEven((target - width) / 4.0);
    if (step < 0)
        return { 1, false };
    if (step == 0)
        return { target, true };
    return { width + step, false };
}

FavBarTick FavBarStep(double top, int target)
{
    if (RoundHalfEven(top) == target)
        return { static_cast<double>(target), 0, true };
    const double step = (target - top) / 5;
    return { top + step, step, false };
}

} // namespace mainwindow
