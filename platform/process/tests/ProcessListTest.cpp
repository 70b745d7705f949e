#include "platform/process/ProcessList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;

namespace {

// A copy of /bin/sleep under a long name that /proc/<pid>/comm would cut at 15 characters.
class ProcessListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The kernel names a running program by its real path.
        // Its own name for each test process: the cases run side by side and look for it by name.
        m_program = QFileInfo(m_dir.path()).canonicalFilePath()
                    + QStringLiteral("/VeltranaDownloaderTestSleep%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(QFile::copy("/bin/sleep", m_program));
        QFile::setPermissions(m_program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.kill();
            m_child.waitForFinished(2000);
        }
    }

    QTemporaryDir m_dir;
    QString m_program;
    QProcess m_child;
};

TEST_F(ProcessListTest, FindsAProgramByItsFullFileName)
{
    const QString name = QFileInfo(m_program).fileName();
    EXPECT_FALSE(IsProgramRunning(name));
    m_child.start(m_program, {"30"});
    ASSERT_TRUE(m_child.waitForStarted(2000));

    EXPECT_TRUE(IsProgramRunning(name));
    EXPECT_TRUE(IsProgramRunning(name.toLower())); // letter case does not count
    EXPECT_EQ(ProcessIdsOf(name), QList<qint64>{m_child.processId()});
    EXPECT_FALSE(IsProgramRunning(name.left(15))); // what comm would have shown
    EXPECT_FALSE(IsProgramRunning(""));

    m_child.kill();
    m_child.waitForFinished(2000);
    EXPECT_FALSE(IsProgramRunning(name));
}

TEST_F(ProcessListTest, ProgramReplacedWhileItRunsKeepsItsPath)
{
    m_child.start(m_program, {"30"});
    ASSERT_TRUE(m_child.waitForStarted(2000));
    const qint64 pid = m_child.processId();
    EXPECT_EQ(ExecutablePath(pid), m_program);

    // An in-place upgrade: a new file takes the old one's name while the old program runs.
    const QString next = m_program + ".new";
    ASSERT_TRUE(QFile::copy("/bin/sleep", next));
    ASSERT_TRUE(QFile::remove(m_program));
    ASSERT_TRUE(QFile::rename(next, m_program));

    EXPECT_EQ(ExecutablePath(pid), m_program);
    EXPECT_TRUE(RunsProgramAt(pid, m_program));
    EXPECT_EQ(ProcessIdsOfProgramAt(m_program), QList<qint64>{pid});
    EXPECT_EQ(ProcessIdsOf(QFileInfo(m_program).fileName()), QList<qint64>{pid});
}

TEST_F(ProcessListTest, ProgramAtAPathIsThatFileOnly)
{
    // The same program under the same name in another folder is another program.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString twin = other.path() + "/" + QFileInfo(m_program).fileName();
    ASSERT_TRUE(QFile::copy(m_program, twin));
    QFile::setPermissions(twin, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    QProcess twinProcess;
    twinProcess.start(twin, {"30"});
    ASSERT_TRUE(twinProcess.waitForStarted(2000));

    EXPECT_TRUE(ProcessIdsOfProgramAt(m_program).isEmpty());
    m_child.start(m_program, {"30"});
    ASSERT_TRUE(m_child.waitForStarted(2000));
    EXPECT_EQ(ProcessIdsOfProgramAt(m_program), QList<qint64>{m_child.processId()});
    EXPECT_FALSE(RunsProgramAt(twinProcess.processId(), m_program));
    EXPECT_TRUE(ProcessIdsOfProgramAt(m_program.toLower()).isEmpty()); // letter case counts
    EXPECT_TRUE(ProcessIdsOfProgramAt("").isEmpty());
    EXPECT_EQ(ExecutablePath(0), QString());

    twinProcess.kill();
    twinProcess.waitForFinished(2000);
}

// The program's very file counts, not its name or its path: reached through a link or a second
// name it is that program; a twin under the same name elsewhere is not, nor is a new file that
// took its name after the start.
TEST_F(ProcessListTest, RunsProgramFileIsTheFileItself)
{
    m_child.start(m_program, {"30"});
    ASSERT_TRUE(m_child.waitForStarted(2000));
    const qint64 pid = m_child.processId();
    EXPECT_TRUE(RunsProgramFile(pid, m_program));
    const QString link = m_dir.path() + "/link";
    ASSERT_TRUE(QFile::link(m_program, link));
    EXPECT_TRUE(RunsProgramFile(pid, link));
    const QString second = m_dir.path() + "/second";
    ASSERT_EQ(::link(QFile::encodeName(m_program).constData(), QFile::encodeName(second).constData()), 0);
    EXPECT_TRUE(RunsProgramFile(pid, second));

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString twin = other.path() + "/" + QFileInfo(m_program).fileName();
    ASSERT_TRUE(QFile::copy(m_program, twin));
    EXPECT_FALSE(RunsProgramFile(pid, twin));
    EXPECT_FALSE(RunsProgramFile(pid, QString()));
    EXPECT_FALSE(RunsProgramFile(0, m_program));

    const QString next = m_program + ".new";
    ASSERT_TRUE(QFile::copy("/bin/sleep", next));
    ASSERT_TRUE(QFile::remove(m_program));
    ASSERT_TRUE(QFile::rename(next, m_program));
    EXPECT_FALSE(RunsProgramFile(pid, m_program));
    EXPECT_TRUE(RunsProgramFile(pid, second)); // the file it runs, still there under that name
}

TEST_F(ProcessListTest, AnotherUsersCopyIsNotOurs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a program as another user needs root";
    // Everyone may run the copy; it runs as "nobody".
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                            | QFile::ExeOther);
    QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                         | QFile::ExeOther);
    m_child.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(127);
    });
    m_child.start(m_program, {"30"});
    ASSERT_TRUE(m_child.waitForStarted(2000));
    // Wait until the child runs the program (not the forked copy of this test).
    QDeadlineTimer deadline(5000);
    while (ExecutablePath(m_child.processId()) != m_program && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(ExecutablePath(m_child.processId()), m_program);

    EXPECT_TRUE(ProcessIdsOf(QFileInfo(m_program).fileName()).contains(m_child.processId()));
    EXPECT_FALSE(RunsProgramAt(m_child.processId(), m_program));
    EXPECT_TRUE(ProcessIdsOfProgramAt(m_program).isEmpty());
}

TEST_F(ProcessListTest, FindsItselfByExecutableName)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(ProcessIdsOf(self).contains(qint64(::getpid())));
    EXPECT_TRUE(RunsProgramAt(::getpid(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()));
}

// Both ways of starting a program: from a copy of this process, and spawned.
struct Starter
{
    const char* name;
    bool (*start)(const QString&, const QStringList&, const QString&);
};

class ProgramStartTest : public ProcessListTest, public ::testing::WithParamInterface<Starter>
{
};

// The state letter and the session of every child of this process, from /proc.
QList<QPair<char, qint64>> Children()
{
    QList<QPair<char, qint64>> children;
    for (qint64 pid : AllProcessIds()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 3 && fields.at(1).toLongLong() == ::getpid())
            children.append({ fields.at(0).at(0), fields.at(3).toLongLong() });
    }
    return children;
}

TEST_P(ProgramStartTest, PassesArgumentsWithoutAShellInItsOwnSessionAndLeavesNoZombie)
{
    // A script that records its working folder, its session and its arguments, one per line.
    const QString script = m_dir.path() + "/record";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\npwd > part.txt\ncut -d' ' -f6 /proc/$$/stat >> part.txt\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> part.txt; done\nmv part.txt out.txt\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    const QString message = "veltranadownload://ID=1\\\\\\URL=http://127.0.0.1/a b;$(touch x)\\\\\\";
    ASSERT_TRUE(GetParam().start(script, { message }, m_dir.path()));

    QDeadlineTimer deadline(3000);
    QStringList lines;
    while (lines.size() < 3 && !deadline.hasExpired()) {
        QThread::msleep(10);
        QFile out(m_dir.path() + "/out.txt");
        if (out.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(QFileInfo(lines[0]).canonicalFilePath(), QFileInfo(m_dir.path()).canonicalFilePath());
    EXPECT_NE(lines[1].toLongLong(), qint64(::getsid(0)));
    EXPECT_EQ(lines[2], message);
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/x"));
    // Once it has ended, nothing of it is left among this process's children.
    QDeadlineTimer gone(3000);
    while (!Children().isEmpty() && !gone.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(Children().isEmpty());
}

TEST_P(ProgramStartTest, RefusesMissingOrNonExecutableFiles)
{
    EXPECT_FALSE(GetParam().start(m_dir.path() + "/VeltranaManager", {}, m_dir.path()));
    const QString plain = m_dir.path() + "/plain";
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(GetParam().start(plain, {}, m_dir.path()));
    EXPECT_FALSE(GetParam().start(m_dir.path(), {}, m_dir.path())); // a folder
}

INSTANTIATE_TEST_SUITE_P(Starters, ProgramStartTest,
    ::testing::Values(Starter { "Detached", &StartProgram }, Starter { "Spawned", &SpawnProgram }),
    [](const ::testing::TestParamInfo<Starter>& info) { return std::string(info.param.name); });

} // namespace
