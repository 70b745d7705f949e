#pragma once

#include "shell/data/LastPages.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace mainwindow {
class frmPage;
}
namespace pageview {
class mWB;
}

namespace shell {

// Keeps the page form's tabs in the last-pages file as they change, and opens them again at a
// start that asks for them. A page shown in privacy mode is never kept: a tab open before privacy
// mode is kept with the page it showed then, until it shows a page again outside privacy mode;
// a tab opened in privacy mode is left out until then.
class LastPagesKeeper : public QObject
{
    Q_OBJECT
public:
    LastPagesKeeper(mainwindow::frmPage& form, pageview::mWB& pages, QObject* parent = nullptr);
    ~LastPagesKeeper() override;

    // The tabs as they are to be kept now.
    OpenTabs Current() const;
    // From now on every change is written (until then the file of the last session stays as it is).
    void Keep();
    bool Keeping() const { return m_store.HasSource(); }
    // Opens the tabs of the last session, the tab that was on view on view again (none of them
    // when an address given at the start follows), then keeps. Only the tab on view loads now.
    void Reopen(bool addressFollows = false);
    // Writes the state now (a session's end).
    void Flush();

private:
    struct Kept
    {
        QString url;
        QString title;
    };
    void PageShown(int pageIndex);
    void PrivacyModeChanged(bool on);
    // What tab `position` is kept as outside privacy mode (its page, or the address it was opened with).
    Kept KeptOf(int position) const;

    mainwindow::frmPage& m_form;
    pageview::mWB& m_pages;
    // Page views that showed a page while privacy mode was on. Before the store, which may ask
    // for the state as it goes.
    QSet<int> m_private;
    // The tabs open when privacy mode began, as they were kept then (by page view): their
    // private pages are never read.
    QHash<int, Kept> m_beforePrivacy;
    LastPages m_store;
};

} // namespace shell
