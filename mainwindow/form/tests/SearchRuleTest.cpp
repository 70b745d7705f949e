#include "mainwindow/form/SearchRule.h"

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

TEST(SearchRule, WordsAreTextsWithoutAddressMarks)
{
    const struct { const char* text; bool words; } rows[] = {
        { "天气", true },
        { "hello world", true },
        { " ", true },             // blanks are words: nothing is trimmed
        { "", false },             // the empty text opens the start page
        { "a.b", false },
        { "W.x", false },
        { "localhost/x", false },
        { "C:\\x", false },
        { "www", true },
    };
    for (const auto& r : rows)
        EXPECT_EQ(IsSearchWords(QString::fromUtf8(r.text)), r.words) << r.text;
}

TEST(SearchRule, SearchAddressEncodesByTheTemplate)
{
    EXPECT_EQ(SearchAddress(QStringLiteral("天气"), QStringLiteral("http://h/s?wd=[URL]&ie=utf-8")),
        QStringLiteral("http://h/s?wd=%E5%A4%A9%E6%B0%94&ie=utf-8"));
    // A template that names GB2312 (any case) gets GB2312 bytes.
    EXPECT_EQ(SearchAddress(QStringLiteral("天气"), QStringLiteral("http://h/s?q=[URL]&ie=GB2312")),
        QStringLiteral("http://h/s?q=%CC%EC%C6%F8&ie=GB2312"));
    // Every placeholder is replaced; one spelt otherwise is left as it is.
    EXPECT_EQ(SearchAddress(QStringLiteral("a"), QStringLiteral("[URL]/[URL]/[url]")), QStringLiteral("a/a/[url]"));
}

TEST(SearchRule, ResultTitlesNameTheirEngineInOrder)
{
    const struct { const char* title; const char* key; } rows[] = {
        { "新闻_百度搜索", "baidu" },
        { "新闻_网页搜索", "yahoo" },
        { "新闻 - 必应 Bing", "bing" },
        { "新闻_360搜索", "so" },
        { "新闻 - Google 搜索", "google" },
        { "x_百度搜索 - Google 搜索", "baidu" },  // the first engine in the order wins
        { "新闻 - 必应 bing", "" },               // exact characters only
        { "百度搜索", "" },
    };
    for (const auto& r : rows)
        EXPECT_EQ(MatchSearchTitle(QString::fromUtf8(r.title)).key, QString::fromUtf8(r.key)) << r.title;
}

} // namespace
} // namespace mainwindow
