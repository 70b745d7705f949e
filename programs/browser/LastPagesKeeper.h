#pragma once

#include "shell/data/LastPages.h"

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
// start that asks for them. A page shown in privacy mode is never kept: its tab is left out until
// it shows a page again outside privacy mode.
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
    // Opens the tabs of the last session, the tab that was on view on view again, then keeps.
    void Reopen();
    // Writes the state now (a session's end).
    void Flush();

private:
    void PageShown(int pageIndex);

    mainwindow::frmPage& m_form;
    pageview::mWB& m_pages;
    // Page views that showed a page while privacy mode was on. Before the store, which may ask
    // for the state as it goes.
    QSet<int> m_private;
    LastPages m_store;
};

} // namespace shell
