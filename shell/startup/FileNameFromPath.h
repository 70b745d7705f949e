#pragma once

#include <QString>

namespace shell {

// The last element of a file path or address: after the last '\', or the last '/' when there is
// no backslash, of the trimmed text. Empty when there is no separator or the element has no dot;
// without its extension (the text before the last dot) when `withoutExtension` is true.
QString FileNameFromPath(const QString& path, bool withoutExtension);

} // namespace shell
