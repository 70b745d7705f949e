/*
 * Checks the site table and the two functions built on it: SearchTemplateFor, which picks a search
 * template for an address, and SiteSearchAddress, which puts an encoded keyword into it. Expected
 * values are mostly taken from the table's own rows, so the tests pin down the matching and
 * encoding rules rather than particular hosts.
 */
#include "controls/quicklink/QuickLinkSites.h"

#include <gtest/gtest.h>

using namespace controls;

TEST(QuickLinkSitesTest, EighteenRowsWithTheirSearchPaths)
{
    const auto rows = QuickLinkSiteTable();
    // A fatal check, because the rows are read by fixed index further down.
    ASSERT_EQ(rows.size(), 18);
    for (const SiteRow& row : rows) {
        EXPECT_FALSE(row.match.isEmpty());
        EXPECT_TRUE(row.searchTemplate.contains("[URL]")) << row.searchTemplate.toStdString();
        EXPECT_FALSE(row.searchTemplate.contains("://")); // no scheme
    }
    EXPECT_TRUE(rows[1].match.endsWith('.')); // one engine's country hosts share a prefix
    EXPECT_TRUE(rows[0].searchTemplate.endsWith("/baidu?ie=GB2312&wd=[URL]"));
    EXPECT_TRUE(rows[14].searchTemplate.endsWith("/f?ie=utf-8&kw=[URL]"));
}

TEST(QuickLinkSitesTest, MatchingAnywhereEarlierRowsWin)
{
    const auto rows = QuickLinkSiteTable();
    // A match inside a query string counts, letter case ignored.
    EXPECT_EQ(SearchTemplateFor("http://x.test/?go=" + rows[7].match.toUpper()), rows[7].searchTemplate);
    // An address holding two rows' match texts gets the earlier row.
    EXPECT_EQ(
        SearchTemplateFor("http://" + rows[11].match + "/?ref=" + rows[3].match), rows[3].searchTemplate);
    EXPECT_FALSE(SearchTemplateFor("http://nothing-known.test/").has_value());
    EXPECT_FALSE(SearchTemplateFor("").has_value());
}

TEST(QuickLinkSitesTest, HostsComeFromTheOverridableTable)
{
    // The variables are set while the test runs and the next lookup already follows them, so the
    // table has to be read anew on each call.
    qputenv("VELTRANA_ADDRESS_SITEMATCH05", "video.local");
    qputenv("VELTRANA_ADDRESS_SITEHOST05", "127.0.0.1:8080");
    EXPECT_EQ(SearchTemplateFor("http://video.local/watch/1"), "127.0.0.1:8080/search.aspx#query=[URL]");
    // Later tests in the same process need the built-in values back.
    qunsetenv("VELTRANA_ADDRESS_SITEMATCH05");
    qunsetenv("VELTRANA_ADDRESS_SITEHOST05");
}

TEST(QuickLinkSitesTest, SearchAddressEncodingFollowsTheTemplate)
{
    const auto rows = QuickLinkSiteTable();
    // Takes the template by value, so replace changes a copy and the row stays intact.
    auto with = [](QString templ, const char* encoded) { return templ.replace("[URL]", encoded); };
    // The cases cover a keyword placed twice, the GB2312 mark in mixed letter case, and a
    // placeholder that counts only in capitals: [url] stays as it is.
    struct Case
    {
        QString templ;
        QString keyword;
        QString expected;
    } cases[] = {
        // 中文 in GB2312 is D6 D0 CE C4; in UTF-8 E4 B8 AD E6 96 87.
        { rows[0].searchTemplate, "中文", with(rows[0].searchTemplate, "%D6%D0%CE%C4") },
        { rows[1].searchTemplate, "中文", with(rows[1].searchTemplate, "%D6%D0%CE%C4") },
        { rows[7].searchTemplate, "中文", with(rows[7].searchTemplate, "%E4%B8%AD%E6%96%87") },
        { "h/s?ie=GB2312&a=[URL]&b=[URL]", "中", "h/s?ie=GB2312&a=%D6%D0&b=%D6%D0" },
        { "h/s?IE=gB2312&q=[URL]", "中", "h/s?IE=gB2312&q=%D6%D0" },
        { "h/[url]/[URL]", "a", "h/[url]/a" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SiteSearchAddress(c.templ, c.keyword), c.expected) << c.templ.toStdString();
}
