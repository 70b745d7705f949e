#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

class QPrinter;

namespace pageview {

// What lies under the pointer when the page asks for a context menu.
struct ContextRequest {
    bool image = false;     // a picture
    QString linkUrl;        // the link's address, empty outside links
    QString selectedText;   // the page's selection
    bool editable = false;  // a text field or editable area
    QString activeTag;      // the focused element's tag name, lower case ("input", "a", ...)
    QString activeType;     // its type attribute, lower case ("password", "submit", ...)
};

enum class EditCommand { Copy, Cut, Paste, CopyImage };

// Receives what the web engine reports about one page. The page view implements it; the
// engine calls it on the user-interface thread, synchronously.
class PageEngineClient
{
public:
    virtual ~PageEngineClient() = default;

    // A navigation is about to start (also one the page view asked for itself); false cancels
    // it. `topLevel` is false for a frame inside the page. `followedByUser` when the user has just
    // followed a link of the page shown to `url` (a click on that link, or Enter on it) and the
    // top-level page goes there; never for a navigation a script or the page view starts by
    // itself, nor for one a script starts after a click or Enter that landed elsewhere.
    virtual bool EngineBeforeNavigate(const QString& url, bool topLevel, bool followedByUser) = 0;
    // Whether `url` acts only when the user follows it (`followedByUser` above). For such an
    // address the engine makes sure of where the user's click or Enter landed before it asks, even
    // when that means asking a moment after the navigation began (which then waits unstarted).
    virtual bool EngineActsOnlyWhenFollowed(const QString& /*url*/) { return false; }
    // The top-level navigation has committed.
    virtual void EngineNavigateComplete(const QString& url) = 0;
    // The top-level document has finished loading; `url` is the page's address (an internal
    // address such as "about:startpage" when that is what was opened).
    virtual void EngineDocumentComplete(const QString& url) = 0;
    // Loading `url` failed (not a cancelled or superseded load). The engine then reports the
    // error page that stands in its place with EngineErrorPageComplete.
    virtual void EngineNavigateError(const QString& url) = 0;
    virtual void EngineErrorPageComplete(const QString& failedUrl) = 0;
    virtual void EngineProgressChange(int progress, int progressMax) = 0;
    virtual void EngineTitleChange(const QString& title) = 0;
    // The address of the link under the pointer, empty when it left the link.
    virtual void EngineStatusTextChange(const QString& text) = 0;
    // The page wants a window of its own for `url`; `userInitiated` when it follows a click or
    // key press of the user. The engine never opens the window itself.
    virtual void EngineNewWindow(const QString& url, bool userInitiated) = 0;
    // The engine met a file it would download; it has already dropped its own download.
    virtual void EngineDownloadRequested(const QString& url) = 0;
    // The page asked for a context menu (the engine never shows its own).
    virtual void EngineContextMenu(const ContextRequest&) {}
    // A mouse button went down or up in the page; `global` is the pointer on the screen.
    // Buttons: 1 left, 2 right, 4 middle.
    virtual void EngineMouseDown(int /*button*/, const QPoint& /*global*/) {}
    virtual void EngineMouseUp(int /*button*/) {}
    // A key of the person went down in the page (not a modifier alone, nor Esc).
    virtual void EngineKeyDown() {}
    // The wheel turned over the page; true keeps the page from scrolling by itself.
    virtual bool EngineWheel() { return false; }
    // The renderer process that drew the page ended without being asked to (a crash, or killed
    // from outside). Every page it served is left empty until it is loaded again; a load that
    // was under way has ended (`wasLoading`).
    virtual void EngineRendererGone(bool /*wasLoading*/) {}
    // The engine's first picture of the page after a load finished has reached the window on
    // the screen: the page a person waited for is drawn.
    virtual void EngineLoadedPictureShown() {}
};

// One web page as the page view drives it. The browser's own interface to the web engine:
// nothing outside pageview/ sees engine types, and tests stand in with a fake.
class PageEngine
{
public:
    virtual ~PageEngine() = default;

    virtual void SetClient(PageEngineClient* client) = 0;
    // The widget showing the page; the page view places it in its holder.
    virtual QWidget* Widget() = 0;

    // Opens `url` as typed (internal addresses included). The client hears of it through
    // EngineBeforeNavigate first and may cancel it.
    virtual void Navigate(const QString& url) = 0;
    // The tab's page closes while its view stays (it shows an empty page next): the page goes as
    // a closed tab's does, with its renderer process when nothing else uses it, and a later
    // address starts a page afresh with an empty history.
    virtual void Discard() {}
    // Each returns false when refused (no page in that direction, nothing to stop).
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual bool Reload() = 0;
    virtual bool Stop() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual bool IsBusy() const = 0;
    // The page runs in privacy mode's profile: nothing it sets is kept, no other page sees it,
    // and nothing of it is to be recorded.
    virtual bool IsPrivate() const { return false; }
    // The tab held `url` from before privacy mode without having loaded it yet (a kept tab that
    // waits for its first showing) and loads it now: in privacy mode it is loaded in private,
    // and once the mode ends the tab shows `url` again, as a tab shown before the mode shows
    // its page then. Outside privacy mode nothing changes.
    virtual void HeldFromBeforePrivacy(const QString& /*url*/) {}

    // The address of the page shown; empty while nothing has been loaded.
    virtual QString Location() const = 0;
    virtual QString Title() const = 0;
    virtual QString SelectedText() const = 0;
    // Runs a script in the top-level document; the result is not waited for.
    virtual void RunScript(const QString& script) = 0;
    // A picture of the page as shown.
    virtual QPixmap Grab() = 0;

    // The engine's own editing commands on the page's selection (CopyImage: the picture of
    // the last context menu).
    virtual void Edit(EditCommand) {}
    // Prints the page into a PDF file; `done` hears whether it worked.
    virtual void PrintToPdf(const QString& /*file*/, std::function<void(bool)> done)
    {
        if (done)
            done(false);
    }
    // Prints the page on `printer` (set up by the print dialog; it must live until `done`).
    virtual void Print(QPrinter* /*printer*/, std::function<void(bool)> done)
    {
        if (done)
            done(false);
    }
    // Saves the page with everything it needs next to it.
    virtual void SavePage(const QString& /*file*/) {}
    // Fetches `url` as this page would (its profile: cookies, cache) into `file`; `done` hears
    // true once the whole resource is there, false when it could not be had or is larger than
    // `limit` bytes (then nothing is written). A newer fetch replaces one under way.
    virtual void FetchSource(const QString& /*url*/, const QString& /*file*/, qint64 /*limit*/,
                             std::function<void(bool)> done)
    {
        if (done)
            done(false);
    }
};

// Makes the engine of each new page view; every page made by one factory shares its profile
// (cache, cookies), or privacy mode's while that is on.
class PageEngineFactory
{
public:
    virtual ~PageEngineFactory() = default;
    virtual std::unique_ptr<PageEngine> CreateEngine() = 0;
};

} // namespace pageview
