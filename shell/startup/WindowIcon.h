#pragma once

#include <QByteArray>
#include <QIcon>

class QWidget;

namespace shell {

// The bytes of the program's icon file (several sizes in one Windows icon file): the icon
// resource ":/res/ICO/ICO" when the program carries one, else the icon drawn here.
QByteArray IconResourceBytes();

// A multi-size icon file drawn in code: 16, 24, 32, 48 and 64 pixels, 32-bit with alpha.
QByteArray DrawnIconFile();

// Writes the icon bytes to "VeltranaIcon.ico" in the program folder (over its previous contents),
// loads that file and, when an icon came out, sets it as `frame`'s window icon. Every failure is
// silent: an unwritable folder leaves the old file, an unloadable file leaves the frame without
// an icon. Returns the icon (null when none).
QIcon SetMainWindowIcon(QWidget* frame);

} // namespace shell
