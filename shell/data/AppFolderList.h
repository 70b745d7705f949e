#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// The app extensions' folders under Apps/ of the program folder, one listing for everything
// that walks them (the app box, the app manager, the running-apps timer).

// True for a name that may stand for an app folder: not empty, not "." or "..", no '/', no '\',
// no control characters.
bool IsUsableAppName(const QString& name);

// Real sub-folders of Apps/ (no links) with usable names, sorted by name without regard to
// case (ties by exact name). Empty when there is no Apps/ folder.
QStringList AppFolderNames();

} // namespace shell
