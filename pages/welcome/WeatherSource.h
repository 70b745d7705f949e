#pragma once

#include <QObject>
#include <QString>

class QWebEnginePage;

namespace welcome {

// Where the Home sub-page reads its weather line: a page loaded out of sight whose body text is
// reported after every completed load. A page that cannot be loaded reports nothing.
class WeatherSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Navigate(const QString& url) = 0;

signals:
    void DocumentText(const QString& text);
};

// The weather widget page in a hidden web page of its own (a private profile that keeps
// nothing on disk); made on a request, so a page without weather costs no engine, and let go
// once its text was reported or its load failed (the next request makes it again).
class WebWeatherSource : public WeatherSource
{
    Q_OBJECT
public:
    explicit WebWeatherSource(QObject* parent = nullptr);
    ~WebWeatherSource() override;
    void Navigate(const QString& url) override;
    // True while the page (and its renderer) is kept.
    bool HoldsPage() const { return m_page != nullptr; }

private:
    void Release();
    QWebEnginePage* m_page = nullptr;
};

} // namespace welcome
