#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "shell/ThemeFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shell;

namespace {

class ThemeFiles : public ::testing::Test
{
protected:
    void SetUp() override { platform::SetAppPath(dir.path()); }
    void TearDown() override { platform::SetAppPath(QString()); }
    void Write(const QString& relative, const QString& text)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(platform::WriteAnsiFile(path, text));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ThemeFiles, ReadsStyleValuesByTheLookupRule)
{
    Write(QStringLiteral("Theme/default/style.ini"),
          QStringLiteral("wellpagebackcolor2=222\r\nwellpagebackcolor=111\r\nwelltitlecolor= 42 \r\n"
                         "webpagebackcolor=red\r\nwebpagelinecolor=5\r\nwebpagelinecolor=6\r\nbackpicalign=left"));
    EXPECT_EQ(GetWelPageBackColor(QStringLiteral("默认蓝雅")), 111); // the "=" keeps ...2= from matching
    EXPECT_EQ(GetWelPageBackColor2(QStringLiteral("default")), 222);
    EXPECT_EQ(GetWelTitleColor(QStringLiteral("default")), 42);
    EXPECT_EQ(GetWebPageBackColor(QStringLiteral("default")), 0);  // not a number
    EXPECT_EQ(GetWebPageLineColor(QStringLiteral("default")), 5);  // first of two
    EXPECT_EQ(GetWebPageFontColor(QStringLiteral("default")), 0);  // missing key
    EXPECT_EQ(GetBackPicAlign(QStringLiteral("默认蓝雅")), QStringLiteral("left"));
    EXPECT_EQ(GetBackPicAlign(QStringLiteral("nothere")), QString());
    EXPECT_EQ(GetWelPageBackColor(QStringLiteral("nothere")), 0);
}

// Of a style.ini only its head is read (as much as of an app's descriptor): a key there is found,
// one further on is not; a change to the file is read again.
TEST_F(ThemeFiles, OnlyTheHeadOfALargeStyleIsRead)
{
    QString text = QStringLiteral("welltitlecolor=7\r\n");
    while (text.size() < 80 * 1024)
        text += QStringLiteral("; filler filler filler filler filler filler filler filler filler\r\n");
    text += QStringLiteral("webpagelinecolor=9\r\n");
    Write(QStringLiteral("Theme/big/style.ini"), text);
    EXPECT_EQ(GetWelTitleColor(QStringLiteral("big")), 7);
    EXPECT_EQ(GetWebPageLineColor(QStringLiteral("big")), 0);
    Write(QStringLiteral("Theme/big/style.ini"), QStringLiteral("welltitlecolor=8\r\nwebpagelinecolor=9\r\n"));
    EXPECT_EQ(GetWelTitleColor(QStringLiteral("big")), 8);
    EXPECT_EQ(GetWebPageLineColor(QStringLiteral("big")), 9);
}

TEST_F(ThemeFiles, CustomisationFiles)
{
    EXPECT_EQ(GetCustomBrowserName(), QString());
    EXPECT_EQ(GetAboutText(), QString());
    Write(QStringLiteral("Customize/CM.ini"),
          QStringLiteral("BrowserName=云帆\r\nUpdateUrl=http://127.0.0.1/u\r\nTitleName=标题\r\nAbout=a.png\r\n"
                         "logo=l.png\r\n"));
    Write(QStringLiteral("Customize/About.ini"), QStringLiteral("第一行\r\n第二行\r\n"));
    EXPECT_EQ(GetCustomBrowserName(), QStringLiteral("云帆"));
    EXPECT_EQ(GetCustomUpdateUrl(), QStringLiteral("http://127.0.0.1/u"));
    EXPECT_EQ(GetCustomTitleName(), QStringLiteral("标题"));
    EXPECT_EQ(GetCustomAbout(), QStringLiteral("a.png"));
    EXPECT_EQ(GetCustomLogo(), QStringLiteral("l.png"));
    EXPECT_EQ(GetAboutText(), QStringLiteral("第一行\r\n第二行\r\n"));
}

TEST_F(ThemeFiles, DeleteFolderStaysInsideItsFolder)
{
    const QString apps = dir.filePath(QStringLiteral("Apps")) + QLatin1Char('/');
    Write(QStringLiteral("Apps/one/app.ini"), QStringLiteral("type=URL"));
    Write(QStringLiteral("Apps/two/app.ini"), QStringLiteral("type=URL"));
    Write(QStringLiteral("outside/keep.txt"), QStringLiteral("x"));
    QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("Apps/link")));

    struct Row {
        const char* name;
        QString folder;
        bool deleted;
    } refused[] = {
        {"empty name", apps, false},
        {"blank", QString(), false},
        {"dot dot", apps + QStringLiteral("../outside"), false},
        {"link out", apps + QStringLiteral("link"), false},
        {"the root itself", apps + QStringLiteral("."), false},
    };
    for (const Row& row : refused)
        EXPECT_EQ(DeleteFolder(row.folder, false, apps), row.deleted) << row.name;
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("outside/keep.txt"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Apps/two/app.ini"))));

    EXPECT_TRUE(DeleteFolder(apps + QStringLiteral("one/"), false, apps));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Apps/one"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Apps/two/app.ini"))));
}

// The default theme by either of its names (a store link may give its folder's), and no other.
TEST(DefaultTheme, IsKnownByItsNameAndByItsFolder)
{
    const struct
    {
        const char* theme;
        bool isDefault;
    } cases[] = { { "", true }, { "默认蓝雅", true }, { "default", true }, { "sea", false }, { "默认", false },
        { "default2", false }, { "Default", false } };
    for (const auto& c : cases)
        EXPECT_EQ(shell::IsDefaultTheme(QString::fromUtf8(c.theme)), c.isDefault) << c.theme;
}

TEST(ShippedTheme, DefaultStyleIsInTheProgramFolder)
{
    platform::SetAppPath(QStringLiteral(VELTRANA_PROGRAM_DIR));
    EXPECT_EQ(GetBackPicAlign(QStringLiteral("默认蓝雅")), QStringLiteral("right"));
    EXPECT_NE(GetWebPageBackColor(QStringLiteral("default")), 0);
    platform::SetAppPath(QString());
}
