#pragma once

// The address box's suggestions, built from the three history lists without any widget: the
// rows the box shows under its text for the text typed so far.
//
// An entry matches when its lower-cased address contains the lower-cased text (titles are not
// searched; an empty text matches nothing). Today's entries come before yesterday's before
// older ones, newest first within each list; of several pages with one title only the first
// found (the newest) is kept, and the walk stops at five rows.
//
// The lists are searched whole on every key. To keep that well under a frame with 100,000
// entries, each list's addresses are kept lower-cased in blocks of a few thousand, each block
// one text with a line break after every address, so a key is a few searches through blocks
// of memory rather than one search per address; each search runs to the rarest character of
// the text with the library's vector search for one character and compares the rest there.
// Blocks are searched from the newest, and matches within a block taken newest first.
//
// A block is made again only when its addresses changed: it holds shared copies of the
// addresses it lowered, and a changed address no longer shares its data with its copy. A page
// added to the history touches the last block only.

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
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
    // Lowers what changed in the lists since the last time, so that the next key finds them
    // ready (the box does it when it opens; the first time it lowers every address).
    void Prepare(const std::array<HistoryColumns, 3>& lists);

    // Addresses per block.
    static constexpr qsizetype kBlock = 2048;

private:
    struct Block
    {
        QStringList source; // the addresses as they were lowered (sharing their data)
        QString text; // the lowered addresses in list order, each followed by a line break
        std::vector<qsizetype> starts; // where each of them starts in `text`
        std::array<quint32, 128> asciiCount {}; // how often each ASCII character occurs in it
    };
    struct Lowered
    {
        QStringList source; // the whole list as it was last seen
        std::vector<Block> blocks;
    };
    const Lowered& LoweredOf(int which, const QStringList& urls);
    static void MakeBlock(Block& block, const QStringList& urls, qsizetype first, qsizetype count);
    // The first place at or after `from` where `t` occurs in the block's text, or -1.
    static qsizetype Find(const Block& block, QStringView t, qsizetype from);

    std::array<Lowered, 3> m_lowered;
};

} // namespace panels
