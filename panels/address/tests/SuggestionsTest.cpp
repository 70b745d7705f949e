/*
 * Feeds history lists to UrlSuggestions and checks which rows come back and in what order. Columns
 * holds the test data and lends it to the builder as HistoryColumns, three at a time: today,
 * yesterday, earlier. The first test uses a new builder for each case, while the other two keep
 * one builder and change the lists between calls, so that anything it remembers from an earlier
 * search would show up as a wrong row.
 */
#include "panels/address/UrlSuggestions.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <ostream>

namespace panels {

// googletest finds this printer by argument-dependent lookup, so it stands in panels itself;
// inside the unnamed namespace below it would not be found.
void PrintTo(const UrlSuggestion& s, std::ostream* out)
{
    *out << "{" << s.title.toStdString() << ", " << s.address.toStdString() << "}";
}

namespace {

// Two parallel lists in which one index means one entry, oldest first. A test that adds or removes
// an entry has to change both.
struct Columns
{
    QStringList names;
    QStringList urls;
    Columns(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        for (const auto& e : entries) {
            names << QString::fromUtf8(e.first);
            urls << QString::fromUtf8(e.second);
        }
    }
    // Lends pointers to the members, not copies, so the Columns must outlive the view, and later
    // edits are visible through it.
    HistoryColumns View() const { return { &names, &urls }; }
};

struct Case
{
    const char* name;
    const char* text;
    Columns today;
    Columns yesterday;
    Columns before;
    std::vector<UrlSuggestion> rows;
};

UrlSuggestion S(const char* title, const char* address)
{
    return { QString::fromUtf8(title), QString::fromUtf8(address) };
}

TEST(UrlSuggestions, RowsFollowTheMatchingAndOrderRules)
{
    // Each list is walked from its end. In the "dup" case m6 takes the title, m5 follows, m4 is
    // dropped for the same title, and m3, m2 and m1 fill the five rows. Untitled entries obey the
    // same rule, so after "first" only m2 gets in and m1 does not. In the "ab\ncd" case the
    // addresses read newest first would be "xab\ncdx" if joined by line breaks, which contains the
    // text although neither address does.
    const Case cases[] = {
        { "empty text matches nothing", "", { { "A", "a.cn" } }, {}, {}, {} },
        { "capitals match lower-case addresses", "EXAM", { { "页", "http://www.example.cn/" } }, {}, {},
            { S("页", "http://www.example.cn/") } },
        { "lower case matches capitals in the address", "abc", { { "T", "http://ABC.cn" } }, {}, {},
            { S("T", "http://ABC.cn") } },
        { "titles are not searched", "news", { { "news", "http://a.cn" } }, {}, {}, {} },
        { "today, yesterday, earlier; newest first in each", "x",
            { { "t-old", "x1" }, { "t-new", "x2" } }, { { "y", "x3" } }, { { "b-old", "x4" }, { "b-new", "x5" } },
            { S("t-new", "x2"), S("t-old", "x1"), S("y", "x3"), S("b-new", "x5"), S("b-old", "x4") } },
        { "seven matches give five rows", "m",
            { { "1", "m1" }, { "2", "m2" }, { "3", "m3" }, { "4", "m4" }, { "5", "m5" }, { "6", "m6" },
                { "7", "m7" } },
            {}, {}, { S("7", "m7"), S("6", "m6"), S("5", "m5"), S("4", "m4"), S("3", "m3") } },
        { "a shared title keeps the newest and the walk goes on", "m",
            { { "1", "m1" }, { "2", "m2" }, { "3", "m3" }, { "dup", "m4" }, { "5", "m5" }, { "dup", "m6" } },
            {}, {}, { S("dup", "m6"), S("5", "m5"), S("3", "m3"), S("2", "m2"), S("1", "m1") } },
        { "titles are compared with their case", "m", { { "Page", "m1" }, { "page", "m2" } }, {}, {},
            { S("page", "m2"), S("Page", "m1") } },
        { "an untitled match cannot hold the first row", "m", { { "ok", "m1" }, { "", "m2" } }, {}, {},
            { S("ok", "m1") } },
        { "only untitled matches: no list", "m", { { "", "m1" } }, { { "", "m2" } }, {}, {} },
        { "one untitled row may follow a titled first row", "m",
            { { "", "m1" }, { "", "m2" }, { "first", "m3" } }, {}, {}, { S("first", "m3"), S("", "m2") } },
        { "empty lists are skipped", "m", {}, {}, { { "b", "m9" } }, { S("b", "m9") } },
        { "a match never joins two addresses", "ab\ncd", { { "1", "cdx" }, { "2", "xab" } }, {}, {}, {} },
        { "one match per address, then the next one", "a", { { "1", "aaa" }, { "2", "bab" }, { "3", "aa" } },
            {}, {}, { S("3", "aa"), S("2", "bab"), S("1", "aaa") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UrlSuggestions s;
        EXPECT_EQ(s.Build(QString::fromUtf8(c.text), { c.today.View(), c.yesterday.View(), c.before.View() }),
            c.rows);
    }
}

// The builder keeps lowered copies of the addresses: a list changed in any way between two
// keys must be searched as it is now.
TEST(UrlSuggestions, ChangedListsAreSearchedAsTheyAreNow)
{
    Columns today { { "a", "http://one.cn" } };
    const Columns none {};
    UrlSuggestions s;
    // Captures by reference, so each call searches the lists as they stand at that moment, with
    // the same builder.
    const auto build = [&](const char* text) {
        return s.Build(QString::fromUtf8(text), { today.View(), none.View(), none.View() });
    };
    EXPECT_EQ(build("one"), std::vector<UrlSuggestion> { S("a", "http://one.cn") });
    today.names << QStringLiteral("b");
    today.urls << QStringLiteral("http://TWO.cn");
    EXPECT_EQ(build("two"), std::vector<UrlSuggestion> { S("b", "http://TWO.cn") });
    // Replaced in place: the number of entries stays at two, so a check of the length alone would
    // miss this change.
    today.urls[0] = QStringLiteral("http://three.cn");
    EXPECT_TRUE(build("one").empty());
    EXPECT_EQ(build("three"), std::vector<UrlSuggestion> { S("a", "http://three.cn") });
    // A whole new list of the same length; names is untouched, so "b" now belongs to five.cn.
    today.urls = QStringList { QStringLiteral("http://four.cn"), QStringLiteral("http://five.cn") };
    EXPECT_EQ(build("five"), std::vector<UrlSuggestion> { S("b", "http://five.cn") });
}

// Long lists are searched in blocks: the order runs across them, and a change anywhere is seen.
TEST(UrlSuggestions, LongListsKeepTheirOrderAcrossBlocks)
{
    // The five extra entries leave a last block that is only partly filled.
    const qsizetype n = 3 * UrlSuggestions::kBlock + 5;
    QStringList names;
    QStringList urls;
    for (qsizetype i = 0; i < n; ++i) {
        names << QStringLiteral("t%1").arg(i);
        urls << QStringLiteral("http://u%1.cn/").arg(i);
    }
    // The marks sit near the start, on both sides of the first block border, and inside the third
    // block. The literals expected below hold for a block of 2048: 2 * 2048 + 7 gives t4103.
    const qsizetype marked[] = { 1, UrlSuggestions::kBlock - 1, UrlSuggestions::kBlock, 2 * UrlSuggestions::kBlock + 7 };
    for (qsizetype i : marked)
        urls[i] = QStringLiteral("http://u%1.cn/MATCH").arg(i);
    const QStringList none;
    UrlSuggestions s;
    const auto titles = [&] {
        QStringList out;
        for (const UrlSuggestion& row : s.Build(QStringLiteral("match"), { HistoryColumns { &names, &urls },
                 HistoryColumns { &none, &none }, HistoryColumns { &none, &none } }))
            out << row.title;
        return out;
    };
    EXPECT_EQ(titles(), (QStringList { "t4103", "t2048", "t2047", "t1" }));
    urls[5] = QStringLiteral("http://x.cn/match"); // first block
    urls.append(QStringLiteral("http://new.cn/match")); // a new page at the end
    names.append(QStringLiteral("new"));
    // Six addresses match now, and with five rows the oldest, t1, falls off.
    EXPECT_EQ(titles(), (QStringList { "new", "t4103", "t2048", "t2047", "t5" }));
    // n is still the old length, which makes it the index of the entry just appended.
    urls.removeAt(n); // and gone again
    names.removeAt(n);
    EXPECT_EQ(titles(), (QStringList { "t4103", "t2048", "t2047", "t5", "t1" }));
}

} // namespace
} // namespace panels
