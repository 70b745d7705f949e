#pragma once

#include <QString>

namespace companions {

// True when a running process's executable file name equals `name` exactly, letter case
// included; false also when the process list cannot be read.
bool IsExeRunning(const QString& name);

// Starts `program` of the program folder detached, with `message` as its one argument (the
// request travels whole, whatever blanks or quotes it holds) and the program folder as its working
// folder. False when it could not be started.
bool StartCompanion(const QString& program, const QString& message);

// Ends the process at once, wherever it stands: no event loop, timer or destructor runs after it.
[[noreturn]] void EndProcessNow(int exitCode = 0);

} // namespace companions
