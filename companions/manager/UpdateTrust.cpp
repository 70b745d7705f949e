/*
 * Decides from a record of addresses whether a fetched update may run: one function reads the
 * record into a list, the other holds each entry against the configured address. A record that
 * can't be opened gives an empty list, which is refused.
 */
#include "companions/manager/UpdateTrust.h"

#include <QFile>
#include <QUrl>

namespace companions {
namespace {

bool IsHttps(const QUrl& url)
{
    // Without the host test, two addresses that both lack a host would compare equal in SameHost.
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty();
}

bool SameHost(const QUrl& a, const QUrl& b)
{
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

} // namespace

bool UpdateMayRun(const QString& configured, const QStringList& fetchedFrom, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QUrl home(configured.trimmed());
    if (!IsHttps(home))
        return refuse(QStringLiteral("the update address %1 is not https").arg(configured));
    // An empty list would skip the loop below and be allowed.
    if (fetchedFrom.isEmpty())
        return refuse(QStringLiteral("there is no record of where the update came from"));
    for (const QString& address : fetchedFrom) {
        const QUrl url(address.trimmed());
        if (!IsHttps(url))
            return refuse(QStringLiteral("the update came over %1, not https").arg(address));
        if (!SameHost(url, home))
            return refuse(QStringLiteral("the update came from %1, not from the update host %2")
                              .arg(address, home.authority()));
    }
    return true;
}

QStringList ReadUpdateSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& line : file.read(64 * 1024).split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        // The piece after a final newline is empty; kept, it would fail IsHttps and refuse the
        // update.
        if (!text.isEmpty())
            lines.append(text);
    }
    return lines;
}

} // namespace companions
