#pragma once

#include <QString>

namespace companions {

// True when a process of this user runs the program `name` of this program folder: the manager
// watches its own browser and every worker its own manager, never a copy of another user or
// from another folder. The name is compared exactly, letter case included. A program whose file
// was replaced while it runs (an in-place upgrade) still counts. False also when the process
// list cannot be read.
bool IsExeRunning(const QString& name);

// The path IsExeRunning looks for: `name` in the program folder, symbolic links resolved.
QString CompanionPath(const QString& name);

// Starts `program` of the program folder detached, with `message` as its one argument (the
// request travels whole, whatever blanks or quotes it holds) and the program folder as its working
// folder. False when it could not be started.
bool StartCompanion(const QString& program, const QString& message);

// Ends the process at once, wherever it stands: no event loop, timer or destructor runs after it.
[[noreturn]] void EndProcessNow(int exitCode = 0);

} // namespace companions
