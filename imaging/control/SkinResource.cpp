/*
 * Finds an embedded picture by type and name and returns its bytes. FindResource tries the
 * spelling as given, then scans the folders without regard to case; ReadSkinResource reads the
 * path it returns, and an empty array stands for both a missing and an unopenable resource.
 */
#include "imaging/control/SkinResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace imaging {

namespace {

// ":/res/<TYPE>/<NAME>.png" (or without the extension), type and name matched without regard
// to case as resource names are; empty when there is no such resource.
QString FindResource(const QString& type, const QString& name)
{
    if (type.isEmpty() || name.isEmpty() || type.contains(QLatin1Char('/')) || name.contains(QLatin1Char('/'))
        || type.contains(QLatin1String("..")) || name.contains(QLatin1String("..")))
        return {};
    const QString exact = QStringLiteral(":/res/%1/%2").arg(type, name);
    if (QFile::exists(exact + QStringLiteral(".png")))
        return exact + QStringLiteral(".png");
    // QFile::exists is also true for a folder, hence the second test.
    if (QFile::exists(exact) && !QFileInfo(exact).isDir())
        return exact;
    const QDir root(QStringLiteral(":/res"));
    // Resource paths are case-sensitive, so other spellings need this scan. It goes on after a
    // matching folder without the file, as another folder may differ only in case.
    for (const QString& t : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (t.compare(type, Qt::CaseInsensitive) != 0)
            continue;
        const QDir dir(root.filePath(t));
        for (const QString& f : dir.entryList(QDir::Files)) {
            if (f.compare(name + QStringLiteral(".png"), Qt::CaseInsensitive) == 0
                || f.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
        }
    }
    return {};
}

} // namespace

QByteArray ReadSkinResource(const QString& type, const QString& name)
{
    const QString path = FindResource(type, name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace imaging
