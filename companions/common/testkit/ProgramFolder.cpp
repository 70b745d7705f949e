/*
 * Sets up a throwaway program folder for a test, fills it with built programs and stubs, starts
 * them there and kills them at the end. The constructor points VELTRANA_RUNTIME_DIR at a private
 * folder, and processes started later inherit that, so the object has to exist before they do.
 * Start records each process id for the destructor, which also searches for processes it was never
 * told about, and only then puts the variable back.
 */
#include "ProgramFolder.h"

#include "platform/process/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

ProgramFolder::ProgramFolder()
    : m_oldRuntime(qgetenv("VELTRANA_RUNTIME_DIR"))
{
    QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

ProgramFolder::~ProgramFolder()
{
    for (qint64 pid : m_started)
        Kill(pid);
    // Workers and apps started by a manager of this folder end with it; make sure none outlives
    // the test (one left running would also hold the test's output open for whoever reads it).
    for (const QString& name : {QStringLiteral("VeltranaDownloader"), QStringLiteral("VeltranaManager")}) {
        for (qint64 pid : RunningHere(name))
            Kill(pid);
    }
    // The system reports executables by their resolved path, hence the canonical form. It is empty
    // when the folder no longer exists, and the prefix would then be "/", which covers the whole
    // system.
    const QString canonical = QFileInfo(m_dir.path()).canonicalFilePath();
    if (!canonical.isEmpty()) {
        for (qint64 pid : platform::ProcessIdsRunningInside(canonical + QLatin1Char('/'))) {
            // The test process must not end itself if its own executable lies in the folder.
            if (pid != ::getpid())
                Kill(pid);
        }
    }
    // qgetenv gives an empty value for an unset variable, so unset and empty both end as unset.
    if (m_oldRuntime.isEmpty())
        qunsetenv("VELTRANA_RUNTIME_DIR");
    else
        qputenv("VELTRANA_RUNTIME_DIR", m_oldRuntime);
}

bool ProgramFolder::IsValid() const
{
    return m_dir.isValid() && m_runtime.isValid();
}

QString ProgramFolder::Path() const
{
    return m_dir.path() + QLatin1Char('/');
}

namespace {

bool LinkOrCopy(const QString& from, const QString& to)
{
    // Neither link() nor QFile::copy replaces an existing file, so an older one has to go first.
    QFile::remove(to);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // A hard link cannot cross file systems; a copy serves when the temporary folder is on another
    // one.
    return QFile::copy(from, to);
}

} // namespace

bool ProgramFolder::AddProgram(const QString& name)
{
    return LinkOrCopy(QStringLiteral(VELTRANA_PROGRAM_DIR "/") + name, File(name));
}

bool ProgramFolder::AddStub(const QString& name, const QString& subfolder)
{
    const QString folder = subfolder.isEmpty() ? Path() : File(subfolder + QLatin1Char('/'));
    QDir().mkpath(folder);
    return LinkOrCopy(QStringLiteral(VELTRANA_COMPANION_STUB), folder + name);
}

QString ProgramFolder::StubPath()
{
    return QStringLiteral(VELTRANA_COMPANION_STUB);
}

qint64 ProgramFolder::Start(const QString& relative, const QStringList& arguments)
{
    qint64 pid = 0;
    // A failed start returns 0, which Kill ignores and IsAlive reports as not running.
    if (!QProcess::startDetached(File(relative), arguments, Path(), &pid))
        return 0;
    m_started.append(pid);
    return pid;
}

qint64 ProgramFolder::StartBrowser()
{
    if (!QFileInfo::exists(File(QStringLiteral("Veltrana4"))))
        AddStub(QStringLiteral("Veltrana4"));
    return Start(QStringLiteral("Veltrana4"));
}

bool ProgramFolder::MakeStubsStay(const QString& name)
{
    QFile stay(File(name + QStringLiteral(".stay")));
    // Only the file's existence counts; it stays empty and is closed on return.
    return stay.open(QIODevice::WriteOnly);
}

qint64 ProgramFolder::StartStayingStub(const QString& name)
{
    if (!QFileInfo::exists(File(name)) && !AddStub(name))
        return 0;
    // The stub looks for this file once, when it starts, so it has to be there before Start.
    if (!MakeStubsStay(name))
        return 0;
    return Start(name);
}

bool ProgramFolder::SendFrom(const QString& relative, const QString& socketPath, const QString& text) const
{
    QProcess sender;
    sender.setProgram(File(relative));
    sender.setArguments({QStringLiteral("--send"), socketPath, text});
    sender.start();
    // The stub exits with 0 only after the endpoint accepted the text. The exit status is checked
    // as well, since the code means nothing after a crash.
    return sender.waitForFinished(10000) && sender.exitStatus() == QProcess::NormalExit && sender.exitCode() == 0;
}

void ProgramFolder::Kill(qint64 pid)
{
    // kill() takes 0 and negative numbers as process groups, 0 being the test's own, so they must
    // not get through.
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

bool ProgramFolder::IsAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the process can be signalled.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    // A detached child that ended but was not reaped yet still answers kill(); its state tells.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain ')', so the last one marks its
    // end. In "12 (a) b) Z 1" the state is two characters after it: Z, an ended process not yet
    // reaped.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

QStringList ProgramFolder::StartedLog(const QString& subfolder) const
{
    QFile file(subfolder.isEmpty() ? File(QStringLiteral("started.log"))
                                   : File(subfolder + QStringLiteral("/started.log")));
    // Without a log the list is empty, just as if no stub had written a line.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<qint64> ProgramFolder::RunningHere(const QString& name) const
{
    QList<qint64> here;
    const QString folder = QFileInfo(m_dir.path()).canonicalFilePath() + QLatin1Char('/');
    for (qint64 pid : platform::ProcessIdsOf(name)) {
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        // Both spellings of the folder are accepted, the resolved one and the one it was created
        // under; they differ when the temporary path contains a symbolic link.
        if (exe.startsWith(folder) || exe.startsWith(Path()))
            here.append(pid);
    }
    return here;
}
