#pragma once

#include <QStringList>

namespace pageview {

// The texts one page view copied, oldest first: at most five, no two alike (exact
// comparison). A text already held keeps its place.
class CopyHistory
{
public:
    static constexpr int kMax = 5;

    void Add(const QString& text)
    {
        if (m_entries.contains(text))
            return;
        if (m_entries.size() >= kMax)
            m_entries.removeFirst();
        m_entries.append(text);
    }
    void Clear() { m_entries.clear(); }
    const QStringList& Entries() const { return m_entries; }

private:
    QStringList m_entries;
};

} // namespace pageview
