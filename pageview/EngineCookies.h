#pragma once

#include <QByteArray>
#include <QNetworkCookieJar>

class QWebEngineCookieStore;

namespace pageview {

// The cookies an engine profile holds, mirrored in memory as the engine reports them, so that a
// file fetched outside the engine (the download worker) can carry the ones a page's own request
// would. It lives as long as its profile and never writes anything.
class EngineCookies : public QNetworkCookieJar
{
public:
    explicit EngineCookies(QWebEngineCookieStore* store, QObject* parent = nullptr);

    // The Cookie header value for `url` ("a=1; b=2"); empty when none applies.
    QByteArray HeaderFor(const QUrl& url) const;
};

} // namespace pageview
