#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

namespace platform {

// The user's data and cache folders (XDG_DATA_HOME, XDG_CACHE_HOME) as this process and the
// programs it starts see them.
//
// The web engine puts what it writes before its profile has folders of its own into the user's
// data and cache folders; the browser keeps all it writes beside itself, so its process points
// both into a scratch folder of the program folder before the engine starts. The engine's threads
// read the environment from then on without any lock, so the variables are set once, before the
// engine's first thread, and never changed again. The programs the process starts (its manager,
// installers, the programs that open files and addresses) get the user's own folders back, and
// the user's fonts, icons and file types stay in sight of what reads them through the scratch
// data folder.

// Points XDG_DATA_HOME and XDG_CACHE_HOME at <scratch>/data and <scratch>/cache, made with links
// to the fonts, icons and file types of the user's own data folder; once per process: a later call
// changes nothing. Returns the scratch folder in use (the first call's).
QString UseScratchUserFolders(const QString& scratch);

// The scratch folder in use, or "" while the user's own folders are.
QString ScratchUserFolders();

// The user's own data folder: $XDG_DATA_HOME as the process was given it, else ~/.local/share.
QString UserDataHome();

// This process's environment with the user's own XDG_DATA_HOME and XDG_CACHE_HOME (each as it was
// given, or not set), for a program it starts.
QProcessEnvironment UserEnvironment();

// The same as "NAME=value" lines, byte for byte as the process has them (for posix_spawn).
QList<QByteArray> UserEnvironmentLines();

} // namespace platform
