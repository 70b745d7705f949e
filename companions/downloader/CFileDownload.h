#pragma once

#include "companions/downloader/PlainHttpReader.h"
#include "companions/downloader/ProgressThrottle.h"
#include "platform/PendingFile.h"

#include <QElapsedTimer>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace companions {

// Fetches one address into one file and reports throttled progress. StartDownloading does not
// return until the transfer has ended; the program's events (timers, messages, the progress
// handler) run meanwhile and may abort it. The data goes to a temporary file beside the target
// that takes the target's name only once every byte has arrived, so a failed, aborted or cut
// transfer never leaves a partial file under the final name.
class CFileDownload : public QObject
{
    Q_OBJECT
public:
    // Status codes of the notifications, as the progress event passes them on.
    enum Status { Connecting = 2, BeginDownloadData = 4, DownloadingData = 5, EndDownloadData = 6 };

    // A server that sends nothing for this long fails the transfer.
    static constexpr int DefaultStallTimeoutMs = 60000;

    explicit CFileDownload(QObject* parent = nullptr);
    ~CFileDownload() override;

    // True only when the whole body arrived (as long as the server said, when it said) with a
    // success status and the file now holds it under `destinationPath`. False at once while
    // another transfer runs, for an address that is not http or https, and for a destination
    // whose folder cannot take the file.
    bool StartDownloading(const QString& sourceUrl, const QString& destinationPath);

    // Ends a running transfer with a false result. Nothing happens when none runs.
    void AbortDownloading();

    // Aborts and removes the temporary file at once; for a caller about to end the process.
    void Discard();

    bool IsBusy() const { return m_busy; }
    // The addresses the last transfer went through: the requested one, then every redirect's
    // target in order.
    const QStringList& Sources() const { return m_sources; }
    void SetStallTimeout(int ms) { m_stallTimeoutMs = ms; }

    // A finished file never replaces one that is there already: it takes the first free name of
    // "name(1).ext", "name(2).ext", … at the moment it is put in place, so a file that appears
    // while the transfer runs stays too. Without this the target is replaced (the program's own
    // files, such as an installer fetched again).
    void SetKeepExisting(bool keep) { m_keepExisting = keep; }
    // The name the server gives in a Content-Disposition header stands in for the target's name
    // (in the target's folder); only with SetKeepExisting.
    void SetNameFromServer(bool take) { m_nameFromServer = take; }
    // Header fields every request of a transfer carries besides its own (the page's user agent,
    // languages and address); a Cookie field goes only to the host of the address asked for, on
    // every request of the transfer, and a Referer (the page's whole address) is cut down per
    // request as the engine does: whole to the page's own origin, the origin alone to another,
    // nothing from https to http.
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    void SetRequestHeaders(Headers headers) { m_headers = std::move(headers); }
    // Asked about the target's folder, through the descriptor the file is placed by: as the
    // transfer starts, as the finished file is put in place and once it stands there. An answer
    // other than "" says why the file may not go there; the transfer then fails with it as its
    // FailureText and leaves nothing in that folder.
    using FolderCheck = std::function<QString(int folderFd)>;
    void SetFolderCheck(FolderCheck check) { m_folderCheck = std::move(check); }
    // Where the last successful transfer put its file.
    QString SavedPath() const { return m_savedPath; }
    // The name the Content-Disposition of the answer that carries the file gives (made safe),
    // known from the moment that answer's head came; empty before and when it gives none. No
    // answer before it (a redirect, a log-in asked for) names the file.
    QString ServerName() const { return m_serverName; }
    // Why the last transfer failed, in words for the user ("无法连接到服务器", "服务器返回错误
    // 404", …); empty after a success and after an abort asked for.
    QString FailureText() const { return m_failure; }

Q_SIGNALS:
    // At most one per 100 ms and only once data arrived. `maximum` is 0 when the server gave no
    // size; `speed` is in KB/s, measured from this object's first notification. A notification
    // held back by that limit comes once the 100 ms are over, so a transfer that stalls still
    // shows how far it got.
    void OnProgress(qint64 progress, qint64 maximum, qint64 speed, int statusCode, const QString& statusText);

private:
    void Notify(qint64 progress, qint64 maximum, int statusCode, const QString& statusText);
    void RaiseHeldBack();
    // `redirect` receives where a redirect answer points (empty for any other answer).
    PlainHttpReader::Outcome FetchPlain(const QUrl& url, QUrl* redirect);
    // `redirect` receives where a redirect answer points (empty for any other answer).
    bool FetchThroughNetwork(const QUrl& url, QUrl* redirect);
    void TakeData();
    bool IsErrorAnswer() const;
    bool Place(const QString& destinationPath);
    // Whether the opened folder may still take the file and the target's path still leads to it;
    // sets the failure words when the check says why not.
    bool FolderStillFit(const QString& destinationPath);
    // The name from the Content-Disposition value of the answer that carries the file.
    void TakeServerName(const QByteArray& disposition);
    QString FailureWords() const;

    // Http and https are read straight from their sockets, redirects followed; the network layer,
    // made on first use, takes whatever the direct reader hands over (log-ins, other codings).
    QNetworkAccessManager* m_network = nullptr;
    PlainHttpReader* m_plain = nullptr;
    QString m_statusText;
    QStringList m_sources;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<platform::PendingFile> m_file;
    std::vector<char> m_chunk; // between the reply and the file, kept for the whole transfer
    ProgressThrottle m_throttle;
    QElapsedTimer m_clock;
    int m_stallTimeoutMs = DefaultStallTimeoutMs;
    bool m_busy = false;
    bool m_aborted = false;
    bool m_writeFailed = false;
    bool m_raising = false;
    bool m_keepExisting = false;
    bool m_nameFromServer = false;
    bool m_badRedirect = false; // to plain http from https, or to another kind of address
    bool m_redirectLoop = false; // back to an address already asked for, or too many
    QString m_serverName; // from the Content-Disposition of the answer that carries the file
    FolderCheck m_folderCheck;
    Headers m_headers;
    // The headers for a request to `url`: the cookies only for the host first asked, the Referer
    // as the page would send it there.
    Headers HeadersFor(const QUrl& url) const;
    bool m_serverNameRead = false;
    QString m_failure;
    int m_status = 0; // of the last answer's head; 0 when none came
    int m_networkError = 0; // QNetworkReply::NetworkError of the network layer's transfer
    QString m_savedPath;
    qint64 m_received = 0;
    // The newest notification the limit held back, raised when the timer runs out.
    struct HeldBack {
        qint64 progress = 0;
        qint64 maximum = 0;
        int statusCode = 0;
        QString statusText;
    };
    HeldBack m_heldBack;
    QTimer m_heldBackTimer;
};

} // namespace companions
