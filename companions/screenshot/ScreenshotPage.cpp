#include "companions/screenshot/ScreenshotPage.h"

#include <QWebEngineFullScreenRequest>

namespace companions::screenshot {

ScreenshotPage::ScreenshotPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    // Permission requests (camera, location, notifications...) are denied: nobody is there to
    // answer them, and an unanswered one would stay pending for the page's whole life.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
}

QWebEnginePage* ScreenshotPage::createWindow(WebWindowType)
{
    return nullptr;
}

void ScreenshotPage::javaScriptAlert(const QUrl&, const QString&)
{
}

bool ScreenshotPage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool ScreenshotPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void ScreenshotPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                              const QString&)
{
}

QStringList ScreenshotPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}

} // namespace companions::screenshot
