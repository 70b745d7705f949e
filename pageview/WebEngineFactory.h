#pragma once

#include "pageview/PageEngine.h"

#include <QObject>

class QWebEngineProfile;

namespace pageview {

// Makes QtWebEngine pages that share one profile whose cache and cookies live under
// "User\WebData\" of the program folder. Destroy every page view before the factory.
class WebEngineFactory : public QObject, public PageEngineFactory
{
    Q_OBJECT
public:
    explicit WebEngineFactory(QObject* parent = nullptr);
    ~WebEngineFactory() override;

    std::unique_ptr<PageEngine> CreateEngine() override;
    QWebEngineProfile* Profile() const { return m_profile; }

private:
    QWebEngineProfile* m_profile = nullptr;
};

} // namespace pageview
