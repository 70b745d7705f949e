#include "platform/process/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
