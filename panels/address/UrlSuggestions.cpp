/*
 * Finds the history entries whose address contains the typed text and turns them into a few titled
 * rows. Build asks LoweredOf for a list's lower-cased blocks, Find locates matches inside a block,
 * and the block's start offsets turn each place back into an entry number. The blocks live in
 * m_lowered, one slot per list position, so a list should keep its position between calls; Prepare
 * fills the same slots ahead of time.
 */
#include "panels/address/UrlSuggestions.h"

#include <algorithm>
#include <limits>

namespace panels {

namespace {

// Appends `s` lower-cased: plain ASCII by hand, anything else as the library lowers it.
void AppendLowered(QString& out, const QString& s)
{
    const qsizetype n = s.size();
    const char16_t* src = reinterpret_cast<const char16_t*>(s.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (src[i] >= 128) {
            // Nothing has been appended yet at this point, so the whole string can be handed to
            // the library. The result may differ in length from the source, which is why MakeBlock
            // takes its offsets from the growing text.
            out += s.toLower();
            return;
        }
    }
    const qsizetype at = out.size();
    out.resize(at + n);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + at;
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = src[i] >= u'A' && src[i] <= u'Z' ? char16_t(src[i] + 32) : src[i];
}

bool SameData(const QString& a, const QString& b)
{
    // Compares buffers, not characters. The block's own copy keeps the old buffer alive, so a
    // matching pointer cannot be a reused address; equal text in another buffer merely causes a
    // needless rebuild.
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

void UrlSuggestions::MakeBlock(Block& block, const QStringList& urls, qsizetype first, qsizetype count)
{
    block.source = urls.mid(first, count);
    qsizetype total = 0;
    for (const QString& url : std::as_const(block.source))
        total += url.size() + 1;
    block.text.resize(0); // keeps its memory for the next time
    block.text.reserve(total);
    block.starts.clear();
    block.starts.reserve(size_t(count));
    for (const QString& url : std::as_const(block.source)) {
        block.starts.push_back(block.text.size());
        AppendLowered(block.text, url);
        block.text += QLatin1Char('\n');
    }
    block.asciiCount.fill(0);
    for (const QChar ch : std::as_const(block.text))
        if (ch.unicode() < 128)
            ++block.asciiCount[ch.unicode()];
}

const UrlSuggestions::Lowered& UrlSuggestions::LoweredOf(int which, const QStringList& urls)
{
    Lowered& cache = m_lowered[size_t(which)];
    // While the kept copy still shares its data with the caller's list nothing has been written to
    // it, so the check of each address is skipped.
    if (cache.source.isSharedWith(urls) && cache.source.size() == urls.size())
        return cache;
    const qsizetype n = urls.size();
    // Rounds up: 100,000 addresses give 49 blocks, the last holding 1,696.
    cache.blocks.resize(size_t((n + kBlock - 1) / kBlock));
    for (size_t b = 0; b < cache.blocks.size(); ++b) {
        Block& block = cache.blocks[b];
        const qsizetype first = qsizetype(b) * kBlock;
        const qsizetype count = std::min(kBlock, n - first);
        // Blocks are compared by position, so removing an entry near the front shifts the later
        // ones and makes their blocks again too.
        bool same = block.source.size() == count;
        for (qsizetype j = 0; same && j < count; ++j)
            same = SameData(block.source.at(j), urls.at(first + j));
        if (!same)
            MakeBlock(block, urls, first, count);
    }
    cache.source = urls;
    return cache;
}

qsizetype UrlSuggestions::Find(const Block& block, QStringView t, qsizetype from)
{
    // Anchor on the character of t that occurs least often (any non-ASCII one counts as rare).
    qsizetype anchor = 0;
    // The text must not be empty, since t[anchor] is read below; Build returns before this for an
    // empty text.
    quint32 fewest = std::numeric_limits<quint32>::max();
    for (qsizetype k = 0; k < t.size(); ++k) {
        const char16_t c = t[k].unicode();
        const quint32 n = c < 128 ? block.asciiCount[c] : 0;
        if (n < fewest) {
            fewest = n;
            anchor = k;
        }
    }
    const QStringView text(block.text);
    const QChar a = t[anchor];
    for (qsizetype pos = from + anchor;; ++pos) {
        pos = text.indexOf(a, pos);
        if (pos < 0)
            return -1;
        // The hit is the anchor's place, not the start of the match: with anchor 2, a hit at 40
        // means a candidate starting at 38. Starting the search at from + anchor keeps the
        // candidate from falling before from.
        const qsizetype start = pos - anchor;
        if (start + t.size() <= text.size() && text.sliced(start, t.size()) == t)
            return start;
    }
}

void UrlSuggestions::Prepare(const std::array<HistoryColumns, 3>& lists)
{
    for (int which = 0; which < 3; ++which)
        if (lists[size_t(which)].urls)
            LoweredOf(which, *lists[size_t(which)].urls);
}

std::vector<UrlSuggestion> UrlSuggestions::Build(
    const QString& text, const std::array<HistoryColumns, 3>& lists)
{
    // Starts with one blank row, which stands for the first row until a match with a title fills
    // it.
    std::vector<UrlSuggestion> rows(1);
    const QString t = text.toLower();
    if (t.isEmpty())
        return {};
    // The text box holds one line; a text with a line break could match across two addresses
    // of a block, so it is compared address by address.
    const bool oneByOne = t.contains(QLatin1Char('\n'));

    // The first row takes any match until one with a title fills it; later matches are added
    // only under a title no row has yet.
    const auto add = [&rows](const QString& title, const QString& address) {
        for (const UrlSuggestion& row : rows)
            if (row.title == title)
                return;
        rows.push_back({ title, address });
    };

    std::vector<qsizetype> hits;
    for (int which = 0; which < 3; ++which) {
        const HistoryColumns& list = lists[size_t(which)];
        if (!list.names || !list.urls || list.urls->isEmpty())
            continue;
        // Takes entry i; false when the list is full.
        const auto take = [&](qsizetype i) {
            // value() gives an empty title when the names are fewer than the addresses, where at()
            // would be out of range.
            const QString title = list.names->value(i);
            if (rows.front().title.isEmpty()) {
                // Overwriting needs no check for a duplicate title, because no further row is
                // added while the first has no title.
                rows.front() = { title, list.urls->at(i) };
                return true;
            }
            add(title, list.urls->at(i));
            return int(rows.size()) < kMaxRows;
        };
        if (oneByOne) {
            for (qsizetype i = list.urls->size() - 1; i >= 0; --i)
                if (list.urls->at(i).toLower().contains(t) && !take(i))
                    return rows;
            continue;
        }
        const Lowered& lowered = LoweredOf(which, *list.urls);
        for (size_t b = lowered.blocks.size(); b-- > 0;) {
            const Block& block = lowered.blocks[b];
            hits.clear();
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = Find(block, t, from);
                if (at < 0)
                    break;
                // The owner is the last address starting at or before the match. With starts 0, 20
                // and 45, a match at 25 finds 45 as the next start, so the entry is 1 and the
                // search resumes at 45.
                const auto next = std::upper_bound(block.starts.begin(), block.starts.end(), at);
                hits.push_back(qsizetype(next - block.starts.begin()) - 1);
                if (next == block.starts.end())
                    break;
                from = *next; // one match per address
            }
            const qsizetype first = qsizetype(b) * kBlock;
            // Hits were gathered from oldest to newest, so they are walked backwards.
            for (auto it = hits.rbegin(); it != hits.rend(); ++it)
                if (!take(first + *it))
                    return rows;
        }
    }
    // Matches were found at most without a title, or not at all, so the blank or untitled first
    // row is not shown.
    if (rows.front().title.isEmpty())
        return {};
    return rows;
}

} // namespace panels
