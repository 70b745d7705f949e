#include "platform/process/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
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

// A launch that waits for an ending holder is woken as the holder lets go, whether it releases the
// lock (its file removed) or is killed (its file left); while the lock stays held the wait lasts
// its time and takes nothing.
TEST_F(SingleInstanceTest, WaitWhileHeldEndsWhenTheHolderLetsGo)
{
    {
        SingleInstance holder("Veltrana4");
        ASSERT_TRUE(holder.TryLock());
        SingleInstance waiter("Veltrana4");
        QElapsedTimer waited;
        waited.start();
        waiter.WaitWhileHeld(300);
        EXPECT_GE(waited.elapsed(), 290);
        EXPECT_FALSE(waiter.TryLock()) << "the wait took the lock";
        std::thread release([&] { holder.Release(); });
        waited.restart();
        waiter.WaitWhileHeld(60000);
        release.join();
        EXPECT_LT(waited.elapsed(), 30000) << "not woken by the release";
        EXPECT_TRUE(waiter.TryLock());
    }
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        SingleInstance lock("Veltrana4");
        const char byte = lock.TryLock() ? 1 : 0;
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    while (::read(ready[0], &held, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    ASSERT_EQ(held, 1);
    SingleInstance waiter("Veltrana4");
    ASSERT_FALSE(waiter.TryLock());
    std::thread kill([&] { ::kill(holder, SIGKILL); });
    QElapsedTimer waited;
    waited.start();
    waiter.WaitWhileHeld(60000);
    kill.join();
    EXPECT_LT(waited.elapsed(), 30000) << "not woken by the holder's end";
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(QFile::exists(waiter.LockFilePath())) << "a killed holder leaves its file";
    EXPECT_TRUE(waiter.TryLock());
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

// The holder's note is read by whoever finds the lock held, and only while the holder that wrote
// it holds the lock: a new holder's file, even where a crashed one left its note, has none until
// it writes its own.
TEST_F(SingleInstanceTest, NoteIsTheCurrentHoldersOnly)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    SingleInstance reader("Veltrana4", data.path());
    {
        SingleInstance holder("Veltrana4", data.path());
        EXPECT_EQ(reader.HolderNote(), std::nullopt);
        holder.SetNote("early"); // before the lock: written once it is taken
        ASSERT_TRUE(holder.TryLock());
        EXPECT_EQ(reader.HolderNote(), std::optional<QByteArray>("early"));
        holder.SetNote("endpoint=/run/user/1000/veltrana");
        EXPECT_EQ(reader.HolderNote(), std::optional<QByteArray>("endpoint=/run/user/1000/veltrana"));
        holder.SetNote("endpoint=");
        EXPECT_EQ(reader.HolderNote(), std::optional<QByteArray>("endpoint="));
        // A line break would make a second, false line: no note at all rather than half of one.
        holder.SetNote("endpoint=/a\nendpoint=/b");
        EXPECT_EQ(reader.HolderNote(), std::nullopt);
        EXPECT_FALSE(reader.TryLock());
        holder.SetNote("endpoint=/kept");
    }
    EXPECT_EQ(reader.HolderNote(), std::nullopt);

    // A crashed holder's file, note and all; the next holder starts without one.
    QByteArray lines;
    {
        SingleInstance crashed("Veltrana4", data.path());
        ASSERT_TRUE(crashed.TryLock());
        crashed.SetNote("endpoint=/gone");
        QFile f(crashed.LockFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lines = f.readAll();
    }
    QFile left(reader.LockFilePath());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(lines);
    left.close();
    ASSERT_EQ(reader.HolderNote(), std::optional<QByteArray>("endpoint=/gone"));
    SingleInstance next("Veltrana4", data.path());
    ASSERT_TRUE(next.TryLock());
    EXPECT_EQ(reader.HolderNote(), std::nullopt);
    // It lets go of the lock when told to, file and all, and takes it again.
    next.Release();
    EXPECT_FALSE(QFile::exists(reader.LockFilePath()));
    EXPECT_TRUE(reader.TryLock());
}

// Lines a holder of the lock would write, naming another endpoint.
const QByteArray kPlantedNote = "1\nVeltrana4\nhost\n\n\nendpoint=/tmp/someone-else\n";

void WritePlanted(const QString& file, QFileDevice::Permissions permissions)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kPlantedNote);
    f.close();
    EXPECT_TRUE(QFile::setPermissions(file, permissions));
}

// A note is read only from a plain file of this user that nobody else may write: a file someone
// else could have planted under the lock's name says nothing, and a pipe does not hold the reader
// up.
TEST_F(SingleInstanceTest, NoteIsNotReadFromAFileOthersCouldHavePlanted)
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(data.isValid() && elsewhere.isValid());
    SingleInstance reader("Veltrana4", data.path());
    const QString path = reader.LockFilePath();
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const struct
    {
        const char* name;
        std::function<void()> plant;
    } rows[] = {
        { "a symbolic link to a file with a note",
            [&] {
                WritePlanted(elsewhere.filePath("note"), ownerOnly);
                EXPECT_TRUE(QFile::link(elsewhere.filePath("note"), path));
            } },
        { "a file the group may write", [&] { WritePlanted(path, ownerOnly | QFile::WriteGroup); } },
        { "a file others may write", [&] { WritePlanted(path, ownerOnly | QFile::WriteOther); } },
        { "a pipe", [&] { EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); } },
        { "a folder", [&] { EXPECT_TRUE(QDir().mkdir(path)); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.plant();
        EXPECT_EQ(reader.HolderNote(), std::nullopt);
        QFile::remove(path);
        QDir().rmdir(path);
    }
    // The same lines in a file of this user's own are a note.
    WritePlanted(path, ownerOnly);
    EXPECT_EQ(reader.HolderNote(), std::optional<QByteArray>("endpoint=/tmp/someone-else"));
}

// Nor from a file of another user, which only root can make.
TEST_F(SingleInstanceTest, NoteIsNotReadFromAFileOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    SingleInstance reader("Veltrana4", data.path());
    const QString path = reader.LockFilePath();
    WritePlanted(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    EXPECT_EQ(reader.HolderNote(), std::nullopt);
}

} // namespace
