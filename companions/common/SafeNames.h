#pragma once

#include <QString>

namespace companions {

// True when `name` is one plain element of a path: not empty, not "." or "..", and free of
// separators ('/' and '\') and NUL. Download file names and the hand-over files of the runtime
// folder go through it before they become part of a path; app and theme names take the narrower
// platform::IsInstallName.
bool IsPlainName(const QString& name);

} // namespace companions
