#pragma once

namespace mainwindow {

// One 15-ms tick of the load-progress strip: a quarter of the remaining distance (halves to
// even); a target below the width restarts the strip at 1; a zero step snaps and stops.
struct ProgressTick
{
    int width;
    bool stop;
};
ProgressTick ProgressStep(int width, int target);

// One 15-ms tick of the favourites bar: a fifth of the remaining distance, unrounded; the
// slide ends when the rounded top reaches the target, snapped onto it.
struct FavBarTick
{
    double top;
    double step;  // the page area's height changes by the same amount
    bool done;
};
FavBarTick FavBarStep(double top, int target);

} // namespace mainwindow
