#pragma once

#include <QByteArray>
#include <QString>

namespace installer {

// The program icon as desktop menus read it: a PNG beside the programs (menus read PNG, SVG
// and XPM, not Windows icon files).
inline const QString kIconPngFile = QStringLiteral("VeltranaIcon.png");

// Writes the largest picture of the Windows icon file `icoBytes` to `file` as a PNG (over its
// previous contents). False when no picture could be read or the file not written; the old file
// then stays as it was.
bool WriteIconPng(const QString& file, const QByteArray& icoBytes);

} // namespace installer
