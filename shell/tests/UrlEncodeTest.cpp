#include "shell/UrlEncode.h"

#include <gtest/gtest.h>

using namespace shell;

TEST(UrlEncode, Utf8Table)
{
    struct Row {
        const char* name;
        QString text;
        const char* expected;
    } rows[] = {
        {"empty", QString(), ""},
        {"cjk", QStringLiteral("中"), "%E4%B8%AD"},
        {"two bytes", QString(QChar(0x00E9)), "%C3%A9"},
        {"three bytes low", QString(QChar(0x0800)), "%E0%A0%80"},
        {"three bytes", QString(QChar(0x0FFF)), "%E0%BF%BF"},
        {"surrogate pair", QString::fromUtf8("\xF0\x9F\x98\x80"), "%F0%9F%98%80"},
        {"unreserved", QStringLiteral("aZ09-._~"), "aZ09-._~"},
        {"ampersand", QStringLiteral("a&b"), "a%26b"},
        {"plus", QStringLiteral("c++"), "c%2B%2B"},
        {"blank hash percent", QStringLiteral(" #%"), "%20%23%25"},
        {"query chars", QStringLiteral("?=/"), "%3F%3D%2F"},
        {"control", QStringLiteral("\t"), "%09"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UrlEncodeUtf8(row.text), QString::fromLatin1(row.expected)) << row.name;
}

TEST(UrlEncode, AnsiTable)
{
    struct Row {
        const char* name;
        QString text;
        const char* expected;
    } rows[] = {
        {"empty", QString(), ""},
        {"cjk", QStringLiteral("中"), "%D6%D0"},
        {"search words", QStringLiteral("百度搜索"), "%B0%D9%B6%C8%CB%D1%CB%F7"},
        {"kept", QStringLiteral("-,.0123456789/"), "-,.0123456789/"},
        {"letters", QStringLiteral("AbZ"), "AbZ"},
        {"blank", QStringLiteral(" "), "%20"},
        {"underscore", QStringLiteral("_"), "%5F"},
        {"tab", QStringLiteral("\t"), "%09"},
        {"plus ampersand", QStringLiteral("+&"), "%2B%26"},
        {"not in gbk", QString::fromUtf8("\xEA\xB0\x80"), "%3F"},
        {"emoji is one character", QString::fromUtf8("\xF0\x9F\x98\x80"), "%3F"},
        {"mixed", QStringLiteral("a中1"), "a%D6%D01"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UrlEncodeAnsi(row.text), QString::fromLatin1(row.expected)) << row.name;
}

TEST(UrlEncode, TemplateRule)
{
    EXPECT_EQ(FillSearchTemplate(QStringLiteral("h/s?ie=GB2312&wd=[URL]"), QStringLiteral("中 a")),
              QStringLiteral("h/s?ie=GB2312&wd=%D6%D0%20a"));
    EXPECT_EQ(FillSearchTemplate(QStringLiteral("h/s?cs=gB2312&q=[URL]"), QStringLiteral("中")),
              QStringLiteral("h/s?cs=gB2312&q=%D6%D0"));
    EXPECT_EQ(FillSearchTemplate(QStringLiteral("h/s?q=[URL]&again=[URL]"), QStringLiteral("中 a")),
              QStringLiteral("h/s?q=%E4%B8%AD%20a&again=%E4%B8%AD%20a"));
    EXPECT_EQ(FillSearchTemplate(QStringLiteral("h/s?q="), QStringLiteral("x")), QStringLiteral("h/s?q="));
    EXPECT_EQ(FillSearchTemplate(QStringLiteral("h/s?q=[url]"), QStringLiteral("x")), QStringLiteral("h/s?q=[url]"));
}
