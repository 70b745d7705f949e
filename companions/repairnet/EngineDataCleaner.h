#pragma once

#include <QString>
#include <QStringList>

namespace companions::repairnet {

// Empties parts of the browser's own web-engine data, which lives under "User/WebData/" of the
// program folder. Only that folder is ever touched: it must lie inside the program folder, the
// walk never follows a symbolic link, and links met on the way are removed, never their targets.
class EngineDataCleaner
{
public:
    // `programFolder` ends with '/'.
    explicit EngineDataCleaner(const QString& programFolder);

    // "User/WebData/" of the program folder.
    QString DataFolder() const;

    // The disk caches: the HTTP cache and the compiled-script cache.
    static QStringList CacheFolderNames();
    // Data the engine keeps only for a while and makes again: GPU shader cache, blob storage
    // and the caches of service workers.
    static QStringList TemporaryFolderNames();
    // The cookie store and its journal.
    static QStringList CookieFileNames();

    // Empties every folder under the data folder whose name (or "parent/name") is in `names`,
    // keeping the folder itself. Returns the number of entries removed; -1 when the data folder
    // is missing or not safely inside the program folder.
    int EmptyFolders(const QStringList& names) const;

    // Removes every file under the data folder whose name is in `names`; same result rules.
    int RemoveFiles(const QStringList& names) const;

private:
    bool DataFolderIsSafe() const;

    QString m_programFolder;
};

} // namespace companions::repairnet
