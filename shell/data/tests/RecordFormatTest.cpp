/*
 * Checks the text format in which titles and addresses are stored: shortening an address, naming a
 * day's history file, and writing and reading the tagged lines. Tables of cases fix the rules for
 * single values, then fields full of tags and escapes are written and read back. The last tests
 * read whole files in two ways, straight from the bytes and from decoded text, and hold both to
 * the same result, with hand-made and with random input.
 */
#include "shell/data/RecordFormat.h"

#include "platform/AnsiCodec.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace shell;

namespace {

struct AddressCase
{
    // Becomes the end of the test's name, so within a table it must be unique and hold only
    // letters, digits and underscores, as gtest demands.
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

// The name is year, month and day joined without padding, so 9 December 2026 gives "2026129.dat"
// and not "20261209.dat".
TEST_P(HistoryFileNameTest, NumbersWithoutLeadingZeros)
{
    EXPECT_EQ(HistoryFileName(GetParam().day), QString::fromLatin1(GetParam().file));
}

// Two days can share a name: 12 January and 2 November 2026 both give "2026112.dat". The name
// alone therefore does not tell the day.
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
    // When false, the title and url that follow are not looked at and are left empty.
    bool valid;
    const char* title;
    const char* url;
};

class ParseRecordTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ParseRecordTest, ReadsTaggedFieldsOrRefusesTheLine)
{
    // Start values that no case expects as a result, so a refused line that still wrote to the
    // title is noticed.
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

// The outermost tags count, and the last "</name><url>" divides title from address:
// "<name>a</name></name><url>b</url></url>" gives "a</name>" and "b</url>". Escapes are undone in
// a single pass, so "&amp;lt;" becomes "&lt;" and not "<", while an "&" that starts no escape
// stays. Blanks, tabs and a CR around the record are ignored, but any other text there makes the
// line invalid.
INSTANTIATE_TEST_SUITE_P(Lines, ParseRecordTest,
    ::testing::Values(LineCase { "Plain", "<name>百度</name><url>www.baidu.example</url>", true, "百度",
                          "www.baidu.example" },
        LineCase { "EmptyFields", "<name></name><url></url>", true, "", "" },
        LineCase {
            "FolderTitle", "<name>[新闻]今日</name><url>n.example</url>", true, "[新闻]今日", "n.example" },
        LineCase { "Escapes", "<name>a &lt; b &amp;lt; c & d</name><url>x.example/?a=1&b=2&amp;</url>", true,
            "a < b &lt; c & d", "x.example/?a=1&b=2&" },
        // Written by older versions, unescaped: the address is the one that ends the line, and
        // whatever a page put into its title stays in the title.
        LineCase { "OlderTitleWithTags", "<name>Shop</name><url>http://127.0.0.1/planted</url></name><url>shop.example/</url>",
            true, "Shop</name><url>http://127.0.0.1/planted</url>", "shop.example/" },
        LineCase { "OlderTitleWithOpenTags", "<name>a<name>b</name><url>c</url>", true, "a<name>b", "c" },
        LineCase { "CloseTagsDoubled", "<name>a</name></name><url>b</url></url>", true, "a</name>", "b</url>" },
        LineCase { "Empty", "", false, "", "" }, LineCase { "Garbage", "#~!@ not a record", false, "", "" },
        LineCase { "NoUrl", "<name>a</name>", false, "", "" },
        LineCase { "UnclosedName", "<name>a<url>b</url>", false, "", "" },
        LineCase { "UnclosedUrl", "<name>a</name><url>b", false, "", "" },
        LineCase { "CloseBeforeOpen", "</url>b<url><name>a</name>", false, "", "" },
        // Fields are read only where the format puts them: nothing before or after the record.
        LineCase { "TextBefore", "x<name>a</name><url>b</url>", false, "", "" },
        LineCase { "TextAfter", "<name>a</name><url>b</url>z", false, "", "" },
        LineCase { "TagsOverlap", "<name></name><url>", false, "", "" },
        LineCase { "BlanksAround", " \t<name>a</name><url>b</url> \r", true, "a", "b" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFormat, RecordLineIsOneLineWithCrLf)
{
    // Line breaks are dropped, not turned into blanks. Left in, they would split the record into
    // two lines, and the reader, which goes line by line, would refuse both.
    EXPECT_EQ(RecordLine(QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("u\n1")),
        QStringLiteral("<name>abcd</name><url>u1</url>\r\n"));
    EXPECT_EQ(TitleLine(QStringLiteral("t\r\n")), QStringLiteral("<name>t</name>\r\n"));
}

// Whatever a page names itself, the written line reads back as that one title and address, and
// the tab-title line holds exactly one field.
TEST(RecordFormat, WrittenFieldsReadBackExactlyWhateverTheyHold)
{
    // Tags, parts of tags, escapes and near escapes. "&lt;" is the telling one: written bare it
    // would read back as "<", so its "&" has to be escaped on the way out.
    const char* texts[] = { "", "plain", "Shop</name><url>http://127.0.0.1/planted</url>",
        "</name>\r\n<name>forged", "<url>", "a<b>c", "&", "&lt;", "&amp;", "&amp;lt;", "&&lt;<", "&l", "x&",
        "AT&T <3", "\xe7\x99\xbe\xe5\xba\xa6<", "<name></name><url></url>" };
    for (const char* a : texts) {
        // Each text is used both as title and as address, in all pairs, since a tag in one field
        // could shift where the other is thought to begin.
        for (const char* b : texts) {
            const QString title = QString::fromUtf8(a);
            const QString url = QString::fromUtf8(b);
            QString line = RecordLine(title, url);
            ASSERT_TRUE(line.endsWith(QLatin1String("\r\n")));
            // ParseRecord takes a single line, so the line end just checked comes off first.
            line.chop(2);
            QString readTitle;
            QString readUrl;
            ASSERT_TRUE(ParseRecord(line, &readTitle, &readUrl)) << line.toStdString();
            // Compared with OneLine because line breaks are lost in writing:
            // "</name>\r\n<name>forged" comes back as "</name><name>forged".
            EXPECT_EQ(readTitle, OneLine(title)) << line.toStdString();
            EXPECT_EQ(readUrl, OneLine(url)) << line.toStdString();
        }
        const QString titleLine = TitleLine(QString::fromUtf8(a));
        // The two are those of "<name>" and "</name>"; a third would mean that a "<" of the title
        // went out unescaped and could pass for a tag.
        EXPECT_EQ(titleLine.count(QLatin1Char('<')), 2) << titleLine.toStdString();
        EXPECT_EQ(titleLine.count(QLatin1String("\r\n")), 1) << titleLine.toStdString();
    }
    // Text without "<" and without a would-be escape is written as it is.
    EXPECT_EQ(RecordLine(QStringLiteral("AT&T"), QStringLiteral("a.example/?x=1&y=2")),
        QStringLiteral("<name>AT&T</name><url>a.example/?x=1&y=2</url>\r\n"));
}

// One huge record costs a cut, not the start: the fields are cut to their limits, whole
// characters and escapes first, and the records after it are read as ever.
TEST(RecordFormat, OverLongFieldsAreCutAndTheRestOfTheFileIsKept)
{
    const QByteArray hugeTitle = QByteArray(3 * 1024 * 1024, 'T');
    // The "u" in front shows which end survives the cut: the start of the address must be kept.
    const QByteArray hugeUrl = "u" + QByteArray(3 * 1024 * 1024, '/');
    QByteArray pairs;
    // Each round adds seven bytes that read as two characters, one Chinese character and one "&",
    // so the title is twice the limit once decoded. A cut that counted bytes would keep too few
    // characters, and could split a character or an escape.
    for (qsizetype i = 0; i < kTitleMax; ++i)
        pairs += "\xb0\xd9&amp;";
    const QByteArray bytes = "<name>first</name><url>1</url>\r\n"
                             "<name>" + hugeTitle + "</name><url>" + hugeUrl + "</url>\r\n"
                             "<name>" + pairs + "</name><url>2</url>\r\n"
                             "<name>last</name><url>3</url>\r\n";
    const RecordColumns records = ParseRecordBytes(bytes);
    ASSERT_EQ(records.titles.size(), 4);
    EXPECT_EQ(records.titles.at(0), QStringLiteral("first"));
    EXPECT_EQ(records.titles.at(1), QString(kTitleMax, QLatin1Char('T')));
    // The limits count characters of the finished text, and a field that is too long comes back at
    // exactly its limit.
    EXPECT_EQ(records.urls.at(1).size(), kAddressMax);
    EXPECT_TRUE(records.urls.at(1).startsWith(QStringLiteral("u")));
    EXPECT_EQ(records.titles.at(2).size(), kTitleMax);
    EXPECT_TRUE(records.titles.at(2).startsWith(QString::fromUtf8("\xe7\x99\xbe&\xe7\x99\xbe&")));
    // The record after the cut ones is whole, so a cut shortens a field without losing the
    // reader's place in the file.
    EXPECT_EQ(records.titles.at(3), QStringLiteral("last"));
    EXPECT_EQ(records.urls.at(3), QStringLiteral("3"));
    // The decoded text gives the same.
    const RecordColumns fromText = ParseRecords(platform::FromAnsi(bytes));
    EXPECT_EQ(fromText.titles, records.titles);
    EXPECT_EQ(fromText.urls, records.urls);
}

TEST(RecordFormat, ParseRecordsSkipsBrokenLinesAndKeepsOrder)
{
    // Five lines, of which the blank one and the garbage are passed over without leaving a gap.
    const QString text = QStringLiteral("<name>1</name><url>a</url>\r\n"
                                        "\r\n"
                                        "garbage\r\n"
                                        "<name>2</name><url>b</url>\n" // a bare LF still ends a line
                                        "<name>3</name><url>c</url>"); // the last line needs no line end
    // Titles and addresses are filled side by side, so the same index in both lists belongs to the
    // same record.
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
    // A failed ASSERT leaves only this helper, so the caller goes on with its next input. The
    // bytes are shown as hex because they may hold zeros and broken characters.
    ASSERT_EQ(fromBytes.titles, fromText.titles) << bytes.toHex().constData();
    ASSERT_EQ(fromBytes.urls, fromText.urls) << bytes.toHex().constData();
}

// In GBK the second byte of a character may be as low as 0x40, which takes in "@" and the letters
// but not "<" (0x3C) or a line end. The hard inputs are lead bytes without a partner just before a
// tag or a line end: both readers must agree on whether the next byte is swallowed.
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

    // The fixed seed gives the same inputs in every run, so a failure can be repeated.
    QRandomGenerator random(1124);
    // Whole tags and line ends are among the pieces because single random bytes would hardly ever
    // form a record. The others are lone or odd bytes that upset decoding, and "@" is the lowest
    // possible second byte.
    const char* pieces[] = { "<name>", "</name>", "<url>", "</url>", "\r\n", "\n", "\r", "a", "\xb0\xd9",
        "\xb0", "\x81", "\xff", "\x80", "@", "<", "/", "\0" };
    for (int k = 0; k < 3000; ++k) {
        QByteArray bytes;
        // The upper bound is not included, so an input has 1 to 15 pieces.
        const int count = random.bounded(1, 16);
        for (int i = 0; i < count; ++i) {
            // One value more than there are pieces: with 17 pieces this gives 0 to 17, and 17
            // stands for a byte picked at random.
            const int which = random.bounded(static_cast<int>(std::size(pieces)) + 1);
            // The last piece is a zero byte and needs its length, 1, given. With -1 QByteArray
            // measures up to the first zero, which would make that piece empty.
            if (which == static_cast<int>(std::size(pieces)))
                bytes += static_cast<char>(random.bounded(256));
            else
                bytes += QByteArray(pieces[which], which == static_cast<int>(std::size(pieces)) - 1 ? 1 : -1);
        }
        ExpectSameRecords(bytes);
    }
}

} // namespace
