#include "companions/downloader/CFileDownload.h"

#include "companions/common/DownloadNames.h"
#include "companions/downloader/PlainHttpReader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace companions {
namespace {

// Data waiting in memory between the network and the disk stays below this; the reply stops
// reading from the socket until the file has taken it, so a big file never sits in memory. A
// small window is also the fast one: the network layer takes a fresh block of this size for
// every read, and blocks that stay within the processor's caches cost far less to fill, hand
// over and write out than blocks of several megabytes, with many downloads running at once.
constexpr qint64 ReadBufferBytes = 512 * 1024;
// Whatever the window holds is taken and written in one go.
constexpr qint64 ChunkBytes = ReadBufferBytes;
// Redirects followed for one transfer before it counts as failed.
constexpr int MaxRedirects = 20;

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsSuccessStatus(int status)
{
    return status >= 200 && status < 300;
}

// The port an address is reached on, its scheme's own when it names none.
int PortOf(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && PortOf(a) == PortOf(b);
}

// The Referer a page's own request to `target` carries, as the engine sends it by default: the
// page's whole address to its own origin, only the origin to another one, and nothing from a
// secure page to a plain http address.
QByteArray RefererFor(const QByteArray& page, const QUrl& target)
{
    const QUrl from = QUrl::fromEncoded(page);
    const QString scheme = from.scheme().toLower();
    if (!from.isValid() || from.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    if (scheme == QLatin1String("https") && target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return {};
    if (SameOrigin(from, target))
        return from.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    return from.toEncoded(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) + '/';
}

} // namespace

CFileDownload::CFileDownload(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    m_heldBackTimer.setSingleShot(true);
    connect(&m_heldBackTimer, &QTimer::timeout, this, &CFileDownload::RaiseHeldBack);
}

CFileDownload::~CFileDownload()
{
    Discard();
}

bool CFileDownload::StartDownloading(const QString& sourceUrl, const QString& destinationPath)
{
    if (m_busy)
        return false;
    m_failure.clear();
    m_serverName.clear();
    m_serverNameRead = false;
    m_savedPath.clear();
    m_status = 0;
    m_networkError = QNetworkReply::NoError;
    m_badRedirect = false;
    m_redirectLoop = false;
    m_throttle.Restart();
    const QUrl url(sourceUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_failure = QStringLiteral("下载地址无效");
        return false;
    }
    if (destinationPath.isEmpty() || QFileInfo(destinationPath).isDir()) {
        m_failure = QStringLiteral("无法在保存位置建立文件");
        return false;
    }

    m_file = std::make_unique<platform::PendingFile>(destinationPath);
    if (!m_file->Open()) {
        m_file.reset();
        m_failure = QStringLiteral("无法在保存位置建立文件");
        return false;
    }
    const QString refused = m_folderCheck ? m_folderCheck(m_file->FolderFd()) : QString();
    if (!refused.isEmpty()) {
        m_file.reset();
        m_failure = refused;
        return false;
    }
    m_busy = true;
    m_aborted = false;
    m_writeFailed = false;
    m_received = 0;

    m_statusText = url.toString();
    m_sources = QStringList { url.toString() };
    Notify(0, 0, Connecting, sourceUrl);
    bool ok = false;
    QUrl current = url;
    // Redirects are followed here, whichever reader met them, so that every request (the first
    // and each redirect's) gets the head meant for its own address: the page's cookies never go
    // to another host, nor its full address.
    for (int hops = 0;; ++hops) {
        QUrl next;
        bool handedOver = true;
        if (PlainHttpReader::Takes(current)) {
            // Every body the direct reader can take is read by the same strict reader.
            const PlainHttpReader::Outcome outcome = FetchPlain(current, &next);
            handedOver = outcome == PlainHttpReader::Outcome::HandOver;
            ok = outcome == PlainHttpReader::Outcome::Complete;
        }
        if (!handedOver || m_aborted || !m_file)
            break;
        if (next.isEmpty())
            ok = FetchThroughNetwork(current, &next);
        if (next.isEmpty() || m_aborted || !m_file)
            break;
        ok = false;
        const QString scheme = next.scheme().toLower();
        // Never from https down to plain http, never to another kind of address, and not for ever.
        const bool lessSafe = current.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && scheme != QLatin1String("https");
        if (lessSafe || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || next.host().isEmpty()) {
            m_badRedirect = true;
            break;
        }
        // Back to an address already asked for, or on and on: the server sends the request round.
        if (m_sources.contains(next.toString()) || hops >= MaxRedirects) {
            m_redirectLoop = true;
            break;
        }
        m_sources.append(next.toString());
        current = next;
    }
    ok = ok && !m_writeFailed;
    // The transfer's own end is reported by the caller: nothing held back comes after it.
    m_heldBackTimer.stop();
    bool placed = true;
    if (m_file) {
        if (ok)
            ok = placed = Place(destinationPath);
        else
            m_file->Cancel();
        m_file.reset(); // an uncommitted file takes its temporary name with it
    }
    m_busy = false;
    if (!ok && !m_aborted && m_failure.isEmpty())
        m_failure = !placed ? QStringLiteral("无法保存文件") : FailureWords();
    if (m_aborted)
        m_failure.clear();
    return ok && !m_aborted;
}

QString CFileDownload::FailureWords() const
{
    if (m_writeFailed)
        return QStringLiteral("无法写入文件");
    if (m_redirectLoop || m_networkError == QNetworkReply::TooManyRedirectsError)
        return QStringLiteral("服务器的转向绕成了圈，无法下载");
    if (m_badRedirect)
        return QStringLiteral("服务器转到了不能下载的地址");
    if (m_status >= 300)
        return QStringLiteral("服务器返回错误 %1").arg(m_status);
    if (m_status == 0) {
        switch (m_networkError) {
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("找不到服务器");
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("服务器没有响应");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("无法建立安全连接");
        default:
            return QStringLiteral("无法连接到服务器");
        }
    }
    return QStringLiteral("文件没有完整传来");
}

void CFileDownload::TakeServerName(const QByteArray& disposition)
{
    if (m_serverNameRead)
        return;
    m_serverNameRead = true;
    m_serverName = DownloadNameFromDisposition(disposition);
}

PlainHttpReader::Outcome CFileDownload::FetchPlain(const QUrl& url, QUrl* redirect)
{
    PlainHttpReader reader([this](const char* data, qint64 size) {
        if (!m_file || !m_file->Write(data, size)) {
            m_writeFailed = true; // a full disk or a vanished folder
            return false;
        }
        m_received += size;
        return true;
    });
    m_plain = &reader;
    const auto progressed = [this, &reader] {
        TakeServerName(reader.ContentDisposition());
        // The size is what the server announced: without a length it stays 0 to the end.
        Notify(m_received, qMax<qint64>(0, reader.ContentLength()), DownloadingData, m_statusText);
    };
    connect(&reader, &PlainHttpReader::Progressed, this, progressed);
    QEventLoop loop;
    connect(&reader, &PlainHttpReader::Finished, &loop, &QEventLoop::quit);
    reader.Start(url, m_stallTimeoutMs, HeadersFor(url));
    if (reader.State() == PlainHttpReader::Outcome::Running)
        loop.exec();
    m_plain = nullptr;
    const PlainHttpReader::Outcome outcome = reader.State();
    m_status = reader.Status();
    if (reader.TlsRefused())
        m_networkError = QNetworkReply::SslHandshakeFailedError;
    // Only the answer that carries the file names it: a redirect, a log-in asked for or an error
    // may give a name of its own, and an answer handed over is asked for again.
    if (outcome != PlainHttpReader::Outcome::HandOver && IsSuccessStatus(m_status))
        TakeServerName(reader.ContentDisposition());
    *redirect = reader.RedirectTarget();
    if (outcome == PlainHttpReader::Outcome::Complete && m_received > 0 && !m_aborted)
        progressed();
    return outcome;
}

bool CFileDownload::FetchThroughNetwork(const QUrl& url, QUrl* redirect)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // A redirect comes back to the caller, which follows it with the head for the new address (the
    // network layer would send this request's head, cookies included, wherever it is sent).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
    // The file's own bytes: a compressed transfer would make the body length differ from them.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(m_stallTimeoutMs);
    for (const auto& [name, value] : HeadersFor(url))
        request.setRawHeader(name, value);

    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    reply->setReadBufferSize(ReadBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, &CFileDownload::TakeData);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    bool ok = false;
    if (m_reply && m_file && !m_aborted) {
        TakeData();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // As for the direct reader: a redirect or a refused log-in names no file.
        if (IsSuccessStatus(status))
            TakeServerName(reply->rawHeader("Content-Disposition"));
        m_status = status;
        m_networkError = reply->error();
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (IsRedirectStatus(status) && target.isValid())
            *redirect = reply->url().resolved(target.toUrl());
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        ok = redirect->isEmpty() && reply->error() == QNetworkReply::NoError && IsSuccessStatus(status)
            && (!length.isValid() || length.toLongLong() == m_received);
    }
    if (m_reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
    }
    m_reply = nullptr;
    return ok;
}

CFileDownload::Headers CFileDownload::HeadersFor(const QUrl& url) const
{
    const bool sameSite = SameOrigin(url, QUrl(m_sources.value(0)));
    Headers headers;
    for (const auto& header : m_headers) {
        if (header.first.compare("cookie", Qt::CaseInsensitive) == 0) {
            if (sameSite)
                headers.append(header);
        } else if (header.first.compare("referer", Qt::CaseInsensitive) == 0) {
            const QByteArray referer = RefererFor(header.second, url);
            if (!referer.isEmpty())
                headers.append({header.first, referer});
        } else {
            headers.append(header);
        }
    }
    return headers;
}

bool CFileDownload::FolderStillFit(const QString& destinationPath)
{
    const int folder = m_file->FolderFd();
    if (m_folderCheck) {
        m_failure = m_folderCheck(folder);
        if (!m_failure.isEmpty())
            return false;
    }
    // The path the file was asked for must still lead to the folder the data waits in: a folder
    // swapped for another (a link put in its place) takes no file, and the report never names a
    // place the file is not.
    const QByteArray path = QFile::encodeName(QFileInfo(destinationPath).absolutePath());
    const int there = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat now {};
    struct stat opened {};
    const bool same = there >= 0 && ::fstat(there, &now) == 0 && ::fstat(folder, &opened) == 0
        && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
    if (!same && there >= 0 && m_folderCheck)
        m_failure = m_folderCheck(there); // where the path leads now may be the very reason
    if (there >= 0)
        ::close(there);
    return same;
}

bool CFileDownload::Place(const QString& destinationPath)
{
    if (!FolderStillFit(destinationPath)) {
        m_file->Cancel();
        return false;
    }
    const QFileInfo target(destinationPath);
    const QString folder = target.absolutePath() + QLatin1Char('/');
    QString placed;
    if (!m_keepExisting) {
        if (!m_file->Commit())
            return false;
        placed = target.fileName();
    } else {
        const QString name = m_nameFromServer && !m_serverName.isEmpty() ? m_serverName : target.fileName();
        placed = m_file->CommitUnderFreeName([&name](int folderFd) { return FreeFileName(folderFd, name); });
        if (placed.isEmpty())
            return false;
    }
    // Asked once more now that the file stands there: a folder moved into a refused place between
    // the look and the link gives the file up again.
    if (m_folderCheck) {
        m_failure = m_folderCheck(m_file->FolderFd());
        if (!m_failure.isEmpty()) {
            m_file->Withdraw(placed);
            return false;
        }
    }
    m_savedPath = folder + placed;
    return true;
}

void CFileDownload::AbortDownloading()
{
    if (!m_busy)
        return;
    m_aborted = true;
    if (m_plain)
        m_plain->Abort();
    if (m_reply)
        m_reply->abort();
}

void CFileDownload::Discard()
{
    AbortDownloading();
    if (m_file) {
        m_file->Cancel();
        m_file.reset();
    }
}

bool CFileDownload::IsErrorAnswer() const
{
    if (!m_reply)
        return false;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status != 0 && (status < 200 || status >= 300);
}

void CFileDownload::TakeData()
{
    if (!m_reply || !m_file || m_writeFailed)
        return;
    if (IsErrorAnswer()) {
        m_reply->readAll(); // never written to the file
        return;
    }
    if (m_chunk.empty())
        m_chunk.resize(ChunkBytes);
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const qint64 n = m_reply->read(m_chunk.data(), qint64(m_chunk.size()));
        if (n <= 0)
            break;
        if (!m_file->Write(m_chunk.data(), n)) {
            // A full disk or a vanished folder: the transfer cannot succeed any more.
            m_writeFailed = true;
            m_reply->abort();
            return;
        }
        m_received += n;
    }
    // Progress is what the file holds. (The reply's own progress signal is choked by the network
    // layer, which can keep the last bytes before a pause in the data from ever being announced.)
    if (m_reply && m_received > 0) {
        TakeServerName(m_reply->rawHeader("Content-Disposition"));
        // The size is what the server announced: without a length it stays 0 to the end.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        Notify(m_received, length.isValid() ? qMax<qint64>(0, length.toLongLong()) : 0, DownloadingData,
            m_reply->url().toString());
    }
}

void CFileDownload::Notify(qint64 progress, qint64 maximum, int statusCode, const QString& statusText)
{
    const qint64 now = m_clock.elapsed();
    const ProgressThrottle::Decision d = m_throttle.Notify(now, progress);
    // An event handler that lets events run may see further notifications; they never raise a
    // second event inside the first.
    if (d.raise && !m_raising) {
        m_heldBackTimer.stop();
        m_raising = true;
        Q_EMIT OnProgress(progress, maximum, d.speed, statusCode, statusText);
        m_raising = false;
        m_throttle.Raised(m_clock.elapsed());
        return;
    }
    if (progress <= 0 || !m_busy)
        return;
    // Held back: the newest one goes out once the limit allows, unless a newer one beats it.
    m_heldBack = HeldBack { progress, maximum, statusCode, statusText };
    if (!m_heldBackTimer.isActive())
        m_heldBackTimer.start(110);
}

void CFileDownload::RaiseHeldBack()
{
    if (!m_busy || m_aborted)
        return;
    const HeldBack h = m_heldBack;
    Notify(h.progress, h.maximum, h.statusCode, h.statusText);
}

} // namespace companions
