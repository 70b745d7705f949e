#include "shell/data/RecordFormat.h"

#include "platform/AnsiCodec.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace shell;

namespace {

struct AddressCase
{
    const char* name;
    const char* url;
    const char* stored;
};

class StoredAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(StoredAddressTest, DropsOnlyTheLeadingScheme)
{
    EXPECT_EQ(StoredAddress(QString::fromUtf8(GetParam().url)), QString::fromUtf8(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(Addresses, StoredAddressTest,
    ::testing::Values(AddressCase { "Http", "http://www.example.com/a", "www.example.com/a" },
        AddressCase { "HttpsKept", "https://www.example.com/", "https://www.example.com/" },
        // An address carried in a parameter keeps its scheme (only the leading one goes).
        AddressCase { "RedirectParameter", "http://r.example.com/go?to=http://b.example.com/",
            "r.example.com/go?to=http://b.example.com/" },
        AddressCase {
            "HttpsWithHttpInside", "https://a.example.com/?u=http://b", "https://a.example.com/?u=http://b" },
        AddressCase { "LocalFileKeepsRoot", "file:///home/user/page.html", "/home/user/page.html" },
        AddressCase { "ExactCaseOnly", "HTTP://www.example.com/", "HTTP://www.example.com/" },
        AddressCase { "Empty", "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

struct DayCase
{
    const char* name;
    QDate day;
    const char* file;
};

class HistoryFileNameTest : public ::testing::TestWithParam<DayCase>
{
};

TEST_P(HistoryFileNameTest, NumbersWithoutLeadingZeros)
{
    EXPECT_EQ(HistoryFileName(GetParam().day), QString::fromLatin1(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Days, HistoryFileNameTest,
    ::testing::Values(DayCase { "NinthOfDecember", QDate(2026, 12, 9), "2026129.dat" },
        DayCase { "FirstOfJanuary", QDate(2027, 1, 1), "202711.dat" },
        DayCase { "TwelfthOfJanuary", QDate(2026, 1, 12), "2026112.dat" },
        DayCase { "SecondOfNovemberSameName", QDate(2026, 11, 2), "2026112.dat" },
        DayCase { "LastOfDecember", QDate(2026, 12, 31), "20261231.dat" }),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase
{
    const char* name;
    const char* line;
    bool valid;
    const char* title;
    const char* url;
};

class ParseRecordTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ParseRecordTest, ReadsTaggedFieldsOrRefusesTheLine)
{
    QString title = QStringLiteral("untouched");
    QString url = QStringLiteral("untouched");
    const bool valid = ParseRecord(QString::fromUtf8(GetParam().line), &title, &url);
    EXPECT_EQ(valid, GetParam().valid);
    if (valid) {
        EXPECT_EQ(title, QString::fromUtf8(GetParam().title));
        EXPECT_EQ(url, QString::fromUtf8(GetParam().url));
    } else {
        EXPECT_EQ(title, QStringLiteral("untouched"));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseRecordTest,
    ::testing::Values(LineCase { "Plain", "<name>百度</name><url>www.baidu.example</url>", true, "百度",
                          "www.baidu.example" },
        LineCase { "EmptyFields", "<name></name><url></url>", true, "", "" },
        LineCase {
            "FolderTitle", "<name>[新闻]今日</name><url>n.example</url>", true, "[新闻]今日", "n.example" },
        LineCase { "TextAroundTags", "x<name>a</name>y<url>b</url>z", true, "a", "b" },
        LineCase { "FirstCloseAfterOpen", "<name>a</name></name><url>b</url></url>", true, "a", "b" },
        LineCase { "Empty", "", false, "", "" }, LineCase { "Garbage", "#~!@ not a record", false, "", "" },
        LineCase { "NoUrl", "<name>a</name>", false, "", "" },
        LineCase { "UnclosedName", "<name>a<url>b</url>", false, "", "" },
        LineCase { "UnclosedUrl", "<name>a</name><url>b", false, "", "" },
        LineCase { "CloseBeforeOpen", "</url>b<url><name>a</name>", false, "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFormat, RecordLineIsOneLineWithCrLf)
{
    EXPECT_EQ(RecordLine(QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("u\n1")),
        QStringLiteral("<name>abcd</name><url>u1</url>\r\n"));
    EXPECT_EQ(TitleLine(QStringLiteral("t\r\n")), QStringLiteral("<name>t</name>\r\n"));
}

TEST(RecordFormat, ParseRecordsSkipsBrokenLinesAndKeepsOrder)
{
    const QString text = QStringLiteral("<name>1</name><url>a</url>\r\n"
                                        "\r\n"
                                        "garbage\r\n"
                                        "<name>2</name><url>b</url>\n" // a bare LF still ends a line
                                        "<name>3</name><url>c</url>"); // the last line needs no line end
    const RecordColumns records = ParseRecords(text);
    EXPECT_EQ(
        records.titles, (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    EXPECT_EQ(records.urls, (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
}

// Reading the records from the bytes must give what decoding the whole file first gives.
void ExpectSameRecords(const QByteArray& bytes)
{
    const RecordColumns fromBytes = ParseRecordBytes(bytes);
    const RecordColumns fromText = ParseRecords(platform::FromAnsi(bytes));
    ASSERT_EQ(fromBytes.titles, fromText.titles) << bytes.toHex().constData();
    ASSERT_EQ(fromBytes.urls, fromText.urls) << bytes.toHex().constData();
}

TEST(RecordFormat, RecordsFromBytesMatchRecordsFromText)
{
    for (const QByteArray& bytes : {
             QByteArray("<name>\xb0\xd9\xb6\xc8</name><url>www.baidu.example</url>\r\n"),
             QByteArray("<name>\xb0</name><url>\x81</url>\r\n"), // lead bytes before tags
             QByteArray("<name>\x81\x40\x81\x7e</name><url>a</url>"), // ASCII-range trail bytes
             QByteArray("<name>a\xb0<b</name><url>\xff\xfe</url>\r\n"), // a lead byte before '<'
             QByteArray("<name>\xb0\r\n</name><url>x</url>\r\n"), // tags split over lines
             QByteArray("\r\n\n\r<name></name><url></url>\r\r\n"),
             QByteArray("garbage \xb0\xd9<url>u</url><name>n</name>\r\n"),
         })
        ExpectSameRecords(bytes);

    QRandomGenerator random(1124);
    const char* pieces[] = { "<name>", "</name>", "<url>", "</url>", "\r\n", "\n", "\r", "a", "\xb0\xd9",
        "\xb0", "\x81", "\xff", "\x80", "@", "<", "/", "\0" };
    for (int k = 0; k < 3000; ++k) {
        QByteArray bytes;
        const int count = random.bounded(1, 16);
        for (int i = 0; i < count; ++i) {
            const int which = random.bounded(static_cast<int>(std::size(pieces)) + 1);
            if (which == static_cast<int>(std::size(pieces)))
                bytes += static_cast<char>(random.bounded(256));
            else
                bytes += QByteArray(pieces[which], which == static_cast<int>(std::size(pieces)) - 1 ? 1 : -1);
        }
        ExpectSameRecords(bytes);
    }
}

} // namespace
