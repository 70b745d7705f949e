#pragma once

#include <QWebEnginePage>

namespace companions::screenshot {

// The page the screenshot worker loads: silent, so nothing a page does can stop the worker or
// reach the user. It opens no other window, shows no dialog of its own (alerts are dismissed,
// confirmations and prompts answered "no"), picks no files and grants no permission. Downloads
// are refused by the worker on its profile.
class ScreenshotPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit ScreenshotPage(QWebEngineProfile* profile, QObject* parent = nullptr);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
};

} // namespace companions::screenshot
