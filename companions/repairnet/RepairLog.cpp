/*
 * Builds the log's path from the program folder and appends UTF-8 lines stamped with local time,
 * opening the file anew for each line.
 */
#include "companions/repairnet/RepairLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace companions::repairnet {

RepairLog::RepairLog(const QString& programFolder)
    : m_programFolder(programFolder)
{
}

QString RepairLog::Path() const
{
    return m_programFolder + QStringLiteral("Temp/repairnet.log");
}

void RepairLog::Append(const QString& line) const
{
    if (!QDir().mkpath(m_programFolder + QStringLiteral("Temp")))
        return;
    QFile file(Path());
    // The size is taken before opening: a missing file counts as 0 and is created by Append, while
    // 262145 bytes or more are dropped first.
    const QIODevice::OpenMode mode = file.size() > MaxBytes
                                         ? QIODevice::WriteOnly | QIODevice::Truncate
                                         : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode))
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    file.write((stamp + QStringLiteral(" VeltranaRepairNet: ") + line + QLatin1Char('\n')).toUtf8());
}

} // namespace companions::repairnet
