/*
 * Builds the command text for a desktop entry in successive passes over the path, whose order
 * decides how often each character is escaped.
 */
#include "installer/DesktopEntry.h"

namespace installer {

QString DesktopExecValue(const QString& program, const QString& fieldCode)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty path needs quotes too, or the argument would vanish.
    bool quote = program.isEmpty();
    for (QChar c : program) {
        if (reserved.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            quote = true;
    }
    QString argument;
    if (quote) {
        argument = QLatin1Char('"');
        for (QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = program;
    }
    // For example, "/opt/a b/50%" with "%u" ends as env "/opt/a b/50%%" %u. A '$' became \$ above
    // and leaves the next loop as \\$.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString value = quote ? QStringLiteral("env ") : QString();
    for (QChar c : argument) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    // Added last so that its percent sign is not doubled.
    if (!fieldCode.isEmpty())
        value += QLatin1Char(' ') + fieldCode;
    return value;
}

} // namespace installer
