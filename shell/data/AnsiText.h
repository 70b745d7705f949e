#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// The same text as platform::FromAnsi (GBK; a bad unit becomes '?'), made quick for large
// data files: runs of ASCII are copied straight, and only the runs that hold double-byte
// characters go through the converter, opened once per call.
QString DecodeAnsiText(const QByteArray& bytes);

} // namespace shell
