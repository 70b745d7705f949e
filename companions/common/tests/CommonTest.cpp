#include "companions/common/CompanionProcess.h"
#include "companions/common/HandOverFile.h"
#include "companions/common/ManagerWatch.h"
#include "companions/common/SafeNames.h"
#include "companions/common/WorkerRequest.h"
#include "platform/AppPath.h"

#include "ProgramFolder.h"
#include "BrowserStandIn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RequestCase {
    const char* name;
    QStringList arguments;
    QString request;
};

class WorkerRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(WorkerRequestTest, TakesTheCommandLineAfterTheProgram)
{
    EXPECT_EQ(companions::RequestFromArguments(GetParam().arguments), GetParam().request);
}

const QString kMessage = QStringLiteral("veltranadownload://ID=1\\\\\\URL=http://a/b c.zip\\\\\\");

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerRequestTest,
    ::testing::Values(
        RequestCase{"NoArguments", {"prog"}, ""},
        RequestCase{"OneArgumentWhole", {"prog", kMessage}, kMessage},
        RequestCase{"SplitArgumentsJoinedWithBlanks", {"prog", "veltranadownload://ID=1\\\\\\URL=http://a/b", "c.zip\\\\\\"}, kMessage},
        RequestCase{"WrappedInQuotes", {"prog", "\"" + kMessage + "\""}, kMessage},
        RequestCase{"OnlyTrailingQuoteLosesFirstLetterToo", {"prog", "abc\""}, "bc"},
        RequestCase{"LoneQuote", {"prog", "\""}, ""},
        RequestCase{"QuoteInsideKept", {"prog", "a\"b"}, "a\"b"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    QString text;
    bool plain;
};

class PlainNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainNameTest, AcceptsOnlyOnePathElement)
{
    EXPECT_EQ(companions::IsPlainName(GetParam().text), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainNameTest,
    ::testing::Values(NameCase{"Ordinary", "setup.exe", true}, NameCase{"Chinese", "星澜 说明.pdf", true},
                      NameCase{"QueryKept", "get.php?id=1", true}, NameCase{"DotsInside", "a..b.txt", true},
                      NameCase{"Empty", "", false}, NameCase{"Dot", ".", false}, NameCase{"DotDot", "..", false},
                      NameCase{"Slash", "a/b.txt", false}, NameCase{"Backslash", "a\\b.txt", false},
                      NameCase{"ParentEscape", "../x.txt", false},
                      NameCase{"Nul", QString("a") + QChar(0) + "b", false}),
    [](const auto& info) { return std::string(info.param.name); });

class HandOverFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetAppPath(m_dir.path()); }
    void TearDown() override { platform::SetAppPath(QString()); }
    QTemporaryDir m_dir;
};

TEST_F(HandOverFileTest, HoldsOneMessageWithCrLfInGbkAndIsReplacedWhole)
{
    EXPECT_FALSE(companions::HandOverFile::Read().has_value());
    const QString first = QStringLiteral("veltranadownload://ID=1\\\\\\URL=http://a/很长的名字.zip\\\\\\TYPE=stop\\\\\\");
    ASSERT_TRUE(companions::HandOverFile::Write(first));
    ASSERT_TRUE(companions::HandOverFile::Write(QStringLiteral("veltranadownload://ID=2\\\\\\TYPE=cancel\\\\\\")));
    EXPECT_EQ(companions::HandOverFile::Read().value_or(QString()),
              QStringLiteral("veltranadownload://ID=2\\\\\\TYPE=cancel\\\\\\\r\n"));
    ASSERT_TRUE(companions::HandOverFile::Write(first));
    QFile raw(m_dir.filePath("dwnmessage.ini"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.endsWith("\\\\\\\r\n"));
    EXPECT_TRUE(bytes.contains("\xba\xdc\xb3\xa4")); // 很长 in GBK
    // The write goes through a temporary name: nothing else is left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"dwnmessage.ini"});
    companions::HandOverFile::Remove();
    EXPECT_FALSE(companions::HandOverFile::Read().has_value());
    companions::HandOverFile::Remove(); // a missing file is fine
}

TEST(IsExeRunningTest, ComparesTheWholeExecutableNameWithLetterCase)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    ASSERT_GT(folder.StartBrowser(), 0);
    ASSERT_TRUE(WaitUntil([] { return companions::IsExeRunning("Veltrana4"); }, 5000));
    EXPECT_FALSE(companions::IsExeRunning("veltrana4"));
    EXPECT_FALSE(companions::IsExeRunning("Veltrana"));
    EXPECT_FALSE(companions::IsExeRunning("Veltrana4.exe"));
    EXPECT_FALSE(companions::IsExeRunning(""));
}

TEST(ManagerWatchTest, SignalsOnceWhenTheManagerIsGone)
{
    bool running = true;
    int gone = 0;
    companions::ManagerWatch watch(nullptr, [&] { return running; });
    QObject::connect(&watch, &companions::ManagerWatch::ManagerGone, [&] { ++gone; });
    watch.Start(1);
    EXPECT_FALSE(WaitUntil([&] { return gone > 0; }, 50));
    running = false;
    EXPECT_TRUE(WaitUntil([&] { return gone > 0; }, 2000));
    EXPECT_FALSE(watch.IsActive());
    WaitUntil([] { return false; }, 30);
    EXPECT_EQ(gone, 1);
}

} // namespace
