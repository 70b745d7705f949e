/*
 * Downloads the version page and turns its text into a version and an address that can be compared
 * and opened. Start sends one request, and Done ends it with either Fetched, carrying the page's
 * text, or Failed. ParseVersionPage takes such text apart, and a version it accepts is fit for
 * CompareVersions. The text functions share no state; the fetcher's m_reply is non-null just while
 * a request runs.
 */
#include "pages/about/UpdateCheck.h"

#include "shell/OutsideAddresses.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>

namespace pages {

namespace {

// The text after `open` up to the next "[End]"; false when either is missing.
bool Between(const QString& html, const QString& open, QString* out)
{
    const int start = html.indexOf(open);
    if (start < 0)
        return false;
    const int from = start + open.size();
    const int end = html.indexOf(QStringLiteral("[End]"), from);
    if (end < 0)
        return false;
    *out = html.mid(from, end - from);
    return true;
}

} // namespace

bool IsDottedVersion(const QString& text)
{
    // At most nine digits a part, so that toLongLong in CompareVersions cannot overflow; an empty
    // part, as in "4..1", does not match.
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,9}(\\.\\d{1,9})*$"));
    return dotted.match(text).hasMatch();
}

int CompareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? pa[i].toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

VersionPage ParseVersionPage(const QString& html)
{
    VersionPage page;
    QString version;
    if (!Between(html, QStringLiteral("[Ver]"), &version))
        return page;
    version = version.trimmed();
    // A page without a usable version returns here, so an address is filled in only on a valid
    // page.
    if (!IsDottedVersion(version))
        return page;
    page.valid = true;
    page.version = version;
    QString url;
    if (Between(html, QStringLiteral("[Url]"), &url)) {
        const QUrl address(url.trimmed(), QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        if (address.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
            && !address.host().isEmpty())
            page.url = url.trimmed();
    }
    return page;
}

QUrl VersionPageAddress()
{
    QString base = shell::OutsideAddress("update");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + QStringLiteral("Veltrana4Update.html"));
}

UpdateFetcher::UpdateFetcher(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

UpdateFetcher::~UpdateFetcher()
{
    if (m_reply) {
        // abort() emits finished at once; still connected, it would run Done on an object being
        // destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UpdateFetcher::Start(const QUrl& address)
{
    if (m_reply)
        return;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setTransferTimeout(kTimeoutMilliseconds);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFetcher::Done);
}

void UpdateFetcher::Done()
{
    QNetworkReply* reply = m_reply;
    // Cleared before the signals below, so that a slot may call Start again straight away. The
    // reply is still emitting finished, hence deleteLater and no direct delete.
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        emit Failed();
        return;
    }
    // The markers are plain ASCII; a page in another encoding still shows them.
    emit Fetched(QString::fromUtf8(reply->read(kMaxPageBytes)));
}

} // namespace pages
