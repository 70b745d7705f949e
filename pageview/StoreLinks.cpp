#include "pageview/StoreLinks.h"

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
    return !site.isEmpty() && OriginOf(QUrl(address)) == site;
}

bool IsPlainName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        if (QStringLiteral("/\\:*?\"<>|#%&=;'` ").contains(c))
            return false;
    }
    return true;
}

StoreLink ParseStoreLink(const QString& address, const QString& site)
{
    StoreLink link;
    const QString lower = address.toLower();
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
        if (!lower.startsWith(store.prefix))
            continue;
        link.kind = store.kind;
        // Engines hand addresses over percent-encoded; a Chinese theme name arrives so.
        const bool complete = lower.endsWith(html);
        const QString raw = complete ? lower.mid(store.prefix.size(), lower.size() - store.prefix.size() - html.size())
                                     : lower.mid(store.prefix.size());
        link.name = QUrl::fromPercentEncoding(raw.toUtf8()).toLower();
        link.nameOk = complete && IsPlainName(link.name);
        if (link.nameOk)
            link.installerUrl = address.left(address.size() - html.size()) + QStringLiteral(".exe");
        return link;
    }
    return link;
}

QString AppInstallRequest(const QString& installerUrl, const QString& appFolder)
{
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
