#include "programs/browser/LastPagesKeeper.h"

#include "mainwindow/form/frmPage.h"
#include "pageview/PageEngine.h"
#include "pageview/mWB.h"
#include "pageview/mWN.h"
#include "shell/OpenedBy.h"

namespace shell {

LastPagesKeeper::LastPagesKeeper(mainwindow::frmPage& form, pageview::mWB& pages, QObject* parent)
    : QObject(parent)
    , m_form(form)
    , m_pages(pages)
{
    connect(&m_form, &mainwindow::frmPage::TabsChanged, &m_store, &LastPages::Changed);
    // Joined before the engine moves the pages into privacy mode: the tabs are read as they were.
    connect(&m_form, &mainwindow::frmPage::PrivacyModeChanged, this, [this](bool on) { PrivacyModeChanged(on); });
    // A tab opened in privacy mode is private from its first address on.
    connect(&m_pages, &pageview::mWB::NewPage, this, [this](qint16 pageIndex) { PageShown(pageIndex); });
    connect(&m_pages, &pageview::mWB::UrlATitleChange, this, [this](qint16 pageIndex) { PageShown(pageIndex); });
}

LastPagesKeeper::~LastPagesKeeper() = default;

void LastPagesKeeper::PrivacyModeChanged(bool on)
{
    if (on) {
        // Privacy mode loads every open page again in private: each tab is kept as it is now.
        const mainwindow::TabModel& model = m_form.Tabs();
        for (int i = 0; i < model.Count(); ++i) {
            const int pageIndex = model.Record(i).PageIndex;
            if (!m_private.contains(pageIndex) && !m_beforePrivacy.contains(pageIndex))
                m_beforePrivacy.insert(pageIndex, KeptOf(i));
        }
    }
    m_store.Changed();
}

void LastPagesKeeper::PageShown(int pageIndex)
{
    const pageview::mWN* page = m_pages.Page(static_cast<qint16>(pageIndex));
    if (m_form.PrivacyMode() || (page && page->IsPrivate())) {
        if (!m_beforePrivacy.contains(pageIndex))
            m_private.insert(pageIndex);
    } else {
        // Only a page shown outside privacy mode makes a private tab one to keep: the start page
        // it shows once privacy mode ends is no page. A tab from before privacy mode stays kept
        // as it was until then.
        const QString url = page ? page->Engine().Location() : QString();
        if (!url.isEmpty() && !url.startsWith(QLatin1String("about:")) && !mainwindow::TabModel::IsEmptyTabAddress(url)) {
            m_private.remove(pageIndex);
            m_beforePrivacy.remove(pageIndex);
        }
    }
    m_store.Changed();
}

LastPagesKeeper::Kept LastPagesKeeper::KeptOf(int position) const
{
    const mainwindow::TabRecord& record = m_form.Tabs().Record(position);
    // The address the page is at; a tab whose page has not started yet holds the address it
    // was opened with.
    QString url;
    if (const pageview::mWN* page = m_pages.Page(record.PageIndex))
        url = page->Engine().Location();
    if (url.isEmpty() || url.startsWith(QLatin1String("about:")))
        url = mainwindow::TabModel::IsEmptyTabAddress(record.URL) ? QString() : record.URL;
    return { url, record.Caption };
}

OpenTabs LastPagesKeeper::Current() const
{
    OpenTabs tabs;
    const mainwindow::TabModel& model = m_form.Tabs();
    const int current = model.CurrentTabIndex();
    for (int i = 0; i < model.Count(); ++i) {
        const int pageIndex = model.Record(i).PageIndex;
        Kept kept;
        if (const auto before = m_beforePrivacy.constFind(pageIndex); before != m_beforePrivacy.cend())
            kept = *before;
        else if (m_private.contains(pageIndex))
            continue;
        else
            kept = KeptOf(i);
        // The tab on view, or the nearest kept tab left of it when it is left out.
        if (i <= current)
            tabs.current = int(tabs.urls.size());
        tabs.titles << kept.title;
        tabs.urls << kept.url;
    }
    return tabs;
}

void LastPagesKeeper::Keep()
{
    if (!m_store.HasSource())
        m_store.SetSource([this] { return Current(); });
    m_store.Changed();
}

void LastPagesKeeper::Reopen(bool addressFollows)
{
    const OpenTabs last = LastPages::Read();
    const shell::OpenedBy kept(shell::OpenedBy::KeptTab());
    // Only the tab on view loads now; each other tab loads when it first comes on view (its
    // caption shows meanwhile). With an address to follow, none of them is on view.
    const int shown = addressFollows ? -1 : last.current;
    for (int i = 0; i < last.urls.size(); ++i) {
        const QString& url = last.urls.at(i);
        if (i != shown) {
            m_form.AddWaitingTab(url, last.titles.value(i), i == 0);
        } else if (i == 0) {
            // The form's first tab is empty at the start: the first page goes into it.
            if (!url.isEmpty())
                m_form.aOpenURL(url);
        } else {
            m_pages.OpenNewPage(url.isEmpty() ? QStringLiteral("about:startpage") : url);
        }
    }
    if (shown > 0)
        m_form.SelectTab(shown);
    Keep();
}

void LastPagesKeeper::Flush()
{
    m_store.Flush();
}

} // namespace shell
