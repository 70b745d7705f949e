#include "pages/welcome/WeatherSource.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace welcome {

WebWeatherSource::WebWeatherSource(QObject* parent)
    : WeatherSource(parent)
{
}

WebWeatherSource::~WebWeatherSource()
{
    // The page goes before the profile it was made with.
    if (m_page) {
        QWebEngineProfile* profile = m_page->profile();
        delete m_page;
        delete profile;
    }
}

void WebWeatherSource::Navigate(const QString& url)
{
    const QUrl address(url);
    if (!address.isValid() || address.isEmpty())
        return;
    if (!m_page) {
        auto* profile = new QWebEngineProfile(); // no storage name: nothing is kept on disk
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_page = new QWebEnginePage(profile);
        m_page->setAudioMuted(true);
        connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (!ok)
                return;
            QPointer<WebWeatherSource> self(this);
            m_page->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                [self](const QVariant& result) {
                    if (self)
                        emit self->DocumentText(result.toString());
                });
        });
    }
    m_page->load(address);
}

} // namespace welcome
