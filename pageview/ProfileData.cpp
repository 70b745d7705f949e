#include "pageview/ProfileData.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <utility>

namespace pageview {
namespace {

// Should the engine never take up the new folder, pages are not held back longer than this.
constexpr int kGiveUpMs = 15000;

QString LaterCacheFolder(const QString& cacheFolder, int number)
{
    return cacheFolder + QStringLiteral("-%1").arg(number);
}

} // namespace

ProfileData::ProfileData(QWebEngineProfile* profile, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
    , m_firstCache(profile->cachePath())
{
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(kGiveUpMs);
    connect(&m_giveUp, &QTimer::timeout, this, [this] {
        qWarning("The engine did not take up its new cache folder %s", qPrintable(m_nextCache));
        m_watcher.removePaths(m_watcher.directories());
        m_nextCache.clear();
        emit Settled();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ProfileData::CheckSettled);
    connect(&m_goneWatcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        m_sweepRetries = 0;
        SweepLeftPrivate();
    });
}

QStringList ProfileData::LaterCacheFolders(const QString& cacheFolder)
{
    const QFileInfo first(cacheFolder);
    const QStringList names = first.dir().entryList(
        {first.fileName() + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList folders;
    for (const QString& name : names)
        folders << first.dir().filePath(name);
    return folders;
}

QString ProfileData::NextLaterFolder()
{
    QString next;
    do
        next = LaterCacheFolder(m_firstCache, ++m_clearings);
    while (QFileInfo::exists(next));
    return next;
}

void ProfileData::ClearHttpCache()
{
    // The clearing under way covers it: no page has loaded anything since it began.
    if (Clearing())
        return;
    m_profile->clearHttpCache();
    // While the engine clears, it keeps the new path for the renewal at the end.
    if (m_privateCache.isEmpty()) {
        MoveCache(NextLaterFolder());
        return;
    }
    m_leftPrivate << m_privateCache;
    m_privateCache = LaterCacheFolder(m_privateBase, ++m_clearings);
    MoveCache(m_privateCache);
}

void ProfileData::EnterPrivateCache(const QString& folder)
{
    if (!m_privateCache.isEmpty() || folder.isEmpty())
        return;
    // In use again: no longer one to keep deleted.
    m_gonePrivate.removeAll(folder);
    QDir(folder).removeRecursively();
    // The folder it lies in is watched for the engine's taking it up.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    m_privateBase = folder;
    m_privateCache = folder;
    MoveCache(folder);
}

void ProfileData::LeavePrivateCache()
{
    if (m_privateCache.isEmpty())
        return;
    m_leftPrivate << m_privateCache;
    m_privateCache.clear();
    m_profile->clearHttpCache();
    MoveCache(NextLaterFolder());
}

void ProfileData::MoveCache(const QString& folder)
{
    m_profile->setCachePath(folder);
    m_nextCache = folder;
    m_watcher.addPath(QFileInfo(folder).absolutePath());
    m_giveUp.start();
    CheckSettled();
}

void ProfileData::CheckSettled()
{
    if (!Clearing() || !QFileInfo::exists(m_nextCache))
        return;
    m_watcher.removePaths(m_watcher.directories());
    m_giveUp.stop();
    m_nextCache.clear();
    // The engine works in the new folder: the private ones it has left go.
    for (const QString& left : std::exchange(m_leftPrivate, {})) {
        if (!m_gonePrivate.contains(left))
            m_gonePrivate << left;
        const QString parent = QFileInfo(left).absolutePath();
        if (!m_goneWatcher.directories().contains(parent))
            m_goneWatcher.addPath(parent);
    }
    m_sweepRetries = 0;
    SweepLeftPrivate();
    emit Settled();
}

void ProfileData::SweepLeftPrivate()
{
    bool left = false;
    for (const QString& gone : m_gonePrivate) {
        if (gone == m_privateCache || !QFileInfo::exists(gone))
            continue;
        QDir(gone).removeRecursively();
        left = left || QFileInfo::exists(gone);
    }
    // A folder written into while it was being deleted stays: once more a moment later.
    constexpr int kRetries = 25;
    if (left && m_sweepRetries++ < kRetries)
        QTimer::singleShot(200, this, &ProfileData::SweepLeftPrivate);
}

void ProfileData::DeleteAllCookies()
{
    m_profile->cookieStore()->deleteAllCookies();
}

void ProfileData::ClearTemporaryData()
{
    ClearHttpCache();
}

} // namespace pageview
