#include "companions/common/CompanionProcess.h"
#include "companions/common/DownloadNames.h"
#include "companions/common/HandOverFile.h"
#include "companions/common/ManagerWatch.h"
#include "companions/common/WorkerRequest.h"
#include "platform/AppPath.h"
#include "platform/process/ProcessList.h"

#include "ProgramFolder.h"
#include "BrowserStandIn.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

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

struct AddressNameCase {
    const char* name;
    QString address;
    QString expected;
};

class DownloadNameTest : public ::testing::TestWithParam<AddressNameCase> {};

// The name an address suggests comes from its path alone: nothing of the query or the fragment,
// never a separator or a control character, never a reference to a folder.
TEST_P(DownloadNameTest, FromThePathOnlyAndSafe)
{
    EXPECT_EQ(companions::DownloadNameFromAddress(GetParam().address), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadNameTest,
    ::testing::Values(
        AddressNameCase{"Plain", "http://h/d/file.zip", "file.zip"},
        AddressNameCase{"QueryLeftOut", "http://127.0.0.1/big.bin?run=2", "big.bin"},
        AddressNameCase{"QueryWithAPathLeftOut", "http://h/x.bin?n=../../q.bin", "x.bin"},
        AddressNameCase{"QueryNamesTheOnlyFile", "http://h/get?f=/etc/q.bin", ""},
        AddressNameCase{"FragmentLeftOut", "http://h/a.bin#b/c.exe", "a.bin"},
        AddressNameCase{"PercentDecoded", "http://h/%E5%AD%A3%E5%BA%A6.zip", "季度.zip"},
        AddressNameCase{"EncodedSlashIsNoSeparator", "http://h/a%2F..%2Fb.bin", "a_.._b.bin"},
        AddressNameCase{"EncodedDotsAreNoFolder", "http://h/%2e%2e", ""},
        AddressNameCase{"EscapeDropped", "http://h/a%1B%5B31mb.bin", "a[31mb.bin"},
        AddressNameCase{"TrailingSlash", "http://h/dir/", ""},
        AddressNameCase{"NoDot", "http://h/download", ""},
        AddressNameCase{"NoSeparator", "file.zip", ""},
        AddressNameCase{"BlanksTrimmed", "  http://h/a.txt  ", "a.txt"},
        AddressNameCase{"LaterSeparatorWins", "C:\\dl\\x.exe/y.txt", "y.txt"},
        // A page never makes a hidden file either.
        AddressNameCase{"LeadingDotsDropped", "http://h/..config.tar", "config.tar"},
        // A '%' that starts no escape stays as typed; the extension is kept.
        AddressNameCase{"BadEscapesKept", "http://h/bad%zz%.bin", "bad%zz%.bin"},
        AddressNameCase{"EscapeCutShortKept", "http://h/a%4.bin%2", "a%4.bin%2"},
        // Dots and blanks at the end are no part of the name.
        AddressNameCase{"TrailingDotsAndBlanksDropped", "http://h/name.bin.%20.", "name.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadNameTest, ControlCharactersAndOverlongNames)
{
    const QString escape = QString("a") + QChar(0x1B) + "]0;title" + QChar(0x07) + "b" + QChar(0x9B) + "c.bin";
    EXPECT_EQ(companions::WithoutControlCharacters(escape), "a]0;titlebc.bin");
    // A turned direction would show "a.exe" as "...exe.txt"-looking text.
    EXPECT_EQ(companions::WithoutControlCharacters(QString("a") + QChar(0x202E) + "txt.exe"), "atxt.exe");
    EXPECT_EQ(companions::SafeFileName(" \t\r\n.. "), "");
    EXPECT_EQ(companions::SafeFileName("a/b\\c.txt"), "a_b_c.txt");
    EXPECT_EQ(companions::SafeFileName("name.bin."), "name.bin");
    EXPECT_EQ(companions::SafeFileName("a . . "), "a");
    EXPECT_EQ(companions::SafeFileName("..."), "");
    // Cut to 255 bytes before the extension, whole characters only.
    const QString longName = QString(200, QChar(0x661F)) + ".gz";
    const QString cut = companions::SafeFileName(longName);
    EXPECT_LE(QFile::encodeName(cut).size(), 255);
    EXPECT_EQ(cut, QString(84, QChar(0x661F)) + ".gz");
    // A name cut where its long extension had a dot or a blank does not end in one.
    const QString cutAtDot = companions::SafeFileName("a." + QString(252, QChar('x')) + "..y" + QString(200, QChar('z')));
    EXPECT_EQ(cutAtDot, "a." + QString(252, QChar('x')));
}

TEST(DownloadNameTest, FromContentDisposition)
{
    using companions::DownloadNameFromDisposition;
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"report.pdf\""), "report.pdf");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=plain.txt"), "plain.txt");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"a.bin\"; filename*=UTF-8''%E6%98%9F.bin"), "星.bin");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"../../etc/passwd\""), "passwd");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"a;b.txt\""), "a;b.txt");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"..\""), "");
    EXPECT_EQ(DownloadNameFromDisposition("inline"), "");
    // A server never makes a hidden file.
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\".bashrc\""), "bashrc");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename*=UTF-8''..%20.profile"), "profile");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"x/.ssh\""), "ssh");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"...\""), "");
    EXPECT_EQ(DownloadNameFromDisposition(""), "");
    // Bad escapes stay as the server wrote them; dots and blanks at the end go.
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename*=UTF-8''bad%zz%.bin"), "bad%zz%.bin");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename*=UTF-8''%E6%98%9F%.bin%"), "星%.bin%");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename=\"name.bin. \""), "name.bin");
    EXPECT_EQ(DownloadNameFromDisposition("attachment; filename*=UTF-8''name.bin.%20.."), "name.bin");
}

// A download nobody named still gets a name: the path's last element, the host, or "download".
TEST(DownloadNameTest, FallbackWhenNothingNamesTheFile)
{
    using companions::FallbackDownloadName;
    EXPECT_EQ(FallbackDownloadName("http://127.0.0.1:8741/get?id=3"), "get");
    EXPECT_EQ(FallbackDownloadName("http://h/files/report/"), "report");
    EXPECT_EQ(FallbackDownloadName("http://h/.hidden"), "hidden");
    EXPECT_EQ(FallbackDownloadName("http://example.test/?q=1"), "example.test");
    EXPECT_EQ(FallbackDownloadName("http://h/%E6%98%9F"), "星");
    EXPECT_EQ(FallbackDownloadName("not an address"), "not an address");
    EXPECT_EQ(FallbackDownloadName(""), "download");
}

// Taken names are never given again: the stem gets the first free number, before the extension.
TEST(DownloadNameTest, FreeNameBesideTakenOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/";
    EXPECT_EQ(companions::FreeFileName(folder, "big.bin"), "big.bin");
    for (const char* taken : {"big.bin", "big(1).bin", "readme", ".profile"}) {
        QFile f(folder + taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(companions::FreeFileName(folder, "big.bin"), "big(2).bin");
    // A proposed numbered name that was taken meanwhile counts on from its number.
    EXPECT_EQ(companions::FreeFileName(folder, "big(1).bin"), "big(2).bin");
    EXPECT_EQ(companions::FreeFileName(dir.path(), "readme"), "readme(1)");
    EXPECT_EQ(companions::FreeFileName(folder, ".profile"), ".profile(1)");
    // A link that leads nowhere still takes its name.
    ASSERT_TRUE(QFile::link(folder + "nowhere", folder + "dangling.bin"));
    EXPECT_EQ(companions::FreeFileName(folder, "dangling.bin"), "dangling(1).bin");
    // A full-length name keeps its number whole.
    const QString longName = QString(251, 'x') + ".bin";
    ASSERT_TRUE(QFile(folder + longName).open(QIODevice::WriteOnly));
    const QString free = companions::FreeFileName(folder, longName);
    EXPECT_TRUE(free.endsWith("(1).bin")) << free.toStdString();
    EXPECT_LE(free.size(), 255);
}

// A compressed tar archive's extension is both its parts: the number goes before ".tar.gz", a
// name numbered so counts on, and a cut keeps both. A ".tar" alone or a name that is only the
// extension keeps the one-part rule.
TEST(DownloadNameTest, ACompressedTarArchiveIsNumberedBeforeItsWholeExtension)
{
    const struct {
        const char* name;
        QStringList taken;
        const char* free;
    } cases[] = {
        {"x.tar.gz", {"x.tar.gz"}, "x(1).tar.gz"},
        {"x.tar.gz", {"x.tar.gz", "x(1).tar.gz"}, "x(2).tar.gz"},
        {"x(1).tar.gz", {"x(1).tar.gz"}, "x(2).tar.gz"},
        {"Src.TAR.XZ", {"Src.TAR.XZ"}, "Src(1).TAR.XZ"},
        {"a.b.tar.zst", {"a.b.tar.zst"}, "a.b(1).tar.zst"},
        {"x.tar", {"x.tar"}, "x(1).tar"},
        {"x.gz", {"x.gz"}, "x(1).gz"},
        {"star.gz", {"star.gz"}, "star(1).gz"},
        {".tar.gz", {".tar.gz"}, ".tar(1).gz"},
        {"x.zip", {"x.tar.gz"}, "x.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& taken : c.taken)
            ASSERT_TRUE(QFile(dir.filePath(taken)).open(QIODevice::WriteOnly));
        EXPECT_EQ(companions::FreeFileName(dir.path(), c.name), QString::fromUtf8(c.free));
        const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(companions::FreeFileName(fd, c.name), QString::fromUtf8(c.free)) << "through the folder's descriptor";
        ::close(fd);
    }
    // Cut to 255 bytes before both parts.
    const QString cut = companions::SafeFileName(QString(200, QChar(0x661F)) + ".tar.gz");
    EXPECT_EQ(cut, QString(82, QChar(0x661F)) + ".tar.gz");
}

class HandOverFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetAppPath(m_dir.path()); }
    void TearDown() override { platform::SetAppPath(QString()); }
    QTemporaryDir m_dir;
};

TEST_F(HandOverFileTest, OneLineInGbkPerDownloadANewCommandReplacesOnlyItsOwn)
{
    using companions::HandOverFile;
    EXPECT_FALSE(HandOverFile::Read().has_value());
    const QString stop1 = QStringLiteral("veltranadownload://ID=1\\\\\\URL=http://a/很长的名字.zip\\\\\\TYPE=stop\\\\\\");
    const QString cancel2 = QStringLiteral("veltranadownload://ID=2\\\\\\TYPE=cancel\\\\\\");
    const QString continue1 = QStringLiteral("veltranadownload://ID=1\\\\\\URL=http://a/很长的名字.zip\\\\\\TYPE=continue\\\\\\");
    ASSERT_TRUE(HandOverFile::Write(stop1));
    ASSERT_TRUE(HandOverFile::Write(cancel2));
    EXPECT_EQ(HandOverFile::Entries(), (QStringList{stop1, cancel2}));
    ASSERT_TRUE(HandOverFile::Write(continue1));
    EXPECT_EQ(HandOverFile::Entries(), (QStringList{continue1, cancel2}));
    // A CR LF inside a message cannot split it into two commands.
    ASSERT_TRUE(HandOverFile::Write("veltranadownload://ID=3\\\\\\TYPE=st\r\nop\\\\\\"));
    EXPECT_EQ(HandOverFile::Entries().last(), "veltranadownload://ID=3\\\\\\TYPE=stop\\\\\\");

    QFile raw(m_dir.filePath("dwnmessage.ini"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 3);
    EXPECT_TRUE(bytes.endsWith("\\\\\\\r\n"));
    EXPECT_TRUE(bytes.contains("\xba\xdc\xb3\xa4")); // 很长 in GBK
    // Writes go through a temporary name: only the file and its lock are left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), (QStringList{"dwnmessage.ini", "dwnmessage.ini.lock"}));
}

TEST_F(HandOverFileTest, AWorkerTakesOnlyItsOwnCommand)
{
    using companions::HandOverFile;
    const QString stop1 = QStringLiteral("veltranadownload://ID=1\\\\\\TYPE=stop\\\\\\");
    const QString stop2 = QStringLiteral("veltranadownload://ID=2\\\\\\TYPE=stop\\\\\\");
    ASSERT_TRUE(HandOverFile::Write(stop1));
    ASSERT_TRUE(HandOverFile::Write(stop2));
    EXPECT_TRUE(HandOverFile::HasCommandFor("2"));
    EXPECT_FALSE(HandOverFile::HasCommandFor("3"));
    EXPECT_FALSE(HandOverFile::HasCommandFor("02"));
    EXPECT_EQ(HandOverFile::Take("3"), std::nullopt);
    EXPECT_EQ(HandOverFile::Take("2").value_or(QString()), stop2);
    EXPECT_EQ(HandOverFile::Entries(), QStringList{stop1});
    EXPECT_EQ(HandOverFile::Take("2"), std::nullopt);
    EXPECT_EQ(HandOverFile::Take("1").value_or(QString()), stop1);
    EXPECT_FALSE(HandOverFile::Read().has_value()) << "the last command taken removes the file";
    HandOverFile::Remove(); // a missing file is fine
}

TEST_F(HandOverFileTest, WritesAndTakesAtTheSameTimeLoseAndDuplicateNothing)
{
    // The manager writes the next command for a download once the last one was taken, while the
    // workers of three downloads take theirs: every command arrives once, in order.
    using companions::HandOverFile;
    constexpr int kIds = 3;
    constexpr int kRounds = 150;
    auto command = [](int id, int round) {
        return QStringLiteral("veltranadownload://ID=%1\\\\\\TYPE=stop\\\\\\R=%2\\\\\\").arg(id).arg(round);
    };
    std::atomic<bool> stuck{false};
    std::vector<QStringList> taken(kIds);
    std::vector<std::thread> workers;
    for (int id = 0; id < kIds; ++id) {
        workers.emplace_back([&, id] {
            QDeadlineTimer deadline(60000);
            while (taken[id].size() < kRounds && !stuck) {
                if (const auto text = HandOverFile::Take(QString::number(id)))
                    taken[id] << *text;
                if (deadline.hasExpired())
                    stuck = true;
            }
        });
    }
    QDeadlineTimer deadline(60000);
    for (int round = 0; round < kRounds && !stuck; ++round) {
        for (int id = 0; id < kIds && !stuck; ++id) {
            while (HandOverFile::HasCommandFor(QString::number(id)) && !stuck) {
                if (deadline.hasExpired())
                    stuck = true;
            }
            HandOverFile::Write(command(id, round));
        }
    }
    for (std::thread& t : workers)
        t.join();
    ASSERT_FALSE(stuck) << "a command was lost";
    for (int id = 0; id < kIds; ++id) {
        QStringList expected;
        for (int round = 0; round < kRounds; ++round)
            expected << command(id, round);
        EXPECT_EQ(taken[id], expected) << "download " << id;
    }
}

class IsExeRunningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_here.IsValid());
        ASSERT_TRUE(m_elsewhere.IsValid());
        platform::SetAppPath(m_here.Path());
    }
    void TearDown() override { platform::SetAppPath(QString()); }
    ProgramFolder m_here;
    ProgramFolder m_elsewhere;
};

TEST_F(IsExeRunningTest, ComparesTheWholeExecutableNameWithLetterCase)
{
    ASSERT_GT(m_here.StartBrowser(), 0);
    ASSERT_TRUE(WaitUntil([] { return companions::IsExeRunning("Veltrana4"); }, 5000));
    EXPECT_FALSE(companions::IsExeRunning("veltrana4"));
    EXPECT_FALSE(companions::IsExeRunning("Veltrana"));
    EXPECT_FALSE(companions::IsExeRunning("Veltrana4.exe"));
    EXPECT_FALSE(companions::IsExeRunning(""));
    EXPECT_FALSE(companions::IsExeRunning("../Veltrana4"));
}

TEST_F(IsExeRunningTest, ProgramOfAnotherFolderIsNotOurs)
{
    // Another copy of the browser runs (another installation, or another user's on a shared
    // machine): the companions of this folder must not take it for their own.
    const qint64 other = m_elsewhere.StartBrowser();
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitUntil([&] { return !m_elsewhere.RunningHere("Veltrana4").isEmpty(); }, 5000));
    EXPECT_FALSE(companions::IsExeRunning("Veltrana4"));
    ASSERT_GT(m_here.StartBrowser(), 0);
    EXPECT_TRUE(WaitUntil([] { return companions::IsExeRunning("Veltrana4"); }, 5000));
}

TEST_F(IsExeRunningTest, ProgramReplacedWhileItRunsStillCounts)
{
    const qint64 pid = m_here.StartBrowser();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([] { return companions::IsExeRunning("Veltrana4"); }, 5000));
    // An in-place upgrade puts a new file under the running program's name.
    ASSERT_TRUE(QFile::remove(m_here.File("Veltrana4")));
    ASSERT_TRUE(QFile::copy(ProgramFolder::StubPath(), m_here.File("Veltrana4")));
    EXPECT_TRUE(companions::IsExeRunning("Veltrana4"))
        << "runs " << platform::ExecutablePath(pid).toStdString() << ", looked for "
        << companions::CompanionPath("Veltrana4").toStdString();
    m_here.Kill(pid);
    EXPECT_TRUE(WaitUntil([] { return !companions::IsExeRunning("Veltrana4"); }, 5000));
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
