/*
 * Cuts the file name out of a path by its last separator and last dot.
 */
#include "shell/startup/FileNameFromPath.h"

namespace shell {

QString FileNameFromPath(const QString& path, bool withoutExtension)
{
    const QString text = path.trimmed();
    int separator = text.lastIndexOf(QLatin1Char('\\'));
    // A slash counts only without any backslash: "C:\a/b.txt" gives "a/b.txt".
    if (separator < 0)
        separator = text.lastIndexOf(QLatin1Char('/'));
    if (separator < 0)
        return {};
    const QString name = text.mid(separator + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return withoutExtension ? name.left(dot) : name;
}

} // namespace shell
