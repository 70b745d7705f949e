#include "pageview/ProfileData.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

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
    emit Settled();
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
