#include "platform/process/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SingleInstance;

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void TearDown() override { qunsetenv("VELTRANA_RUNTIME_DIR"); }
    QTemporaryDir m_runtime;
};

TEST_F(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstEnds)
{
    auto first = std::make_unique<SingleInstance>("Veltrana4");
    ASSERT_TRUE(first->TryLock());
    EXPECT_TRUE(first->TryLock()); // asking again keeps the lock
    SingleInstance second("Veltrana4");
    EXPECT_FALSE(second.TryLock());
    SingleInstance other("VeltranaManager");
    EXPECT_TRUE(other.TryLock());
    first.reset();
    EXPECT_TRUE(second.TryLock());
    // A copy that still locks with QLockFile is kept out, and keeps this lock out.
    QLockFile older(second.LockFilePath());
    EXPECT_FALSE(older.tryLock(0));
    SingleInstance third("VeltranaScreenshot");
    QLockFile olderScreenshot(third.LockFilePath());
    ASSERT_TRUE(olderScreenshot.tryLock(0));
    EXPECT_FALSE(third.TryLock());
}

TEST_F(SingleInstanceTest, LockOfADeadProcessIsTakenOver)
{
    SingleInstance probe("Veltrana4");
    const QString path = probe.LockFilePath();
    // A lock file as a crashed holder leaves it: the holder's own lines with the id of a
    // process that no longer runs.
    QByteArray lines;
    {
        QLockFile real(path);
        ASSERT_TRUE(real.tryLock(0));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lines = f.readAll();
    }
    QProcess gone;
    gone.start("/bin/true");
    ASSERT_TRUE(gone.waitForStarted(2000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(2000));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(deadPid) + lines.mid(lines.indexOf('\n')));
    f.close();
    EXPECT_TRUE(probe.TryLock());
}

// A crashed holder whose process number is now this process's own (a fresh PID namespace, a
// restart): its lines name a live process of this very program, yet nobody holds the lock.
TEST_F(SingleInstanceTest, LockNamingThisVeryProcessButHeldByNoneIsTaken)
{
    SingleInstance probe("Veltrana4");
    QByteArray lines;
    {
        QLockFile real(probe.LockFilePath());
        ASSERT_TRUE(real.tryLock(0));
        QFile f(probe.LockFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lines = f.readAll();
    }
    ASSERT_TRUE(lines.startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
    QFile left(probe.LockFilePath());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(lines);
    left.close();
    EXPECT_TRUE(probe.TryLock());
}

// The lock goes with its holder, not with the programs it started (the browser starts its
// manager): a holder that ends without a word, leaving a child that runs on, keeps nobody out.
TEST_F(SingleInstanceTest, LockEndsWithItsHolderNotWithItsChildren)
{
    SingleInstance probe("Veltrana4");
    int done[2];
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        SingleInstance lock("Veltrana4");
        if (!lock.TryLock())
            ::_exit(2);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(3);
        }
        [[maybe_unused]] const ssize_t n = ::write(done[1], &child, sizeof child);
        ::_exit(0); // no destructor: the file stays, as after a crash
    }
    ::close(done[1]);
    // The pipe reaches its end once the holder has ended and its child runs its program.
    pid_t child = -1;
    ssize_t got;
    while ((got = ::read(done[0], &child, sizeof child)) < 0 && errno == EINTR) {
    }
    char byte;
    while (::read(done[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(done[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(got, ssize_t(sizeof child));
    EXPECT_TRUE(QFile::exists(probe.LockFilePath()));
    EXPECT_TRUE(probe.TryLock());
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

TEST_F(SingleInstanceTest, HostileProgramNamesStayInTheRuntimeFolder)
{
    SingleInstance hostile("../../x/y");
    EXPECT_EQ(QFileInfo(hostile.LockFilePath()).absolutePath(),
              QFileInfo(m_runtime.path()).absoluteFilePath());
    EXPECT_TRUE(hostile.TryLock());
}

TEST_F(SingleInstanceTest, UnsafeRuntimeFolderDoesNotStopTheProgram)
{
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                | QFile::WriteOther | QFile::ExeOther);
    SingleInstance probe("Veltrana4");
    EXPECT_EQ(probe.LockFilePath(), QString());
    EXPECT_TRUE(probe.TryLock());
}

} // namespace
