/*
 * Accepts a name as one path element by scanning its characters; dots inside it, as in "a..b",
 * pass.
 */
#include "companions/common/SafeNames.h"

namespace companions {

bool IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

} // namespace companions
