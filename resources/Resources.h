#pragma once

#include <QString>

// Registers the embedded skin pictures. Linking veltrana_resources normally registers them at
// start-up already; programs call this first thing in main() so that no link order can lose them.
// Calling it more than once is harmless.
void InitVeltranaResources();

namespace resources {

// Where the skin picture of `type` and `name` lives in the Qt resource system:
// ":/res/<TYPE>/<NAME>.png", and ":/res/ICO/ICO" for the program's icon file. Type and name
// are matched without regard to case ("page", "stop" finds PAGE/STOP).
QString ResourcePath(const QString& type, const QString& name);

} // namespace resources
