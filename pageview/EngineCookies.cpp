/*
 * Keeps a cookie jar in step with the engine's store through its signals, and builds a request
 * header from it on demand.
 */
#include "pageview/EngineCookies.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

namespace pageview {

EngineCookies::EngineCookies(QWebEngineCookieStore* store, QObject* parent)
    : QNetworkCookieJar(parent)
{
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
        // updateCookie replaces a cookie of the same name, domain and path, and returns false when
        // there is none to replace.
        if (!updateCookie(cookie))
            insertCookie(cookie);
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
    // Those kept from earlier runs are reported as added too.
    store->loadAllCookies();
}

QByteArray EngineCookies::HeaderFor(const QUrl& url) const
{
    QByteArray header;
    for (const QNetworkCookie& cookie : cookiesForUrl(url)) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.name() + '=' + cookie.value();
    }
    return header;
}

} // namespace pageview
