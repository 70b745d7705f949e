/*
 * Lists the app folders and reads small key files through a cache shared by the whole process.
 * AppDescriptorText checks the name, builds the path and hands it to CachedKeyFileText, which
 * stats the file and reads it again unless a settled entry still matches. One mutex is held from
 * the stat through the read, so callers on several threads wait for each other.
 */
#include "shell/data/AppFolderList.h"

#include "platform/AnsiCodec.h"
#include "platform/AppPath.h"
#include "platform/InstallName.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <sys/stat.h>
#include <time.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace shell {

QStringList AppFolderNames()
{
    QStringList names;
    const QDir apps(platform::AppFile(QStringLiteral("Apps\\")));
    if (!apps.exists())
        return names;
    const QFileInfoList entries
        = apps.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink() && platform::IsInstallName(entry.fileName()))
            names.append(entry.fileName());
    }
    // Names equal but for case fall back to an exact compare, so "App" comes before "app" whatever
    // order the disk gave.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace shell

namespace shell {
namespace {

struct Descriptor {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modified = 0; // ns
    qint64 changed = 0;  // ns
    // Read long enough after its last change: a change within the file system's clock step
    // afterwards would leave its size and times as they were, so a fresh file is read each time.
    bool settled = false;
    QString text;
};

// The change time catches an edit that kept the size and put the old modification time back.
bool SameFile(const Descriptor& d, const struct stat& info)
{
    return d.device == info.st_dev && d.inode == info.st_ino && d.size == info.st_size
        && d.modified == qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec
        && d.changed == qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

} // namespace

// Entries are keyed by path alone, so one path needs the same maxBytes on each call.
QString CachedKeyFileText(const QString& path, qint64 maxBytes)
{
    static QMutex lock;
    static QHash<QString, Descriptor> known;
    const QByteArray file = QFile::encodeName(path);
    struct stat info;
    QMutexLocker locked(&lock);
    if (path.isEmpty() || ::stat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        known.remove(path);
        return {};
    }
    const auto it = known.constFind(path);
    if (it != known.constEnd() && it->settled && SameFile(*it, info))
        return it->text;
    // These stamps come from before the read: if the file changes in between, the next stat
    // differs and the text is read again.
    Descriptor d;
    d.device = info.st_dev;
    d.inode = info.st_ino;
    d.size = info.st_size;
    d.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    d.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A file changed at 10.0 s is not settled when read at 11.5 s but is at 12.5 s; a stamp ahead
    // of the clock gives a negative age, so not settled.
    d.settled = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - qMax(d.modified, d.changed) > 2000000000LL;
    QFile in;
    if (platform::OpenRegularFile(in, path))
        d.text = platform::FromAnsi(in.read(maxBytes));
    known.insert(path, d);
    return d.text;
}

QString AppDescriptorText(const QString& name)
{
    if (!platform::IsInstallName(name))
        return {};
    return CachedKeyFileText(platform::AppFile(QStringLiteral("Apps\\")) + name + QStringLiteral("/app.ini"),
        kAppDescriptorMaxBytes);
}

} // namespace shell
