#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

namespace resources {

// One skin picture of ResourceList.txt: the program asks for it by type and name and expects
// it at this size. `source` says how it is made: "svg", "paint" or "exact".
struct ResourceEntry
{
    QString type;
    QString name;
    int width = 0;
    int height = 0;
    QString source;
};

// Reads ResourceList.txt (shared by the skin painter, the build and the resource test).
// Blank lines and lines starting with '#' are skipped; a malformed line makes the whole list
// invalid (empty result, `error` says which line), so a typo never silently drops a picture.
inline QVector<ResourceEntry> ReadResourceList(const QString& path, QString* error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open ") + path;
        return {};
    }
    QVector<ResourceEntry> entries;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool widthOk = false;
        bool heightOk = false;
        ResourceEntry entry;
        if (fields.size() == 5) {
            entry.type = fields[0];
            entry.name = fields[1];
            entry.width = fields[2].toInt(&widthOk);
            entry.height = fields[3].toInt(&heightOk);
            entry.source = fields[4];
        }
        const bool knownSource = entry.source == QLatin1String("svg") || entry.source == QLatin1String("paint")
            || entry.source == QLatin1String("exact");
        if (!widthOk || !heightOk || entry.width <= 0 || entry.height <= 0 || !knownSource) {
            if (error)
                *error = QStringLiteral("%1:%2: malformed line").arg(path).arg(lineNumber);
            return {};
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace resources
