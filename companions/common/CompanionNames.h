#pragma once

#include <QString>

namespace companions {

// Endpoints of the message layer ("service|topic").
inline QString ManagerService() { return QStringLiteral("VeltranaManager"); }
inline QString ManagerTopic() { return QStringLiteral("Veltrana4Manager"); }
inline QString BrowserService() { return QStringLiteral("bravikVeltrana"); }
inline QString BrowserTopic() { return QStringLiteral("VeltranaConfig"); }
inline QString AppTopic() { return QStringLiteral("veltranaapp"); }

// Executable file names in the program folder (no extension on this platform).
inline QString BrowserProgram() { return QStringLiteral("Veltrana4"); }
inline QString ManagerProgram() { return QStringLiteral("VeltranaManager"); }
inline QString DownloaderProgram() { return QStringLiteral("VeltranaDownloader"); }
inline QString ScreenshotProgram() { return QStringLiteral("VeltranaScreenshot"); }
inline QString RepairProgram() { return QStringLiteral("VeltranaRepairNet"); }

// The program update fetched on request and started once the browser has ended.
inline QString UpdateFileName() { return QStringLiteral("veltranaupdate.exe"); }
// Beside it, the download worker's record of where it came from: the requested address and every
// redirect's target, one a line. The manager runs the update only when that record says https
// from the update host all the way.
inline QString UpdateSourceFileName() { return QStringLiteral("veltranaupdate.from"); }

} // namespace companions
