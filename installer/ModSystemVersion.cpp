/*
 * Supplies a fixed version text and parses such text strictly: "10.0" gives 0, not 10.
 */
#include "installer/ModSystemVersion.h"

namespace installer {

QString GetSystemVersion()
{
    return QStringLiteral("10");
}

int MajorVersion(const QString& versionText)
{
    bool ok = false;
    const int major = versionText.trimmed().toInt(&ok);
    return ok ? major : 0;
}

} // namespace installer
