/*
 * Checks the about box's rules on plain values, with no window and no network: how versions
 * compare, what a version page yields, where the panel comes to rest and how the about text is put
 * together. The first three run through tables of cases, and a failing case prints its input, so
 * one bad row does not hide the others.
 */
#include "pages/about/AboutText.h"
#include "pages/about/UpdateCheck.h"

#include <gtest/gtest.h>

using namespace pages;

TEST(UpdateRules, VersionsCompareNumericallyPartByPart)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"4.0.1.3", "4.0.1.3", 0},
        {"4.0.1.4", "4.0.1.3", 1},
        {"4.0.1.2", "4.0.1.3", -1},
        {"4.0.1.10", "4.0.1.9", 1}, // not a text comparison
        {"4.1", "4.0.1.3", 1},
        {"4.0.1", "4.0.1.0", 0},
        {"5", "4.9.9.9", 1},
        {"04.0.1.3", "4.0.1.3", 0},
    };
    for (const Case& c : cases) {
        const int r = CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduced to -1, 0 or 1, because CompareVersions promises only the sign of its result.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UpdateRules, VersionPageMarkersAndMalformedPages)
{
    // On an invalid page the version and the address are expected to be empty too, so nothing
    // half-read reaches a caller.
    struct Case {
        const char* html;
        bool valid;
        const char* version;
        const char* url;
    } cases[] = {
        {"<p>[Ver]4.0.1.4[End] [Url]http://127.0.0.1/new[End]</p>", true, "4.0.1.4", "http://127.0.0.1/new"},
        {"[Url]https://h.test/v[End][Ver] 4.0.2 [End]", true, "4.0.2", "https://h.test/v"}, // any order
        {"[Ver]4.0.1.3[End]", true, "4.0.1.3", ""},                                       // no address
        {"[ver]4.0.1.4[end]", false, "", ""},                                             // case counts
        {"<html>portal login</html>", false, "", ""},
        {"", false, "", ""},
        {"[Ver]4.0.1.4", false, "", ""},                     // no end marker
        {"[Ver]4.0.<b>1</b>[End]", false, "", ""},           // not a dotted version
        {"[Ver][End]", false, "", ""},
        {"[Ver]4.1[End][Url]javascript:alert(1)[End]", true, "4.1", ""}, // only web addresses
        {"[Ver]4.1[End][Url]file:///etc/passwd[End]", true, "4.1", ""},
    };
    for (const Case& c : cases) {
        const VersionPage page = ParseVersionPage(QString::fromUtf8(c.html));
        EXPECT_EQ(page.valid, c.valid) << c.html;
        EXPECT_EQ(page.version, QString::fromUtf8(c.version)) << c.html;
        EXPECT_EQ(page.url, QString::fromUtf8(c.url)) << c.html;
    }
}

TEST(AboutRules, PanelComesToRestByTheReleaseRules)
{
    // The window is 400 high and the panel 950, so their bottoms meet at a top of 400 - 950 =
    // -550. At -600 the panel would end at 350, leaving 50 pixels bare.
    const double sh = 400, h = 950;
    struct Case {
        double top;
        std::optional<double> rest;
    } cases[] = {
        {-10, 0.0},       // a little up: back to the top
        {-250, -400.0},   // past half: one window further
        {30, 0.0},        // pulled down
        {-600, -550.0},   // the bottom of the panel above the window's bottom
        {-500, std::nullopt}, // between the rules: stays where dropped
        {0, std::nullopt},
    };
    // Compared as optionals: no resting place is different from a rest at 0.0, so a panel already
    // at 0 must give the former.
    for (const Case& c : cases)
        EXPECT_EQ(PanelRestingTop(c.top, sh, h), c.rest) << c.top;
}

TEST(AboutRules, ComposedTextKeepsItsOrderAndLineBreaks)
{
    const QString text = ComposeAboutText("BASE", "4.0.1.3", "/opt/v/");
    EXPECT_TRUE(text.startsWith("BASE\r\n\r\n\r\n星澜浏览器第四代\r\n\r\n正式版本\r\n\r\n版本信息：\r\n\r\n"
                                "内部版本:4.0.1.3\r\n更新体系:Running\r\n"
                                "运行状态:遇到了0个错误，0个错误已返回\r\n运行目录:/opt/v/\r\n"
                                "浏览器内核信息：\r\n\r\n内核版本:Zephcore3.76(Trident with depth development)\r\n\r\n"
                                "其他信息：\r\n\r\n"));
    // The closing line ends the text with no line break after it, unlike the sections before it.
    EXPECT_TRUE(text.endsWith(AboutClosingLine()));
    EXPECT_FALSE(text.endsWith("\r\n"));
}
