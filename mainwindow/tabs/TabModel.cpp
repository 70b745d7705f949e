/*
 * Keeps the tab records and the selected position, and turns opening, selecting and closing into
 * ordered calls on the host, which does the visible work. Foreground openings and closes end in
 * the same selection step, which marks the record, derives the slide and asks for the page. An
 * address whose page slides in waits in a map by page view until it is taken; a background page is
 * opened at once. There is at least one record at all times, because closing the only tab resets
 * it.
 */
#include "mainwindow/tabs/TabModel.h"

namespace mainwindow {

const QString TabModel::NewTabCaption = QStringLiteral("新标签页");
// Must stay lower case: NewPage compares it with the lower-cased address.
const QString TabModel::NewTabPrefix = QStringLiteral("veltrananewtabpage://");
const QString TabModel::EmptyAddress = QStringLiteral("输入网址或搜索");

TabModel::TabModel(TabHost& host)
    : m_host(host)
    , m_records(1)
{
    // Matches m_current, which starts at 0.
    m_records[0].value = true;
}

QStringList TabModel::Captions() const
{
    QStringList out;
    for (const TabRecord& r : m_records)
        out << r.Caption;
    return out;
}

void TabModel::SetCaption(int position, const QString& caption)
{
    if (position < 0 || position >= Count())
        return;
    m_records[position].Caption = caption == QLatin1String("about:vtclose") ? NewTabCaption : caption;
}

void TabModel::SetUrl(int position, const QString& url)
{
    if (position >= 0 && position < Count())
        m_records[position].URL = url;
}

// Only equal positions look at the flag: 2 to 2 gives 0, or −1 when a right neighbour has just
// moved into the closed position.
int TabModel::SlideDirection(int current, int target, bool selectAfterClose)
{
    if (current < target)
        return -1;
    if (target < current)
        return 1;
    return selectAfterClose ? -1 : 0;
}

// Copies from the end downwards, so no record is overwritten before it has moved on. The value
// flag stays with its position, which is right because NewPage inserts after the selected tab.
void TabModel::MoveRecordsRight(int from)
{
    m_records.push_back(TabRecord {});
    for (int i = Count() - 1; i > from; --i) {
        m_records[i].Caption = m_records[i - 1].Caption;
        m_records[i].URL = m_records[i - 1].URL;
        m_records[i].PageIndex = m_records[i - 1].PageIndex;
    }
}

int TabModel::NewPage(int pageIndex, const QString& url, const QString& type, int zoom)
{
    int position;
    if (url.toLower().startsWith(NewTabPrefix)) {
        QString address = url;
        address.remove(NewTabPrefix);
        position = Count();
        m_records.push_back(TabRecord {});
        TabRecord& r = m_records[position];
        r.Caption = NewTabCaption;
        r.URL = address;
        r.PageIndex = pageIndex;
        m_host.ChangePage(pageIndex, -1, QStringLiteral("about:startpage"));
        Select(position);
        if (address == QLatin1String("about:Loading"))
            address.clear();
        if (!address.isEmpty())
            m_pending.insert(pageIndex, address);
    } else {
        position = m_current + 1;
        MoveRecordsRight(position);
        TabRecord& r = m_records[position];
        r.Caption = NewTabCaption;
        r.URL = url;
        r.PageIndex = pageIndex;
        if (type == QLatin1String("tab")) {
            m_pending.insert(pageIndex, url);
            m_host.ChangePage(pageIndex, -1, QStringLiteral("about:Loading"));
            Select(position);
        } else {
            // Any type but "tab" opens in the background: nothing slides, so the address goes to
            // the page view now instead of into m_pending.
            m_host.LoadNewIndex(pageIndex);
            m_host.OpenUrl(url, pageIndex);
        }
    }
    m_host.Zoom(zoom, pageIndex);
    return position;
}

int TabModel::AddTab(int pageIndex, const QString& caption, const QString& url)
{
    TabRecord r;
    r.Caption = caption;
    r.URL = url;
    r.PageIndex = pageIndex;
    m_records.push_back(r);
    return Count() - 1;
}

int TabModel::Select(int position)
{
    if (position < 0 || position >= Count())
        return 0;
    for (int j = 0; j < Count(); ++j)
        m_records[j].value = j == position;
    // Needs the old m_current and the flag, so it comes before both change.
    const int direction = SlideDirection(m_current, position, m_selectAfterClose);
    if (m_current == position)
        m_selectAfterClose = false;
    m_host.ChangePage(m_records[position].PageIndex, direction, QString());
    m_current = position;
    return direction;
}

void TabModel::Close(int position)
{
    if (position < 0 || position >= Count())
        return;
    // The slide starts from the closed position even if another tab was selected: of four tabs,
    // closing 2 selects 2 again, closing 3 selects 2.
    m_current = position;
    // A copy, because the shift below overwrites this position while its page index is still
    // needed.
    const TabRecord closing = m_records[position];
    m_host.OpenUrl(QStringLiteral("about:vtclose"), closing.PageIndex);
    m_pending.remove(closing.PageIndex);
    // A tab that showed no page (a new tab, its start page) is no closed page worth listing.
    if (m_recordClosed && closing.Caption != NewTabCaption && closing.Caption != QStringLiteral("载入错误")
        && !IsEmptyTabAddress(closing.URL)) {
        m_closed->Append(closing.Caption, closing.URL);
    }
    const int n = Count();
    if (n >= 2) {
        for (int j = position; j < n - 1; ++j) {
            m_records[j].Caption = m_records[j + 1].Caption;
            m_records[j].PageIndex = m_records[j + 1].PageIndex;
            m_records[j].URL = m_records[j + 1].URL;
        }
        if (position == n - 1) {
            Select(position - 1);
        } else {
            m_selectAfterClose = true;
            Select(position);
        }
        // Select has already moved off the last position, so m_current stays in range when it
        // goes.
        m_records.removeLast();
        m_host.ReleasePage(closing.PageIndex);
        return;
    }
    m_host.OpenUrl(QStringLiteral("about:vtclose"), -1);
    m_records[0].URL = EmptyAddress;
    m_records[0].Caption = NewTabCaption;
    m_host.ShowWelcomePage();
}

void TabModel::CloseAll()
{
    if (m_records[0].Caption != NewTabCaption && Count() >= 2) {
        // Going down from the end, no remaining tab changes position; the last Close finds a
        // single tab and resets it.
        for (int p = Count() - 1; p >= 0; --p)
            Close(p);
    }
    m_host.OpenUrl(QStringLiteral("about:startpage"), 0);
}

void TabModel::SetClosedPages(ClosedPages* list)
{
    m_closed = list ? list : &m_ownClosed;
}

QString TabModel::TakeClosed(int k)
{
    const QStringList urls = m_closed->Urls();
    if (urls.isEmpty())
        return {};
    if (k < 0)
        k = urls.size() - 1;
    if (k >= urls.size())
        return {};
    // The address is still there afterwards, since urls was fetched before the removal.
    m_closed->RemoveAt(k);
    return urls.at(k);
}

bool TabModel::IsEmptyTabAddress(const QString& url)
{
    const QString lower = url.trimmed().toLower();
    return lower.isEmpty() || url == EmptyAddress || lower == QLatin1String("about:startpage")
        || lower == QLatin1String("about:blank") || lower == QLatin1String("about:vtclose")
        || lower == QLatin1String("about:loading");
}

QString TabModel::TakePendingUrl(int pageIndex)
{
    // Taking removes the entry, so an address is handed out once; a page view without one gives an
    // empty string.
    return m_pending.take(pageIndex);
}

} // namespace mainwindow
