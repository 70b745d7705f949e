#pragma once

#include <QHash>
#include <QWebEnginePage>
#include <functional>

class QAuthenticator;
class QCheckBox;
class QDialog;
class QWebEngineDownloadRequest;

namespace pageview {

// The engine's page with the two decisions the browser takes itself: whether a navigation
// may start, and that a page never gets a window of its own (new windows are reported and
// opened, if at all, as tabs by the browser).
class EnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    using NavigationHook = std::function<bool(const QUrl&, NavigationType, bool isMainFrame)>;

    EnginePage(QWebEngineProfile* profile, QObject* parent);

    void SetNavigationHook(NavigationHook hook) { m_hook = std::move(hook); }
    // Whoever handles the downloads the profile reports for this page.
    std::function<void(QWebEngineDownloadRequest*)> DownloadHook;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
    // The page's alert, confirm and prompt: Chinese titles naming the page's host (the engine's
    // own say "Javascript" and the whole address), the toolkit's translated buttons.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    // A page's file input: the picker starts in the home folder.
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    // Blocks in a nested event loop while the browser asks the person something (PageDialogGate);
    // false when the dialog may not come after all: the page went meanwhile, its wait was ended,
    // or the person stopped this page's dialogs.
    bool BlockUntilTheBrowserHasAsked();
    // Whether the page's alert, confirm and prompt come at all: not once the person chose to
    // stop them, until the page is left.
    bool DialogsStopped() const { return m_dialogsStopped; }
    // From the page's second dialog on, the dialog offers to stop the page's dialogs; the box's
    // choice, read after the answer, is kept for the page. Null when not offered.
    QCheckBox* OfferToStopDialogs(QDialog& dialog);
    // The dialog over the page, until its answer; the stop box's choice is taken unless the page
    // went meanwhile (it then returns Rejected, the page is not touched).
    int RunDialog(QDialog& dialog);

    int m_dialogsShown = 0; // on the document on view
    bool m_dialogsStopped = false;
    // A site asks for a name and password: the browser's login box asks the person, a few times
    // at most in one load; no answer lets the site's own page for it show.
    void AskLogin(const QUrl& url, QAuthenticator* authenticator);

    NavigationHook m_hook;
    // Times each site and realm has asked since the last load began.
    QHash<QString, int> m_loginAsks;
};

} // namespace pageview
