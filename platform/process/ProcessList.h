#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// True when a running process's executable has this file name (compared without regard to
// letter case, as the programs ask for "VeltranaManager" or an app's program by name). Scans
// /proc/<pid>/exe, never /proc/<pid>/comm, which is cut at 15 characters.
bool IsProgramRunning(const QString& executableFileName);

// Process ids whose executable has this file name (same comparison), in no particular order.
QList<qint64> ProcessIdsOf(const QString& executableFileName);

// Starts a program detached with an argument list (never through a shell), working folder
// given. False when it could not be started (missing, not executable).
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder);

} // namespace platform
