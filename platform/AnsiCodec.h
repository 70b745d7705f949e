#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The browser's files and legacy search encodings use the Chinese ANSI code page (GBK/CP936).
// Characters the code page cannot hold become '?'; bytes that are not valid GBK read back as '?'.
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);

} // namespace platform
