#pragma once

// Helpers the timing programs share: the load average, a fresh program folder or HOME for each
// start, the end of a started program and the mean / min / max of a series.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <vector>

namespace bench {

// The load average of the last 1, 5 and 15 minutes, "?" when it cannot be read.
inline QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Copies the folder `from` with all it holds into `to`.
inline bool CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Makes `to` a program folder of Veltrana4: the browser and its manager copied (a copy, not a link:
// the program folder is the folder of the executable itself) with the Theme folder beside them.
// `folder` is another build's program folder to copy; when empty, this build's binaries are
// copied with the Theme folder beside the browser's.
inline bool MakeProgramFolder(const QString& to, const QString& folder, const QString& buildBrowser,
    const QString& buildManager)
{
    const QString from = folder.isEmpty() ? QFileInfo(buildBrowser).absolutePath() : folder;
    const QString browser = folder.isEmpty() ? buildBrowser : folder + QStringLiteral("/Veltrana4");
    const QString manager = folder.isEmpty() ? buildManager : folder + QStringLiteral("/VeltranaManager");
    if (!QFile::copy(browser, to + QStringLiteral("/Veltrana4"))
        || !QFile::copy(manager, to + QStringLiteral("/VeltranaManager"))
        || !CopyFolder(from + QStringLiteral("/Theme"), to + QStringLiteral("/Theme")))
        return false;
    for (const char* f : { "/Veltrana4", "/VeltranaManager" })
        QFile::setPermissions(to + QLatin1String(f), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// This program's environment with HOME and the XDG folders in `home`: a fresh profile.
inline QProcessEnvironment FreshHome(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    return env;
}

// Asks `p` to end, and kills it when it has not after `graceMs`.
inline void End(QProcess& p, int graceMs = 5000)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(graceMs)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// A series of figures, shown as mean, min and max.
struct Spread
{
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    QString Text(const char* unit = "ms") const
    {
        if (values.empty())
            return QStringLiteral("-");
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("mean %1 %2, min %3, max %4 (%5 runs)")
            .arg(Mean(), 0, 'f', 1)
            .arg(QLatin1String(unit))
            .arg(*lo, 0, 'f', 1)
            .arg(*hi, 0, 'f', 1)
            .arg(values.size());
    }
    double Mean() const
    {
        double sum = 0;
        for (double v : values)
            sum += v;
        return values.empty() ? 0 : sum / double(values.size());
    }
};

} // namespace bench
