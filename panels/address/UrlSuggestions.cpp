#include "panels/address/UrlSuggestions.h"

namespace panels {

const QStringList& UrlSuggestions::LoweredOf(int which, const QStringList& urls)
{
    Lowered& cache = m_lowered[size_t(which)];
    if (!cache.source.isSharedWith(urls) || cache.source.size() != urls.size()) {
        cache.source = urls;
        cache.lowered.clear();
        cache.lowered.reserve(urls.size());
        for (const QString& url : urls)
            cache.lowered.append(url.toLower());
    }
    return cache.lowered;
}

std::vector<UrlSuggestion> UrlSuggestions::Build(
    const QString& text, const std::array<HistoryColumns, 3>& lists)
{
    std::vector<UrlSuggestion> rows(1);
    const QString t = text.toLower();
    if (t.isEmpty())
        return {};

    // The first row takes any match until one with a title fills it; later matches are added
    // only under a title no row has yet.
    const auto add = [&rows](const QString& title, const QString& address) {
        for (const UrlSuggestion& row : rows)
            if (row.title == title)
                return;
        rows.push_back({ title, address });
    };

    for (int which = 0; which < 3; ++which) {
        const HistoryColumns& list = lists[size_t(which)];
        if (!list.names || !list.urls || list.urls->isEmpty())
            continue;
        const QStringList& lowered = LoweredOf(which, *list.urls);
        for (qsizetype i = lowered.size() - 1; i >= 0; --i) {
            if (!lowered.at(i).contains(t))
                continue;
            const QString title = list.names->value(i);
            if (rows.front().title.isEmpty()) {
                rows.front() = { title, list.urls->at(i) };
            } else {
                add(title, list.urls->at(i));
                if (int(rows.size()) >= kMaxRows)
                    return rows;
            }
        }
    }
    if (rows.front().title.isEmpty())
        return {};
    return rows;
}

} // namespace panels
