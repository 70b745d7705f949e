/*
 * Recognises links of the two stores and turns them into what an install needs. The maker's origin
 * from MakerSite is the base of both download prefixes; ParseStoreLink matches an address against
 * them and yields a name and an installer address. The request builders then put such an address
 * and a folder into one message string. Nothing here keeps state between calls.
 */
#include "pageview/StoreLinks.h"

#include "platform/InstallName.h"
#include "shell/OutsideAddresses.h"

#include <QUrl>

namespace pageview {

QString AppStorePrefix(const QString& site)
{
    return site + QStringLiteral("/veltrana4appstore/downloads/veltrana4appinstall");
}

QString ThemeStorePrefix(const QString& site)
{
    return site + QStringLiteral("/veltrana4theme/downloads/veltrana4theme");
}

namespace {

// "scheme://host[:port]" of an address, lower case; empty when it has no host.
QString OriginOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QString origin = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
    if (url.port() > 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

} // namespace

QString MakerSite()
{
    return OriginOf(QUrl::fromUserInput(shell::OutsideAddress("producthome")));
}

bool IsMakerPage(const QString& address)
{
    const QString site = MakerSite();
    // Without the empty check, an address with no host would equal a site that could not be worked
    // out.
    return !site.isEmpty() && OriginOf(QUrl(address)) == site;
}

StoreLink ParseStoreLink(const QString& address, const QString& site)
{
    StoreLink link;
    const QString html = QStringLiteral(".html");
    struct Store {
        StoreLink::Kind kind;
        QString prefix;
    };
    const Store stores[] = {
        {StoreLink::Kind::App, AppStorePrefix(site).toLower() + QLatin1Char('_')},
        {StoreLink::Kind::Theme, ThemeStorePrefix(site).toLower() + QLatin1Char('_')},
    };
    for (const Store& store : stores) {
        if (!address.startsWith(store.prefix, Qt::CaseInsensitive))
            continue;
        // From here the link counts as a store link even if its name is refused; kind is then set
        // while installerUrl stays empty.
        link.kind = store.kind;
        // Engines hand addresses over percent-encoded; a Chinese theme name arrives so. The name
        // keeps the link's own letters (the installer's address keeps its very bytes), its
        // accents composed: however the link wrote them, one name gives one folder.
        const bool complete = address.endsWith(html, Qt::CaseInsensitive);
        // Never negative: the prefix ends in "_", which ".html" lacks, so the two cannot overlap.
        const qsizetype length = address.size() - store.prefix.size() - (complete ? html.size() : 0);
        // Decoding comes before the name check, so "%2F" is judged as "/".
        link.name = platform::InstallNameSpelling(
            QUrl::fromPercentEncoding(address.mid(store.prefix.size(), length).toUtf8()));
        link.nameOk = complete && platform::IsInstallName(link.name);
        if (link.nameOk)
            link.installerUrl = address.left(address.size() - html.size()) + QStringLiteral(".exe");
        return link;
    }
    return link;
}

QString AppInstallRequest(const QString& installerUrl, const QString& appFolder)
{
    // Each run of six backslashes in the source is three in the message, closing one field.
    return QStringLiteral("veltranainstallapp://ID=app\\\\\\URL=") + installerUrl +
           QStringLiteral("\\\\\\TYPE=start\\\\\\PATH=") + appFolder +
           QStringLiteral("\\\\\\NAME=installapp.exe\\\\\\");
}

QString ThemeDownloadRequest(const QString& installerUrl, const QString& themeFolder)
{
    return QStringLiteral("veltranadownloadtheme://ID=theme\\\\\\URL=") + installerUrl +
           QStringLiteral("\\\\\\TYPE=start\\\\\\PATH=") + themeFolder +
           QStringLiteral("\\\\\\NAME=installtheme.exe\\\\\\");
}

} // namespace pageview
