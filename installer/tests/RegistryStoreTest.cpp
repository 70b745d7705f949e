/*
 * Checks the store that keeps registry keys and typed values in a text file, mostly by writing
 * through one RegistryStore and reading through a second one on the same file. Where the input has
 * to be damaged or in the older encoding, the file is first written with platform::WriteAnsiFile,
 * past the store. Each test has its own temporary folder, so they share no state and can run in
 * any order.
 */
#include "installer/ModReg.h"

#include "platform/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace installer;

namespace {

TEST(RegistryStoreTest, ValuesSurviveTheFileWithTheirTypes)
{
    QTemporaryDir dir;
    // The User folder does not exist yet; the store has to make it when it writes.
    const QString file = dir.filePath(QStringLiteral("User/Registry.dat"));
    const QString key = QStringLiteral("Software\\Veltrana\\Test");
    {
        // The block ends this store before the next one opens the file, so what is read later
        // comes from the disk.
        RegistryStore store(file);
        EXPECT_FALSE(store.KeyExists(kHkeyLocalMachine, key));
        ASSERT_TRUE(store.CreateRegKey(kHkeyLocalMachine, key));
        // The spaces at the end belong to the value; a reader that trimmed its lines' texts would
        // lose them.
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Name"), QStringLiteral("星澜浏览器         "), REG_SZ));
        // The last backslash stands right before the closing quote. Written without escaping, the
        // two would read as an escaped quote and the value would not end.
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Quoted"), QStringLiteral("a \"b\" c:\\d\\"), REG_SZ));
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Flag"), 0x8000, REG_DWORD));
        // A type other than the two used above is refused, and the check further down shows that
        // no value was left behind.
        EXPECT_FALSE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Binary"), QStringLiteral("x"), 3));
        // Writing again replaces the value; creating an existing key keeps its values.
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Flag"), 1, REG_DWORD));
        EXPECT_TRUE(store.CreateRegKey(kHkeyLocalMachine, key));
    }
    RegistryStore store(file);
    // Keys are found whatever their case: this asks for SOFTWARE\VELTRANA\TEST.
    EXPECT_TRUE(store.KeyExists(kHkeyLocalMachine, key.toUpper()));
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Name")).toString(), QStringLiteral("星澜浏览器         "));
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Quoted")).toString(), QStringLiteral("a \"b\" c:\\d\\"));
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Flag")).toUInt(), 1u);
    EXPECT_FALSE(store.Value(kHkeyLocalMachine, key, QStringLiteral("Binary")).isValid());
    EXPECT_FALSE(store.Value(kHkeyCurrentUser, key, QStringLiteral("Name")).isValid());

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The file starts with the three bytes of the UTF-8 mark, which mid(3) drops before decoding.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(text.contains(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Veltrana\\Test]\r\n")));
    // Numbers are written as eight hexadecimal digits, so 1 becomes 00000001.
    EXPECT_TRUE(text.contains(QStringLiteral("\"Flag\"=dword:00000001\r\n")));
}

TEST(RegistryStoreTest, BrokenLinesAreSkippedAndTheRestKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Registry.dat"));
    // In order: a value before any key, a key with one good value, a name without its closing
    // quote, a number that is not hexadecimal, a text without its end, and a line of no known
    // form.
    ASSERT_TRUE(platform::WriteAnsiFile(file,
        QStringLiteral("\"Orphan\"=\"x\"\r\n[HKEY_CURRENT_USER\\K]\r\n\"Good\"=\"yes\"\r\n\"Bad=\"no\r\n"
                       "\"Num\"=dword:zz\r\n\"Open\"=\"unterminated\r\ngarbage\r\n")));
    RegistryStore store(file);
    EXPECT_EQ(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Good")).toString(), QStringLiteral("yes"));
    EXPECT_FALSE(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Num")).isValid());
    EXPECT_FALSE(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Open")).isValid());
    // Writing to a store read from a damaged file has to work and must not cost the good value.
    ASSERT_TRUE(store.SetKeyValue(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("New"), 7, REG_DWORD));
    EXPECT_EQ(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Good")).toString(), QStringLiteral("yes"));
}

// A value with the empty name in a damaged file once took the key's own spelling, so that the
// next write moved every value of the key under another name.
TEST(RegistryStoreTest, AValueWithoutANameNeitherRenamesItsKeyNorIsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Registry.dat"));
    ASSERT_TRUE(platform::WriteAnsiFile(file,
        QStringLiteral("[HKEY_CURRENT_USER\\K]\r\n\"\"=\"Elsewhere\"\r\n\"Good\"=\"yes\"\r\n")));
    RegistryStore store(file);
    EXPECT_FALSE(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QString()).isValid());
    // The write matters here: it puts the key out again, which is when a wrong spelling of its
    // name would move the values.
    ASSERT_TRUE(store.SetKeyValue(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("New"), 7, REG_DWORD));
    EXPECT_EQ(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Good")).toString(), QStringLiteral("yes"));
    EXPECT_FALSE(store.KeyExists(kHkeyCurrentUser, QStringLiteral("Elsewhere")));
    // A value without a name is refused on writing as well, and the refusal leaves the others as
    // they were.
    EXPECT_FALSE(store.SetKeyValue(kHkeyCurrentUser, QStringLiteral("K"), QString(), QStringLiteral("x"), REG_SZ));
    EXPECT_EQ(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Good")).toString(), QStringLiteral("yes"));
}

TEST(RegistryStoreTest, TextOutsideTheChineseCodePageIsKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("User/Registry.dat"));
    // The key's own name has such letters too, so section headings are tested along with the
    // values.
    const QString key = QStringLiteral("Software\\Veltrana\\Łódź");
    const QString texts[] = {
        QStringLiteral("/home/françois/Documents/Veltrana4/"),
        QStringLiteral("/srv/Łukasz/straße/øre/Köln/"),
        QStringLiteral("星澜 ç \"q\" \\ 😀"),
    };
    {
        RegistryStore store(file);
        // The writes from Hold on are settled by Flush, whose result is the one checked; those of
        // the single calls are not. No CreateRegKey is needed: setting a value makes its key.
        store.Hold();
        for (int i = 0; i < 3; ++i)
            store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Text%1").arg(i), texts[i], REG_SZ);
        store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Naïve"), 5, REG_DWORD);
        ASSERT_TRUE(store.Flush());
    }
    RegistryStore store(file);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Text%1").arg(i)).toString(), texts[i]) << i;
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Naïve")).toUInt(), 5u);
}

TEST(RegistryStoreTest, AFileWrittenAsGbkIsReadAndKeptWhenRewritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Registry.dat"));
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrana");
    // Written without the UTF-8 mark, so the store has to recognise the older encoding when it
    // reads.
    ASSERT_TRUE(platform::WriteAnsiFile(file,
        QStringLiteral("[HKEY_LOCAL_MACHINE\\") + key + QStringLiteral("]\r\n\"DisplayName\"=\"星澜浏览器\"\r\n"
                                                                   "\"InstallLocation\"=\"/home/王/文档/Veltrana4/\"\r\n\r\n")));
    RegistryStore store(file);
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("DisplayName")).toString(), QStringLiteral("星澜浏览器"));
    // GBK has no ë, so the file cannot stay in that encoding; the Chinese values already in it
    // have to be carried over into the new one.
    ASSERT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Publisher"), QStringLiteral("Zoë"), REG_SZ));
    // Opened while the first store still lives: without Hold, a value is in the file as soon as
    // SetKeyValue returns.
    RegistryStore again(file);
    EXPECT_EQ(again.Value(kHkeyLocalMachine, key, QStringLiteral("InstallLocation")).toString(),
        QStringLiteral("/home/王/文档/Veltrana4/"));
    EXPECT_EQ(again.Value(kHkeyLocalMachine, key, QStringLiteral("Publisher")).toString(), QStringLiteral("Zoë"));
}

} // namespace
