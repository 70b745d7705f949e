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
    const QString file = dir.filePath(QStringLiteral("User/Registry.dat"));
    const QString key = QStringLiteral("Software\\Veltrana\\Test");
    {
        RegistryStore store(file);
        EXPECT_FALSE(store.KeyExists(kHkeyLocalMachine, key));
        ASSERT_TRUE(store.CreateRegKey(kHkeyLocalMachine, key));
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Name"), QStringLiteral("星澜浏览器         "), REG_SZ));
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Quoted"), QStringLiteral("a \"b\" c:\\d\\"), REG_SZ));
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Flag"), 0x8000, REG_DWORD));
        EXPECT_FALSE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Binary"), QStringLiteral("x"), 3));
        // Writing again replaces the value; creating an existing key keeps its values.
        EXPECT_TRUE(store.SetKeyValue(kHkeyLocalMachine, key, QStringLiteral("Flag"), 1, REG_DWORD));
        EXPECT_TRUE(store.CreateRegKey(kHkeyLocalMachine, key));
    }
    RegistryStore store(file);
    EXPECT_TRUE(store.KeyExists(kHkeyLocalMachine, key.toUpper()));
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Name")).toString(), QStringLiteral("星澜浏览器         "));
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Quoted")).toString(), QStringLiteral("a \"b\" c:\\d\\"));
    EXPECT_EQ(store.Value(kHkeyLocalMachine, key, QStringLiteral("Flag")).toUInt(), 1u);
    EXPECT_FALSE(store.Value(kHkeyLocalMachine, key, QStringLiteral("Binary")).isValid());
    EXPECT_FALSE(store.Value(kHkeyCurrentUser, key, QStringLiteral("Name")).isValid());

    const QString text = platform::ReadAnsiFile(file);
    EXPECT_TRUE(text.contains(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Veltrana\\Test]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Flag\"=dword:00000001\r\n")));
}

TEST(RegistryStoreTest, BrokenLinesAreSkippedAndTheRestKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Registry.dat"));
    ASSERT_TRUE(platform::WriteAnsiFile(file,
        QStringLiteral("\"Orphan\"=\"x\"\r\n[HKEY_CURRENT_USER\\K]\r\n\"Good\"=\"yes\"\r\n\"Bad=\"no\r\n"
                       "\"Num\"=dword:zz\r\n\"Open\"=\"unterminated\r\ngarbage\r\n")));
    RegistryStore store(file);
    EXPECT_EQ(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Good")).toString(), QStringLiteral("yes"));
    EXPECT_FALSE(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Num")).isValid());
    EXPECT_FALSE(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Open")).isValid());
    ASSERT_TRUE(store.SetKeyValue(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("New"), 7, REG_DWORD));
    EXPECT_EQ(store.Value(kHkeyCurrentUser, QStringLiteral("K"), QStringLiteral("Good")).toString(), QStringLiteral("yes"));
}

} // namespace
