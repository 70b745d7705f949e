#pragma once

#include <QString>

namespace installer {

// The system's major version as decimal text. The choices that hang on it (documents folder
// as the default place, the long folder prompt) are those of a current system, so this is a
// fixed modern number here.
QString GetSystemVersion();

// The number in the version text; 0 when the text is not a number ("未知").
int MajorVersion(const QString& versionText);

} // namespace installer
