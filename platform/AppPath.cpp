/*
 * Decides which folder relative file names hang on: one set through SetAppPath wins, then the
 * running executable's folder, then the current directory.
 */
#include "platform/AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {

// A static inside the function exists from its first use, even during another file's static
// initialisation.
QString& Override()
{
    static QString folder;
    return folder;
}

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString AppPath()
{
    if (!Override().isEmpty())
        return Override();
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    return WithSlash(QDir::currentPath());
}

QString AppPathBeforeApplication()
{
    if (!Override().isEmpty() || QCoreApplication::instance())
        return AppPath();
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : WithSlash(QFileInfo(program).absolutePath());
}

void SetAppPath(const QString& folder)
{
    // Separators are turned before the slash is added, so "a\b\" becomes "a/b/" and does not gain
    // a second one.
    Override() = folder.isEmpty() ? QString() : WithSlash(ToDiskPath(folder));
}

QString ToDiskPath(const QString& path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString AppFile(const QString& relative)
{
    return AppPath() + ToDiskPath(relative);
}

} // namespace platform
