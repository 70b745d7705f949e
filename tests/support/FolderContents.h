#pragma once

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

namespace testsupport {

// Everything below `folder` (hidden and special files too), each name relative to it after
// `label`, sorted.
inline QStringList Everything(const QString& folder, const QString& label)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        names << label + it.next().mid(folder.size());
    names.sort();
    return names;
}

} // namespace testsupport
