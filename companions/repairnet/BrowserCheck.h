#pragma once

#include <QString>

namespace companions::repairnet {

// True when the browser of this program folder runs: a process whose executable is the file
// "Veltrana4" of `programFolder` itself (a browser of another folder keeps other data).
// `programFolder` ends with '/'. False also when the process list cannot be read.
bool BrowserRunsFrom(const QString& programFolder);

} // namespace companions::repairnet
