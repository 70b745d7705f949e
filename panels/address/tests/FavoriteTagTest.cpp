/*
 * Runs small tables of bookmarks through the tag helpers and the bookmark lookup, and compares the
 * results with literals. A folder is stored as a bracketed prefix on the name and usually on the
 * address; the first two tests pin how it is split off, filtered out of text and built again. The
 * last one fills a PairedList and expects the position of the bookmark being edited, or -1 when
 * none matches.
 */
#include "panels/address/FavoriteEdits.h"
#include "panels/address/FavoriteTag.h"
#include "shell/data/PairedList.h"

#include <gtest/gtest.h>

namespace panels {
namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(FavoriteTag, SplitsTheFolderTagOffNameAndAddress)
{
    const struct
    {
        const char* name;
        const char* storedName;
        const char* storedUrl;
        const char* folder;
        const char* title;
        const char* address;
    } cases[] = {
        { "tagged", "[工作]星澜", "[工作]http://a.cn/", "工作", "星澜", "http://a.cn/" },
        { "root", "星澜", "http://a.cn/", "书签目录", "星澜", "http://a.cn/" },
        { "tagged name, address without bracket", "[工作]星澜", "http://a.cn/", "工作", "星澜", "http://a.cn/" },
        { "unclosed tag", "[工作星澜", "[x]http://a.cn/", "工作星澜", "[工作星澜", "http://a.cn/" },
        { "empty tag", "[]t", "[]u", "", "t", "u" },
        { "bracket later in the name", "a[b]c", "[b]u", "书签目录", "a[b]c", "[b]u" },
        { "address cut at its first bracket", "[f]t", "http://x.cn/?a=]b", "f", "t", "b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FavoriteParts parts = SplitFavoriteTag(U(c.storedName), U(c.storedUrl));
        EXPECT_EQ(parts.folder, U(c.folder));
        EXPECT_EQ(parts.title, U(c.title));
        EXPECT_EQ(parts.address, U(c.address));
    }
}

TEST(FavoriteTag, FilterTakesOutRecordTagsAndBracketsUntilNoneIsLeft)
{
    // A single pass would not do: "<u<url>rl>w" loses its inner "<url>", the rest closes up to
    // "<url>w", and only the next removal leaves "w".
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        { "星澜首页", "星澜首页" },
        { "a]b", "ab" },
        { "<name>x</name>", "x" },
        { "<url>y</url>z", "yz" },
        { "<na[me>v", "v" }, // taking out "[" makes a new "<name>"
        { "<u<url>rl>w", "w" },
        { "<NAME>", "<NAME>" },
        { "[[]]", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterFavoriteText(U(c.in)), U(c.out)) << c.in;
    // The root folder and an empty name give no tag, matching the split, which reports an untagged
    // name as lying in "书签目录".
    EXPECT_EQ(FolderTag(U("书签目录")), QString());
    EXPECT_EQ(FolderTag(QString()), QString());
    EXPECT_EQ(FolderTag(U("工作")), U("[工作]"));
}

TEST(FavoriteEdits, TheBookmarkOpenedIsTheOneFound)
{
    // The first two share a title once their tags are off, so the position returned, 0 or 1, tells
    // a match by title from a match by stored pair.
    shell::PairedList fav;
    fav.Append(U("[a]同名"), U("[a]http://1.cn"));
    fav.Append(U("[b]同名"), U("[b]http://2.cn"));
    fav.Append(U("其他"), U("http://3.cn"));
    struct Case
    {
        const char* name;
        EditedFavorite opened;
        const char* title;
        int found;
    };
    const Case cases[] = {
        // Exactly the stored pair, even when the title alone would find another one first.
        { "stored pair", { U("[b]同名"), U("[b]http://2.cn"), true }, "同名", 1 },
        // Opened on a stored bookmark that has changed since: the first of that title.
        { "stored, changed since", { U("[c]同名"), U("[c]x"), true }, "同名", 0 },
        { "stored, title unknown", { U("[c]none"), U("[c]x"), true }, "none", -1 },
        // Opened on a page that was not stored: never another bookmark of the same title.
        { "new page, title taken", { U("同名"), U("http://new.cn"), false }, "同名", -1 },
        { "new page, other title", { U("其他"), U("http://new.cn"), false }, "其他", -1 },
        { "new page, nothing given", { QString(), QString(), false }, "其他", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindEditedFavorite(fav, c.opened, U(c.title)), c.found) << c.name;
}

} // namespace
} // namespace panels
