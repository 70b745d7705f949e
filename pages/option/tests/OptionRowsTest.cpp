/*
 * Checks the settings table and its value rules without a window: the table's shape, the mapping
 * between night strengths and names, and the search templates. The table test walks the rows once
 * and ties kind, choices, design value and setting pointer together, so an inconsistent new row
 * fails with its caption. The template test replaces the hosts through environment variables,
 * which makes the expected strings independent of the real addresses.
 */
#include "pages/option/OptionRows.h"

#include <gtest/gtest.h>

using namespace pages;

TEST(OptionRows, TabsHoldTheirRowsAndChoicesHoldTheirDesignValues)
{
    int count = 0;
    const OptionRow* rows = OptionRows(&count);
    // 8 + 8 + 7 + 8 rows over the four tabs, counting the hidden one.
    ASSERT_EQ(count, 31);
    int perTab[4] = {};
    for (int i = 0; i < count; ++i) {
        const OptionRow& row = rows[i];
        // The counter of the row's tab must equal the row's index, so indexes run from 0 without
        // gaps or repeats and in table order.
        EXPECT_EQ(row.index, perTab[row.tab]++) << row.caption;
        if (row.kind == OptionRow::Choice) {
            // A design value missing from the choices would leave the row with a default the user
            // could not pick again.
            EXPECT_TRUE(row.choices().contains(QString::fromUtf8(row.designValue))) << row.caption;
        } else {
            EXPECT_TRUE(row.choices().isEmpty()) << row.caption;
        }
        if (row.kind == OptionRow::Switch) {
            EXPECT_TRUE(QString::fromUtf8(row.designValue) == "开" || QString::fromUtf8(row.designValue) == "关");
        }
        // Command rows edit no setting; every value row but the night level edits one.
        const bool night = row.tab == 1 && row.index == OptionRowIds::kNightLevel;
        EXPECT_EQ(row.setting != nullptr, row.kind != OptionRow::Command && !night) << row.caption;
    }
    EXPECT_EQ(perTab[0], 8);
    EXPECT_EQ(perTab[1], 8);
    EXPECT_EQ(perTab[2], 7);
    EXPECT_EQ(perTab[3], 8);
    EXPECT_TRUE(FindOptionRow(3, 3)->hidden());
    EXPECT_EQ(FindOptionRow(1, 6)->choices(),
        QStringList({"滚轮中键关闭", "双击关闭", "滚轮中键和双击关闭", "无"}));
    EXPECT_EQ(FindOptionRow(3, 1)->choices(), QStringList({"自动阻止", "不反应", "仅提醒"}));
}

TEST(OptionRows, NightLevelNamesAndValues)
{
    // The pairs sit on both sides of each limit: 99 and 98, 34 and 33. Beyond them come values
    // outside the usual range and texts that are no number, which count as the darkest level.
    const struct {
        const char* strength;
        const char* name;
    } load[] = {{"100", "极暗"}, {"99", "极暗"}, {"255", "极暗"}, {"98", "中等"}, {"66", "中等"}, {"34", "中等"},
        {"33", "较亮"}, {"0", "较亮"}, {"-5", "较亮"}, {"abc", "极暗"}, {"", "极暗"}};
    for (const auto& c : load)
        EXPECT_EQ(NightLevelName(QString::fromUtf8(c.strength)), QString::fromUtf8(c.name)) << c.strength;
    // Each stored strength falls into the band of its own name (100, 66, 33), so saving and
    // loading a level gives the same name back.
    EXPECT_EQ(NightLevelValue("极暗"), "100");
    EXPECT_EQ(NightLevelValue("中等"), "66");
    EXPECT_EQ(NightLevelValue("较亮"), "33");
    EXPECT_EQ(NightLevelValue("很暗"), "");
}

TEST(OptionRows, EngineTemplatesUseTheAddressTableHosts)
{
    // A variable named VELTRANA_ADDRESS_ plus the entry's name overrides the host in the address
    // table.
    qputenv("VELTRANA_ADDRESS_SEARCHGOOGLE", "g.test");
    qputenv("VELTRANA_ADDRESS_SEARCHYAHOO", "y.test");
    qputenv("VELTRANA_ADDRESS_SEARCHBING", "b.test");
    qputenv("VELTRANA_ADDRESS_SEARCH360", "s.test");
    qputenv("VELTRANA_ADDRESS_SEARCH", "d.test");
    const struct {
        const char* engine;
        const char* search;
    } cases[] = {
        {"谷歌搜索", "g.test/search?&ie=GB2312&q=[URL]"},
        {"雅虎搜索", "http://y.test/s?q=[URL]"},
        {"必应搜索", "b.test/search?setmkt=zh-CN&q=[URL]"},
        {"360搜索", "s.test/s?ie=GB2312&src=Veltrana&q=[URL]"},
        {"百度搜索", "d.test/baidu?ie=GB2312&wd=[URL]"},
        {"搜狗搜索", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTemplateFor(QString::fromUtf8(c.engine)), QString::fromUtf8(c.search)) << c.engine;
    // EXPECT failures do not end the test, so the overrides are removed even after a mismatch and
    // cannot leak into later tests.
    for (const char* name : {"SEARCHGOOGLE", "SEARCHYAHOO", "SEARCHBING", "SEARCH360", "SEARCH"})
        qunsetenv((QByteArray("VELTRANA_ADDRESS_") + name).constData());
}
