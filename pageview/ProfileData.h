#pragma once

#include "shell/messages/EngineDataServices.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class QWebEngineProfile;

namespace pageview {

// The stored data of the engine profile every page shares, cleared through the engine itself:
// it holds its cache and cookie files open, so deleting them beside it would change nothing
// until the next start and lose what it writes meanwhile. Each call takes effect for the pages
// that follow; the engine finishes the work on the disk by itself.
//
// The engine empties its cache in the background and, when done, renews the network connection
// of the profile; a load under way at that moment is lost without an error and never finishes.
// So from a cache clearing until the renewal the page views hold their loads back (Clearing(),
// Settled()). The engine tells of no renewal, but it takes up a new cache folder given to it
// during the clearing only then: its appearance on the disk marks the end.
class ProfileData final : public QObject, public shell::EngineDataServices
{
    Q_OBJECT
public:
    // `profile` outlives this object; its cache path is the folder the cache starts in.
    explicit ProfileData(QWebEngineProfile* profile, QObject* parent = nullptr);

    void ClearHttpCache() override;
    void DeleteAllCookies() override;
    // Of the short-lived data the repair's temporary step covers (caches, shader cache, blob
    // storage, service-worker caches), the engine offers a call for its cache alone.
    void ClearTemporaryData() override;

    // A cache clearing is under way: a load started now could be lost.
    bool Clearing() const { return !m_nextCache.isEmpty(); }

    // The cache folders a clearing moves to beside `cacheFolder`; each run starts in
    // `cacheFolder` again, so those of an earlier run are left-overs.
    static QStringList LaterCacheFolders(const QString& cacheFolder);

signals:
    // The cache clearing is over; loads go safely again.
    void Settled();

private:
    void CheckSettled();
    // Gives the engine a new cache folder; the pages hold their loads until it has taken it up.
    void MoveCache(const QString& folder);
    QString NextLaterFolder();

    QWebEngineProfile* m_profile;
    QString m_firstCache;
    QString m_nextCache; // the folder the engine takes up when the clearing under way ends
    int m_clearings = 0;
    QFileSystemWatcher m_watcher;
    QTimer m_giveUp;
};

} // namespace pageview
