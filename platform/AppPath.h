#pragma once

#include <QString>

namespace platform {

// The program folder: the folder of the running executable, with a trailing '/'.
// Every file name the browser and its companions use is relative to it.
QString AppPath();

// AppPath(), also before the application object exists: then the folder of the executable, as
// the application object will find it (unless the program folder was set); "" when unknown.
QString AppPathBeforeApplication();

// Points the program folder elsewhere (tests, or a program that knows better).
// An empty path returns to the executable's folder.
void SetAppPath(const QString& folder);

// Maps a program-relative path written with '\' separators ("User\Vt4Setting.dat") to the
// path on disk under AppPath().
QString AppFile(const QString& relative);

// `path` with every '\' turned into '/'.
QString ToDiskPath(const QString& path);

} // namespace platform
