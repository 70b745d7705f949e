#pragma once

#include <QString>

namespace shell {

// A name that becomes one element of a path under the program folder (an app or theme folder):
// not empty, not "." or "..", no separator ('/' or '\'), no control character. Anything else is
// refused, never used.
bool IsCheckedName(const QString& name);

} // namespace shell
