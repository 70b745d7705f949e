/*
 * Works from an app's folder name alone: the getters all go through ReadAppValue, which looks up
 * one key in the descriptor text, while the other functions build paths and messages or deal with
 * processes. AppFolder joins whatever name it gets, so ReadAppValue, EndAppProcesses and
 * RemoveAppFolder each test the name with IsInstallName before they touch anything.
 */
#include "apps/ModAppLoader.h"

#include "platform/AppPath.h"
#include "platform/InstallName.h"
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

// Three backslashes once unescaped; AppMessage closes both of its fields with them.
const QString kT = QStringLiteral("\\\\\\");

} // namespace

QString ReadAppValue(const QString& name, const QString& key)
{
    if (!platform::IsInstallName(name))
        return {};
    return platform::KeyValue(shell::AppDescriptorText(name), key);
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
    // "Notes.EXE" is looked up as "Notes"; a bare ".exe" becomes empty and gives false below.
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

QStringList AppFolderNames()
{
    return shell::AppFolderNames();
}

QString AppMessage(const QString& name, const QString& word)
{
    return QStringLiteral("veltranasendtoapp://NAME=") + name + kT + QStringLiteral("MSG=") + word + kT;
}

QList<qint64> EndAppProcesses(const QString& name)
{
    if (!platform::IsInstallName(name))
        return {};
    const QFileInfo folderInfo(AppFolder(name));
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return {};
    const QString folder = folderInfo.canonicalFilePath() + QLatin1Char('/');
    const qint64 self = ::getpid();
    QList<qint64> ended;
    for (const qint64 pid : platform::ProcessIdsRunningInside(folder)) {
        // The browser's own process is passed over, since it may itself match the folder. A
        // process that has already gone, or that may not be signalled, makes kill fail and is left
        // out of the result.
        if (pid != self && ::kill(pid_t(pid), SIGKILL) == 0)
            ended.append(pid);
    }
    return ended;
}

bool RemoveAppFolder(const QString& name)
{
    if (!platform::IsInstallName(name))
        return false;
    return shell::DeleteFolder(AppFolder(name), false, AppsFolder());
}

} // namespace apps
