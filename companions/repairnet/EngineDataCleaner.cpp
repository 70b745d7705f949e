#include "companions/repairnet/EngineDataCleaner.h"

#include <QDir>
#include <QFileInfo>

namespace companions::repairnet {
namespace {

// The engine's folders sit a few levels below the data folder (profile, then its stores).
constexpr int MaxDepth = 4;

bool RemoveEntry(const QFileInfo& entry)
{
    // A link is removed as a link: its target, wherever it points, is left alone.
    if (entry.isDir() && !entry.isSymLink())
        return QDir(entry.absoluteFilePath()).removeRecursively();
    return QFile::remove(entry.absoluteFilePath());
}

int EmptyFolder(const QString& folder)
{
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (RemoveEntry(entry))
            ++removed;
    }
    return removed;
}

bool NameMatches(const QFileInfo& entry, const QStringList& names)
{
    const QString name = entry.fileName();
    const QString withParent = entry.dir().dirName() + QLatin1Char('/') + name;
    return names.contains(name) || names.contains(withParent);
}

// Calls `visit` for every entry below `folder` down to MaxDepth levels, without following
// links. A folder `visit` answers true for is not descended into.
template <typename Visit>
void Walk(const QString& folder, int depth, Visit&& visit)
{
    if (depth > MaxDepth)
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (visit(entry))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            Walk(entry.absoluteFilePath(), depth + 1, visit);
    }
}

} // namespace

EngineDataCleaner::EngineDataCleaner(const QString& programFolder)
    : m_programFolder(programFolder)
{
}

QString EngineDataCleaner::DataFolder() const
{
    return m_programFolder + QStringLiteral("User/WebData/");
}

QStringList EngineDataCleaner::CacheFolderNames()
{
    return {QStringLiteral("Cache"), QStringLiteral("Code Cache")};
}

QStringList EngineDataCleaner::TemporaryFolderNames()
{
    return {QStringLiteral("GPUCache"), QStringLiteral("blob_storage"),
            QStringLiteral("Service Worker/CacheStorage"),
            QStringLiteral("Service Worker/ScriptCache")};
}

QStringList EngineDataCleaner::CookieFileNames()
{
    return {QStringLiteral("Cookies"), QStringLiteral("Cookies-journal")};
}

bool EngineDataCleaner::DataFolderIsSafe() const
{
    // Both "User" and "WebData" must be real folders inside the program folder: a link there
    // could lead the clean-up anywhere on the disk.
    const QFileInfo user(m_programFolder + QStringLiteral("User"));
    const QFileInfo data(m_programFolder + QStringLiteral("User/WebData"));
    if (!user.isDir() || user.isSymLink() || !data.isDir() || data.isSymLink())
        return false;
    const QString program = QFileInfo(m_programFolder).canonicalFilePath();
    const QString canonical = data.canonicalFilePath();
    return !program.isEmpty() && canonical.startsWith(program + QLatin1Char('/'));
}

int EngineDataCleaner::EmptyFolders(const QStringList& names) const
{
    if (!DataFolderIsSafe())
        return -1;
    int removed = 0;
    Walk(DataFolder(), 0, [&](const QFileInfo& entry) {
        if (!entry.isDir() || entry.isSymLink() || !NameMatches(entry, names))
            return false;
        removed += EmptyFolder(entry.absoluteFilePath());
        return true;
    });
    return removed;
}

int EngineDataCleaner::RemoveFiles(const QStringList& names) const
{
    if (!DataFolderIsSafe())
        return -1;
    int removed = 0;
    Walk(DataFolder(), 0, [&](const QFileInfo& entry) {
        if (entry.isDir() && !entry.isSymLink())
            return false;
        if (NameMatches(entry, names) && QFile::remove(entry.absoluteFilePath()))
            ++removed;
        return true;
    });
    return removed;
}

} // namespace companions::repairnet
