/*
 * Checks the text layer from GBK bytes up to the values looked up in settings text. Text goes out
 * through ToAnsi and WriteAnsiFile and comes back through ReadAnsiFile and FromAnsi, and the
 * expected bytes are spelled out so that a mistake made alike in both directions cannot pass. The
 * lookup tests work on strings alone, with no file. The program folder is one setting for the
 * whole process, so it outlasts the test that sets it.
 */
#include "platform/AnsiCodec.h"
#include "platform/AppPath.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // A file that does not open reads as empty bytes.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(AnsiCodec, EncodesGbkBytes)
{
    EXPECT_EQ(ToAnsi(QStringLiteral("开")), QByteArray("\xBF\xAA"));
    EXPECT_EQ(ToAnsi(QStringLiteral("关")), QByteArray("\xB9\xD8"));
    EXPECT_EQ(ToAnsi(QStringLiteral("百度搜索")), QByteArray("\xB0\xD9\xB6\xC8\xCB\xD1\xCB\xF7"));
    EXPECT_EQ(ToAnsi(QStringLiteral("a=b\r\n")), QByteArray("a=b\r\n"));
}

// The surrogate pair gives one question mark, not two: six UTF-16 units become five bytes.
TEST(AnsiCodec, UnrepresentableCharactersBecomeQuestionMarks)
{
    // A Korean syllable and an emoji (a surrogate pair) are not in GBK.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("x\xEA\xB0\x80y\xF0\x9F\x98\x80z")), QByteArray("x?y?z"));
}

TEST(AnsiCodec, RoundTripsAndSurvivesInvalidInput)
{
    const QString text = QStringLiteral("星澜浏览器 <Theme>=默认蓝雅\r\n");
    EXPECT_EQ(FromAnsi(ToAnsi(text)), text);
    // A lone lead byte at the end and a bad pair in the middle read as '?', never crash.
    EXPECT_EQ(FromAnsi(QByteArray("ab\xBF")), QStringLiteral("ab?"));
    // The literal is split because a "c" right after \xFF would be read as another hex digit.
    EXPECT_EQ(FromAnsi(QByteArray("\xFF\xFF" "c")), QStringLiteral("??c"));
    QByteArray noise;
    // The factor is odd, so each run of 256 bytes holds every value once, beginning 00, EF, DE.
    for (int i = 0; i < 70000; ++i)
        noise.append(static_cast<char>((i * 7919) & 0xFF));
    EXPECT_FALSE(FromAnsi(noise).isEmpty());
}

TEST(TextFile, WritesGbkAtomicallyAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    ASSERT_TRUE(WriteAnsiFile(path, QStringLiteral("<SearchName>=百度搜索\r\n")));
    EXPECT_EQ(ReadBytes(path), QByteArray("<SearchName>=\xB0\xD9\xB6\xC8\xCB\xD1\xCB\xF7\r\n"));
    bool exists = false;
    EXPECT_EQ(ReadAnsiFile(path, &exists), QStringLiteral("<SearchName>=百度搜索\r\n"));
    EXPECT_TRUE(exists);
    // A null and an empty QString compare equal, so only the flag, which must go back from true to
    // false here, tells a missing file from an empty one.
    EXPECT_EQ(ReadAnsiFile(dir.filePath(QStringLiteral("none")), &exists), QString());
    EXPECT_FALSE(exists);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.dat")});
}

TEST(TextFile, FailedWriteKeepsOldFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(WriteAnsiFile(dir.filePath(QStringLiteral("missing/a.dat")), QStringLiteral("x")));
    const QString path = dir.filePath(QStringLiteral("keep.dat"));
    ASSERT_TRUE(WriteAnsiFile(path, QStringLiteral("old")));
    // Without write permission the folder takes no new or renamed entry, though keep.dat itself
    // stays writable; the execute bit is kept so that it can still be opened.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (!WriteAnsiFile(path, QStringLiteral("new"))) { // root may still write
        EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    }
    // The temporary folder can delete its contents only once it is writable again.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A value runs from the end of the key to the next CR LF or the end of the text.
TEST(KeyLookup, FollowsTheFirstOccurrenceRule)
{
    struct Row {
        const char* name;
        QString text;
        QString key;
        std::optional<QString> expected;
    } rows[] = {
        {"plain", "a=1\r\nb=2\r\n", "b=", QString("2")},
        {"first occurrence wins", "b=1\r\nb=2\r\n", "b=", QString("1")},
        {"no final line end", "a=1\r\nb=xyz", "b=", QString("xyz")},
        {"blanks kept", "a= 1 \r\n", "a=", QString(" 1 ")},
        {"missing key", "a=1\r\n", "c=", std::nullopt},
        {"equals sign is part of key", "k2=5\r\nk=7\r\n", "k=", QString("7")},
        {"lone LF stays", "a=1\n2\r\n", "a=", QString("1\n2")},
        {"empty value", "a=\r\nb=2", "a=", QString("")},
    };
    for (const Row& row : rows) {
        // FindKeyValue keeps an empty value apart from a missing key; KeyValue gives an empty
        // string for both.
        EXPECT_EQ(FindKeyValue(row.text, row.key), row.expected) << row.name;
        EXPECT_EQ(KeyValue(row.text, row.key), row.expected.value_or(QString())) << row.name;
    }
}

TEST(KeyLookup, TaggedValues)
{
    const QString text = QStringLiteral("<x>12</x>\r\n<s>T</s>\r\n<w>3\r\n4</w>");
    EXPECT_EQ(TaggedValue(text, "<x>", "</x>"), QString("12"));
    // The line break inside the tags is dropped, so 3 and 4 join.
    EXPECT_EQ(TaggedValue(text, "<w>", "</w>"), QString("34"));
    EXPECT_EQ(TaggedValue(text, "<y>", "</y>"), std::nullopt);
    EXPECT_EQ(TaggedValue(QStringLiteral("<h>5"), "<h>", "</h>"), std::nullopt);
}

TEST(AppPath, MapsBackslashPathsIntoTheProgramFolder)
{
    SetAppPath(QStringLiteral("/opt/veltrana"));
    EXPECT_EQ(AppPath(), QStringLiteral("/opt/veltrana/"));
    EXPECT_EQ(AppFile(QStringLiteral("User\\Vt4Setting.dat")), QStringLiteral("/opt/veltrana/User/Vt4Setting.dat"));
    SetAppPath(QString());
    EXPECT_TRUE(AppPath().endsWith(QLatin1Char('/')));
}

#include "platform/Trace.h"

TEST(Trace, KeepsLinesNewestLast)
{
    platform::Trace trace;
    trace.AddDebugLine(QStringLiteral("a"));
    trace.AddDebugLine(QStringLiteral("ToManager>>>b"));
    EXPECT_EQ(trace.Text(), QStringLiteral("\r\na\r\nToManager>>>b"));
    // With the two lines above, 6002 are added, so at least 1002 must go, and from the old end.
    for (int i = 0; i < 6000; ++i)
        trace.AddDebugLine(QString::number(i));
    EXPECT_EQ(trace.Lines().last(), QStringLiteral("5999"));
    EXPECT_LE(trace.Lines().size(), 5000); // a long session's trace stays bounded
}
