#pragma once

#include <QByteArray>
#include <QString>

namespace imaging {

// The bytes of the embedded skin picture ":/res/<type>/<name>.png" (or without the extension),
// type and name matched without regard to case as resource names are. Empty when there is no
// such picture or a name would leave the resource folder.
QByteArray ReadSkinResource(const QString& type, const QString& name);

} // namespace imaging
