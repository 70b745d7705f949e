#include "platform/process/ProcessList.h"

#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString ExecutablePathOf(const QByteArray& pid)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + pid + "/exe";
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    QByteArray path(target, int(n));
    // A program whose file was replaced while it runs (an in-place upgrade) is still that program.
    static const QByteArray deleted = " (deleted)";
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return QFile::decodeName(path);
}

// File name of the executable of process `pid`, "" when it cannot be read.
QString ExecutableName(const QByteArray& pid)
{
    const QString path = ExecutablePathOf(pid);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The owner of /proc/<pid> is the process's effective user.
bool OwnedByThisUser(const QByteArray& pid)
{
    struct stat info;
    if (::stat(("/proc/" + pid).constData(), &info) != 0)
        return false;
    return info.st_uid == ::geteuid();
}

QList<QByteArray> ProcessEntries()
{
    QList<QByteArray> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = ::readdir(proc)) {
        const char* name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        bool digits = true;
        for (const char* c = name; *c && digits; ++c)
            digits = *c >= '0' && *c <= '9';
        if (digits)
            pids.append(QByteArray(name));
    }
    ::closedir(proc);
    return pids;
}

bool RunsAt(const QByteArray& pid, const QString& executablePath)
{
    return ExecutablePathOf(pid) == executablePath && OwnedByThisUser(pid);
}

bool Inside(const QString& path, const QString& folder)
{
    return !path.isEmpty() && path.size() > folder.size() && path.startsWith(folder);
}

// The arguments of process `pid` (NUL separated in /proc), the program's own name first; only
// the first `count` are wanted.
QList<QByteArray> Arguments(const QByteArray& pid, int count)
{
    QFile file(QString::fromLatin1("/proc/" + pid + "/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> parts = file.read(16 * 1024).split('\0');
    if (parts.size() > count)
        parts.resize(count);
    return parts;
}

// `argument` as a path from the process's working folder, its folders resolved (its last part
// kept as it is); "" when the folder does not exist.
QString ResolvedPath(const QByteArray& argument, const QString& cwd)
{
    if (argument.isEmpty())
        return {};
    QString path = QFile::decodeName(argument);
    if (!path.startsWith(QLatin1Char('/'))) {
        if (cwd.isEmpty())
            return {};
        path = cwd + QLatin1Char('/') + path;
    }
    const QFileInfo info(path);
    const QString dir = info.absoluteDir().canonicalPath();
    if (dir.isEmpty() || info.fileName().isEmpty())
        return {};
    return dir == QLatin1String("/") ? dir + info.fileName() : dir + QLatin1Char('/') + info.fileName();
}

// True when `name` (a program's file name) is the interpreter's name `wanted` or that name with a
// version after it ("python3.11" for "python3"), as an interpreter's links name its program.
bool NamesInterpreter(const QString& name, const QString& wanted)
{
    if (wanted.isEmpty() || !name.startsWith(wanted))
        return false;
    const QStringView rest = QStringView(name).mid(wanted.size());
    if (rest.isEmpty())
        return true;
    if (!rest.front().isDigit() && rest.front() != QLatin1Char('.') && rest.front() != QLatin1Char('-'))
        return false;
    for (const QChar c : rest)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    return true;
}

// True when `script` is a file beginning with "#!" whose interpreter process `pid` runs: its
// executable is that interpreter (as the kernel starts it, or as "#!/usr/bin/env name" finds it on
// the path), or the process says it is (its own name, the first argument, names the interpreter:
// a launcher such as a version manager's shim may have started the interpreter from elsewhere, and
// "env" looks on the path the app was started with, not the browser's).
bool ScriptRunBy(const QString& script, const QString& executable, const QByteArray& argumentZero)
{
    const QFileInfo info(script);
    if (!info.isFile())
        return false; // never a pipe or a device: opening one could wait for ever
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(256);
    if (!head.startsWith("#!"))
        return false;
    const QList<QByteArray> words = head.mid(2).split('\n').first().simplified().split(' ');
    if (words.isEmpty() || words.first().isEmpty())
        return false;
    const QString interpreter = QFile::decodeName(words.first());
    const QString calledAs = QFileInfo(QFile::decodeName(argumentZero)).fileName();
    const QString runs = QFileInfo(executable).fileName();
    if (QFileInfo(interpreter).fileName() == QLatin1String("env")) {
        qsizetype i = 1;
        while (i < words.size() && words[i].startsWith('-'))
            ++i;
        if (i >= words.size())
            return false;
        const QString name = QFile::decodeName(words[i]);
        if (name.contains(QLatin1Char('/')))
            return QFileInfo(name).canonicalFilePath() == executable;
        if (runs == name || calledAs == name || NamesInterpreter(runs, name))
            return true;
        const QString found = QStandardPaths::findExecutable(name);
        return !found.isEmpty() && QFileInfo(found).canonicalFilePath() == executable;
    }
    if (QFileInfo(interpreter).canonicalFilePath() == executable)
        return true;
    // An interpreter that is itself a launcher: the process it ends in keeps the name.
    const QString interpreterName = QFileInfo(interpreter).fileName();
    return calledAs == interpreterName || NamesInterpreter(runs, interpreterName);
}

} // namespace

QString ProgramFileInside(qint64 pid, const QString& folder)
{
    if (pid <= 0 || folder.isEmpty() || !folder.endsWith(QLatin1Char('/')))
        return {};
    const QByteArray id = QByteArray::number(pid);
    const QString executable = ExecutablePathOf(id);
    if (executable.isEmpty() || !OwnedByThisUser(id))
        return {};
    if (Inside(executable, folder))
        return executable;
    const QList<QByteArray> args = Arguments(id, 3);
    if (args.isEmpty())
        return {};
    const QString cwd = QFileInfo(QString::fromLatin1("/proc/" + id + "/cwd")).symLinkTarget();
    // Started through a link inside the folder.
    const QString started = ResolvedPath(args.first(), cwd);
    if (Inside(started, folder) && QFileInfo(started).canonicalFilePath() == executable)
        return started;
    // A script inside the folder that this interpreter runs.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString script = ResolvedPath(args[i], cwd);
        if (Inside(script, folder) && ScriptRunBy(script, executable, args.first()))
            return script;
    }
    return {};
}

bool HasCommandLine(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QList<QByteArray> args = Arguments(QByteArray::number(pid), 1);
    return !args.isEmpty() && !args.first().isEmpty();
}

QList<qint64> ProcessIdsRunningInside(const QString& folder)
{
    QList<qint64> ids;
    for (const QByteArray& pid : ProcessEntries()) {
        if (!ProgramFileInside(pid.toLongLong(), folder).isEmpty())
            ids.append(pid.toLongLong());
    }
    return ids;
}

QList<qint64> AllProcessIds()
{
    QList<qint64> ids;
    for (const QByteArray& pid : ProcessEntries())
        ids.append(pid.toLongLong());
    return ids;
}

QString ExecutablePath(qint64 pid)
{
    return pid > 0 ? ExecutablePathOf(QByteArray::number(pid)) : QString();
}

bool RunsProgramAt(qint64 pid, const QString& executablePath)
{
    return pid > 0 && !executablePath.isEmpty() && RunsAt(QByteArray::number(pid), executablePath);
}

FileIdentity ProgramFileOf(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QByteArray id = QByteArray::number(pid);
    // stat follows the process's link to the program it runs, even one removed or replaced since.
    struct stat running;
    if (::stat(("/proc/" + id + "/exe").constData(), &running) != 0 || !OwnedByThisUser(id))
        return {};
    return {quint64(running.st_dev), quint64(running.st_ino)};
}

FileIdentity FileAt(const QString& path)
{
    struct stat named;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return {};
    return {quint64(named.st_dev), quint64(named.st_ino)};
}

bool RunsProgramFile(qint64 pid, const QString& executablePath)
{
    const FileIdentity running = ProgramFileOf(pid);
    return running.IsKnown() && running == FileAt(executablePath);
}

QList<qint64> ProcessIdsOfProgramAt(const QString& executablePath)
{
    QList<qint64> ids;
    if (executablePath.isEmpty())
        return ids;
    for (const QByteArray& pid : ProcessEntries()) {
        if (RunsAt(pid, executablePath))
            ids.append(pid.toLongLong());
    }
    return ids;
}

QList<qint64> ProcessIdsOf(const QString& executableFileName)
{
    QList<qint64> ids;
    if (executableFileName.isEmpty())
        return ids;
    for (const QByteArray& pid : ProcessEntries()) {
        if (ExecutableName(pid).compare(executableFileName, Qt::CaseInsensitive) == 0)
            ids.append(pid.toLongLong());
    }
    return ids;
}

bool IsProgramRunning(const QString& executableFileName)
{
    return !ProcessIdsOf(executableFileName).isEmpty();
}

bool StartProgram(const QString& program, const QStringList& arguments,
                  const QString& workingFolder)
{
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setProcessEnvironment(UserEnvironment());
    return process.startDetached();
}

bool OpenOnTheDesktop(const QString& address)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && !address.isEmpty() && StartProgram(opener, { address }, QDir::homePath());
}

namespace {

// posix_spawn of `path` with `argv0` first among the arguments; `keepOpen` (when not -1) is left
// open in the program, its close-on-exec flag cleared there.
bool Spawn(const QByteArray& path, const QString& argv0, const QStringList& arguments, const QString& workingFolder,
           int keepOpen)
{
    const QByteArray folder = QFile::encodeName(workingFolder);
    std::vector<QByteArray> words{ QFile::encodeName(argv0) };
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // A descriptor duplicated onto itself loses its close-on-exec flag in the child only.
    if (keepOpen >= 0)
        posix_spawn_file_actions_adddup2(&actions, keepOpen, keepOpen);
    // As a detached start has it: a session of its own, and a broken pipe ending it again (the
    // web engine ignores that signal in this process).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    // The user's own environment, not this process's (see UserEnvironment).
    QList<QByteArray> variables = UserEnvironmentLines();
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

bool SpawnProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return Spawn(QFile::encodeName(info.absoluteFilePath()), info.absoluteFilePath(), arguments, workingFolder, -1);
}

bool SpawnOpenProgram(int fd, const QString& name, const QStringList& arguments, const QString& workingFolder)
{
    if (fd < 0)
        return false;
    // The kernel runs the file the descriptor holds open; a script's interpreter reads it through
    // the same path, which is why the descriptor stays open in the program.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    return Spawn(path, name, arguments, workingFolder, fd);
}

} // namespace platform
