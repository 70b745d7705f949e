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
            if (!ok) {
                Release();
                return;
            }
            QPointer<WebWeatherSource> self(this);
            m_page->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                [self](const QVariant& result) {
                    if (!self)
                        return;
                    emit self->DocumentText(result.toString());
                    self->Release();
                });
        });
    }
    m_page->load(address);
}

void WebWeatherSource::Release()
{
    // The page's own process (its profile is one of its own, so it shares none with the
    // browser's pages) ends with it: some 30 MiB held for nothing once the line was read.
    if (!m_page)
        return;
    QWebEnginePage* page = m_page;
    m_page = nullptr;
    disconnect(page, nullptr, this, nullptr);
    QWebEngineProfile* profile = page->profile();
    // Not from within the page's own signal; the profile goes after its page.
    connect(page, &QObject::destroyed, profile, &QObject::deleteLater);
    page->deleteLater();
}

} // namespace welcome
