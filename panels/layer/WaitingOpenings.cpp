#include "panels/layer/WaitingOpenings.h"

#include <algorithm>

namespace panels {

bool WaitingOpenings::Add(std::function<void()> open, PageKey page, Opening kind)
{
    // A page's entry, and the settings tip, are one of their kind: the newer replaces the older in
    // its place. Openings of no page (an app's messages, finished downloads) each say something.
    if (page != 0 || kind == Opening::SettingTip) {
        for (Entry& entry : m_entries) {
            if (entry.page == page && entry.kind == kind) {
                entry.open = std::move(open);
                return true;
            }
        }
    }
    if (Size() >= kMost)
        return false;
    m_entries.push_back({ std::move(open), page, kind });
    return true;
}

WaitingOpenings::Entry WaitingOpenings::Take()
{
    Entry entry = std::move(m_entries.front());
    m_entries.pop_front();
    return entry;
}

int WaitingOpenings::DropPage(PageKey page)
{
    if (page == 0)
        return 0;
    const auto before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [page](const Entry& entry) { return entry.page == page; }),
        m_entries.end());
    return int(before - m_entries.size());
}

int WaitingOpenings::CountOf(PageKey page) const
{
    return int(std::count_if(
        m_entries.begin(), m_entries.end(), [page](const Entry& entry) { return entry.page == page; }));
}

} // namespace panels
