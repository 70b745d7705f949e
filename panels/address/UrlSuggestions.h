#pragma once

// The address box's suggestions, built from the three history lists without any widget: the
// rows the box shows under its text for the text typed so far.
//
// An entry matches when its lower-cased address contains the lower-cased text (titles are not
// searched; an empty text matches nothing). Today's entries come before yesterday's before
// older ones, newest first within each list; of several pages with one title only the first
// found (the newest) is kept, and the walk stops at five rows.
//
// The lists are searched whole on every key, so each list's addresses are kept lower-cased
// beside it and made again only when that list has changed: the box holds a shared copy of the
// list it lowered, and a list that was changed since no longer shares its data with that copy.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace panels {

struct UrlSuggestion
{
    QString title;
    QString address;
    bool operator==(const UrlSuggestion& o) const { return title == o.title && address == o.address; }
};

// One history list as names and addresses side by side (item i of one belongs to item i of
// the other, the newest last).
struct HistoryColumns
{
    const QStringList* names = nullptr;
    const QStringList* urls = nullptr;
};

class UrlSuggestions
{
public:
    static constexpr int kMaxRows = 5;

    // The rows for `text` from today's, yesterday's and older history, in that order. Empty
    // when nothing matches, or when no match had a title to show in the first row.
    std::vector<UrlSuggestion> Build(const QString& text, const std::array<HistoryColumns, 3>& lists);

private:
    struct Lowered
    {
        QStringList source;
        QStringList lowered;
    };
    const QStringList& LoweredOf(int which, const QStringList& urls);

    std::array<Lowered, 3> m_lowered;
};

} // namespace panels
