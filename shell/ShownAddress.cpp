#include "shell/ShownAddress.h"

#include <QStringList>

namespace shell {

namespace {

// Addresses of these schemes have no user or password: an "@" in them is the address itself.
bool HasNoAuthority(const QString& address)
{
    static const QStringList kinds = { QStringLiteral("mailto:"), QStringLiteral("javascript:"),
        QStringLiteral("data:"), QStringLiteral("about:"), QStringLiteral("tel:"), QStringLiteral("news:") };
    for (const QString& kind : kinds)
        if (address.startsWith(kind, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString WithoutPassword(const QString& address)
{
    if (!address.contains(QLatin1Char('@')))
        return address;
    for (const QChar c : address)
        if (c.isSpace())
            return address; // words to search for, not an address
    int authority = address.indexOf(QStringLiteral("://"));
    if (authority >= 0)
        authority += 3;
    else if (HasNoAuthority(address))
        return address;
    else
        authority = 0; // "user:secret@host/": the browser takes it for http
    int end = authority;
    while (end < address.size() && !QStringLiteral("/?#\\").contains(address.at(end)))
        ++end;
    const int at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < authority)
        return address;
    const int colon = address.indexOf(QLatin1Char(':'), authority);
    if (colon < 0 || colon > at)
        return address;
    return address.left(colon) + address.mid(at);
}

} // namespace shell
