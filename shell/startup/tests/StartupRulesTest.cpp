/*
 * Pins down the small rules applied at start: how arguments become one command line, how that line
 * is sorted into nothing, the switch or an address, how a file name is cut from a path or URL, and
 * when a theme is replaced by the default. The first three are plain text functions checked with
 * tables of cases. The theme tests work on real folders below a temporary program folder, because
 * RepairTheme may delete one.
 */
#include "platform/AppPath.h"
#include "shell/startup/CommandLine.h"
#include "shell/startup/FileNameFromPath.h"
#include "shell/startup/ThemeRepair.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shell::StartCommand;

namespace {

struct CommandCase
{
    const char* name;
    QString commandLine;
    StartCommand::Kind kind;
    QString address;
};

// GoogleTest finds this overload through the argument's namespace and shows a failing case by its
// name.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(CommandLineTest, FollowsTheStartRule)
{
    const CommandCase& c = GetParam();
    const StartCommand command = shell::ParseCommandLine(c.commandLine);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.address, c.address);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, CommandLineTest,
    ::testing::Values(
        CommandCase{"Empty", "", StartCommand::Kind::Empty, ""},
        CommandCase{"NoLoad", "noload", StartCommand::Kind::NoLoad, ""},
        CommandCase{"NoLoadInOtherCaseIsAnAddress", "NoLoad", StartCommand::Kind::Address, "NoLoad"},
        CommandCase{"QuotedNoLoadIsTheSwitch", "\"noload\"", StartCommand::Kind::NoLoad, ""},
        CommandCase{"Address", "http://127.0.0.1/", StartCommand::Kind::Address, "http://127.0.0.1/"},
        CommandCase{"QuotedAddress", "\"http://127.0.0.1/a b\"", StartCommand::Kind::Address,
                    "http://127.0.0.1/a b"},
        CommandCase{"EndingQuoteAlsoCostsTheFirstCharacter", "xhttp://127.0.0.1/\"",
                    StartCommand::Kind::Address, "http://127.0.0.1/"},
        CommandCase{"LoneQuoteIsAnEmptyAddress", "\"", StartCommand::Kind::Address, ""},
        CommandCase{"WordsAreOneAddress", "星澜 浏览器 search", StartCommand::Kind::Address,
                    "星澜 浏览器 search"},
        CommandCase{"LeadingQuoteAloneStays", "\"abc", StartCommand::Kind::Address, "\"abc"}));

TEST(JoinArgumentsTest, JoinsWithOneBlank)
{
    // Argument borders are lost in joining, and quotes pass through unchanged for ParseCommandLine
    // to deal with.
    EXPECT_EQ(shell::JoinArguments({}), "");
    EXPECT_EQ(shell::JoinArguments({"a b", "c"}), "a b c");
    EXPECT_EQ(shell::JoinArguments({"\"http://x/\""}), "\"http://x/\"");
}

// Outer blanks are dropped, then the text after the last separator counts, and only if it holds a
// dot. Without its extension a name is cut at the last dot, so a.tar.gz becomes a.tar.
TEST(FileNameFromPathTest, TakesTheLastElementWithADot)
{
    struct Row
    {
        const char* path;
        bool withoutExtension;
        const char* expected;
    } rows[] = {
        {"C:\\dir\\b.txt", true, "b"},
        {"C:\\dir\\b.txt", false, "b.txt"},
        {"  http://127.0.0.1/files/a.tar.gz  ", false, "a.tar.gz"},
        {"http://127.0.0.1/files/a.tar.gz", true, "a.tar"},
        {"http://127.0.0.1/download", false, ""},
        {"http://127.0.0.1/download", true, ""},
        {"/home/u/dir/", false, ""},
        {"C:\\dir\\", true, ""},
        {"b.txt", false, ""}, // no separator at all
        {"a/b\\c.d/e", false, "c.d/e"}, // a backslash wins over any slash
        {"", false, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(shell::FileNameFromPath(row.path, row.withoutExtension), QString(row.expected))
            << row.path << " " << row.withoutExtension;
}

class ThemeRepairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetAppPath(dir.path());
        QDir().mkpath(dir.path() + "/Theme/default");
        // An empty file is enough, since RepairTheme asks only whether style.ini exists.
        QFile style(dir.path() + "/Theme/default/style.ini");
        ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    }
    void TearDown() override { platform::SetAppPath(QString()); }
    QTemporaryDir dir;
};

TEST_F(ThemeRepairTest, CompleteThemeStays)
{
    EXPECT_EQ(shell::RepairTheme("default"), "default");
}

TEST_F(ThemeRepairTest, MissingStyleFallsBackAndRemovesOnlyAnEmptyFolder)
{
    QDir().mkpath(dir.path() + "/Theme/empty");
    QDir().mkpath(dir.path() + "/Theme/full");
    QFile keep(dir.path() + "/Theme/full/bg.png");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    EXPECT_EQ(shell::RepairTheme("empty"), shell::DefaultThemeName);
    EXPECT_FALSE(QDir(dir.path() + "/Theme/empty").exists());
    EXPECT_EQ(shell::RepairTheme("full"), shell::DefaultThemeName);
    EXPECT_TRUE(QFile::exists(dir.path() + "/Theme/full/bg.png"));
    // The default name comes back although no folder of that name exists here, so a returned theme
    // is no proof that its files are there.
    EXPECT_EQ(shell::RepairTheme(shell::DefaultThemeName), shell::DefaultThemeName);
}

TEST_F(ThemeRepairTest, HostileNamesTouchNothingOutsideTheirFolder)
{
    // Empty folders a hostile name would reach.
    QDir().mkpath(dir.path() + "/victim");
    QDir().mkpath(dir.path() + "/Theme/a/b");
    // Both \"../victim\" and \"a/b\" lead to empty folders, which rmdir would remove if the name
    // check let them through.
    for (const char* name : {"../victim", "a/b", "a\\b", "..", ".", ""})
        EXPECT_EQ(shell::RepairTheme(name), shell::DefaultThemeName) << name;
    EXPECT_TRUE(QDir(dir.path() + "/victim").exists());
    EXPECT_TRUE(QDir(dir.path() + "/Theme/a/b").exists());
    EXPECT_TRUE(QDir(dir.path() + "/Theme").exists());
}

} // namespace
