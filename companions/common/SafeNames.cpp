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

bool IsProgramFileName(const QString& name)
{
    const QString lower = name.toLower();
    return lower.startsWith(QLatin1String("veltranaupdate.")) || lower.startsWith(QLatin1String("installapp."))
        || lower.startsWith(QLatin1String("installtheme.")) || lower.endsWith(QLatin1String(".from"));
}

} // namespace companions
