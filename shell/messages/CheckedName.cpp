/*
 * Turns down whole-name cases first, then stops at the first bad character: "a.b" passes, "a/b"
 * does not.
 */
#include "shell/messages/CheckedName.h"

namespace shell {

bool IsCheckedName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace shell
