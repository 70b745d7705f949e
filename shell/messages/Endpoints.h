#pragma once

#include <QString>

namespace shell {

// The message endpoints of the system, as service and topic.
namespace endpoints {
inline const QString BrowserService = QStringLiteral("bravikVeltrana");
inline const QString BrowserTopic = QStringLiteral("VeltranaConfig");
inline const QString ManagerService = QStringLiteral("VeltranaManager");
inline const QString ManagerTopic = QStringLiteral("Veltrana4Manager");
// An app extension serves this topic under its own name (its folder name under Apps/).
inline const QString AppTopic = QStringLiteral("veltranaapp");
} // namespace endpoints

} // namespace shell
