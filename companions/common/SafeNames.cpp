#include "companions/common/SafeNames.h"

#include <QRegularExpression>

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

namespace {

// A shared object's name: "name.so", or with a version after it ("name.so.1.2").
bool IsSharedObjectName(const QString& lower)
{
    static const QRegularExpression pattern(QStringLiteral("\\.so(\\.[0-9]+)*$"));
    return pattern.match(lower).hasMatch();
}

} // namespace

bool IsProgramFileName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.startsWith(QLatin1String("veltranaupdate.")) || lower.startsWith(QLatin1String("installapp."))
        || lower.startsWith(QLatin1String("installtheme.")) || lower.endsWith(QLatin1String(".from")))
        return true;
    // Read by Qt from the program's folder before anything else: where its plugins and
    // libraries are.
    if (lower == QLatin1String("qt.conf") || lower == QLatin1String("qt6.conf"))
        return true;
    // The modules the programs load from their folder, and Qt's plugins, looked for in the
    // program's folder and the folders below it.
    if (IsSharedObjectName(lower))
        return true;
    // The programs started by name from the folder, and the engine's helper Qt looks for there.
    static const char* const programs[] = {"veltrana4", "veltranamanager", "veltranadownloader",
        "veltranascreenshot", "veltranarepairnet", "qtwebengineprocess"};
    for (const char* program : programs) {
        if (lower == QLatin1String(program))
            return true;
    }
    return false;
}

} // namespace companions
