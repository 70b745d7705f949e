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

// Path of the executable process `pid` runs, "" when it cannot be read (the process ended, or
// belongs to another user and we may not look). A program whose file was replaced or removed
// while it runs keeps its old path: the kernel's " (deleted)" mark is not part of it.
QString ExecutablePath(qint64 pid);

// True when process `pid` belongs to this user and runs exactly `executablePath` (whole path,
// letter case included, as ExecutablePath gives it: without symbolic links).
bool RunsProgramAt(qint64 pid, const QString& executablePath);

// A file known by its device and inode: the same file under any name or path, and no other.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool IsKnown() const { return device != 0 || inode != 0; }
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The program file process `pid` runs, as it stands: the very file even when it was removed or
// replaced since the start; unknown when it cannot be read, or the process is another user's.
FileIdentity ProgramFileOf(qint64 pid);
// The file at `path` (links followed); unknown when there is none.
FileIdentity FileAt(const QString& path);

// True when process `pid` belongs to this user and runs the very file `executablePath` names now:
// the process's program and that file are one file (the same device and inode). Unlike a path,
// that cannot be had by naming another program so, nor by putting one at that path in a mount
// namespace of one's own.
bool RunsProgramFile(qint64 pid, const QString& executablePath);

// Process ids of this user that run exactly `executablePath` (same comparison), in no
// particular order. Another user's copy, or the same program from another folder, is not one
// of them.
QList<qint64> ProcessIdsOfProgramAt(const QString& executablePath);

// The program file process `pid` was started from, when it lies inside `folder` (a canonical
// folder path ending in '/'); "" otherwise, and for another user's process. The program file is
// the executable itself; or the link the process was started through (its first argument,
// which resolves to the executable); or the script its interpreter runs (the first or second
// argument: a file beginning with "#!" that names this interpreter, as the kernel starts a
// script; "#!/usr/bin/env python3" names it by its file name, which the process's executable or
// its own first argument bears, perhaps with a version after it, wherever a launcher found it). A path given back has its folders resolved, not its last part (a link stays the link).
// An unrelated program that only reads a file inside the folder never counts.
QString ProgramFileInside(qint64 pid, const QString& folder);
// Whether the process's command line names its program yet: right after an exec the new
// program's command line comes a moment after the program itself.
bool HasCommandLine(qint64 pid);

// This user's processes whose program file (as ProgramFileInside) lies inside `folder`.
QList<qint64> ProcessIdsRunningInside(const QString& folder);

// Every process id in /proc, in no particular order.
QList<qint64> AllProcessIds();

// Starts a program detached with an argument list (never through a shell), working folder
// given, in the user's own environment (UserFolders.h). False when it could not be started
// (missing, not executable).
bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder);

// Hands a file or an address to the desktop's program for it (xdg-open), started as StartProgram
// starts a program. False when there is no such opener or it could not be started.
bool OpenOnTheDesktop(const QString& address);

// Starts a program as StartProgram does, without copying this process for it: copying a large
// process costs its thread a while, and every page the process writes afterwards a fault. The
// program is this process's child; a thread waiting for its end takes its exit status.
bool SpawnProgram(const QString& program, const QStringList& arguments, const QString& workingFolder);

// Starts, as SpawnProgram does, the program file open as `fd`: the bytes of that open file run,
// whatever its name holds by then. `name` is the program's first argument. The descriptor stays
// open in the program; the caller may close its own once this returns.
bool SpawnOpenProgram(int fd, const QString& name, const QStringList& arguments, const QString& workingFolder);

} // namespace platform
