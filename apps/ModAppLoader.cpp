#include "apps/ModAppLoader.h"

#include "platform/AppPath.h"
#include "platform/TextFile.h"
#include "platform/process/ProcessList.h"
#include "shell/ThemeFiles.h"
#include "shell/data/AppFolderList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace apps {
namespace {

const QString kT = QStringLiteral("\\\\\\");

// "path" lies strictly inside "folder" (both canonical, folder with a trailing '/').
bool Inside(const QString& path, const QString& folder)
{
    return !path.isEmpty() && path.size() > folder.size() && path.startsWith(folder);
}

bool OwnedByUs(const QByteArray& pid)
{
    struct stat info;
    return ::stat(("/proc/" + pid).constData(), &info) == 0 && info.st_uid == ::geteuid();
}

// The arguments of process `pid` (NUL separated in /proc), without the program itself.
QStringList Arguments(const QByteArray& pid)
{
    QFile file(QString::fromLatin1("/proc/" + pid + "/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> parts = file.read(64 * 1024).split('\0');
    QStringList args;
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (!parts[i].isEmpty())
            args.append(QFile::decodeName(parts[i]));
    return args;
}

} // namespace

QString ReadAppValue(const QString& name, const QString& key)
{
    if (!IsUsableAppName(name))
        return {};
    const QFileInfo file(AppFolder(name) + QStringLiteral("app.ini"));
    // Only a plain, visible file counts (a hidden descriptor is not looked at).
    if (!file.isFile() || file.isHidden())
        return {};
    return platform::KeyValue(platform::ReadAnsiFile(file.filePath()), key);
}

QString GetAppType(const QString& name)
{
    return ReadAppValue(name, QStringLiteral("type="));
}
QString GetAppUrl(const QString& name)
{
    return ReadAppValue(name, QStringLiteral("url="));
}
QString GetAppVersion(const QString& name)
{
    return ReadAppValue(name, QStringLiteral("version="));
}
QString GetAppCompany(const QString& name)
{
    return ReadAppValue(name, QStringLiteral("company="));
}
QString GetAppAutorun(const QString& name)
{
    return ReadAppValue(name, QStringLiteral("autorun="));
}

bool IsProcessRunning(const QString& exeName)
{
    QString name = exeName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    return platform::IsProgramRunning(name);
}

QString AppsFolder()
{
    return platform::AppFile(QStringLiteral("Apps\\"));
}

QString AppFolder(const QString& name)
{
    return AppsFolder() + name + QLatin1Char('/');
}

bool IsUsableAppName(const QString& name)
{
    return shell::IsUsableAppName(name);
}

QStringList AppFolderNames()
{
    return shell::AppFolderNames();
}

QString AppMessage(const QString& name, const QString& word)
{
    return QStringLiteral("veltranasendtoapp://NAME=") + name + kT + QStringLiteral("MSG=") + word + kT;
}

int EndAppProcesses(const QString& name)
{
    if (!IsUsableAppName(name))
        return 0;
    const QFileInfo folderInfo(AppFolder(name));
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return 0;
    const QString folder = folderInfo.canonicalFilePath() + QLatin1Char('/');
    const qint64 self = ::getpid();
    int ended = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == self)
            continue;
        const QByteArray id = entry.toLatin1();
        if (!OwnedByUs(id))
            continue;
        bool ours = Inside(platform::ExecutablePath(pid), folder);
        if (!ours) {
            // An interpreter running a script of the app: an argument that names a file inside.
            const QString cwd = QFileInfo(QString::fromLatin1("/proc/" + id + "/cwd")).symLinkTarget();
            for (const QString& arg : Arguments(id)) {
                if (arg.startsWith(QLatin1Char('-')))
                    continue;
                const QFileInfo file(
                    QDir::isAbsolutePath(arg) || cwd.isEmpty() ? arg : cwd + QLatin1Char('/') + arg);
                if (file.isFile() && Inside(file.canonicalFilePath(), folder)) {
                    ours = true;
                    break;
                }
            }
        }
        if (ours && ::kill(pid_t(pid), SIGKILL) == 0)
            ++ended;
    }
    return ended;
}

bool RemoveAppFolder(const QString& name)
{
    if (!IsUsableAppName(name))
        return false;
    return shell::DeleteFolder(AppFolder(name), false, AppsFolder());
}

} // namespace apps
