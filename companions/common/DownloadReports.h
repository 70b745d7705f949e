#pragma once

#include <QString>
#include <QtGlobal>

namespace companions {

// The request schemes a download worker takes (compared with letter case) and the texts of its
// reports. "\\\" below is the three-backslash field terminator.
class DownloadReports
{
public:
    // "veltranadownload://" → "veltranadownloaderback://", "veltranainstallapp://" →
    // "veltranainstallappback://", "veltranadownloadtheme://" → "veltranadownloadthemeback://";
    // the empty text when `message` starts with none of the three request schemes.
    static QString ReplySchemeFor(const QString& message);

    // scheme ID=<id>\\\PGS=<percent>\\\SPD=<speed>\\\SIZE=<total>\\\TP=Downloading\\\ , then
    // NAME=<name>\\\ when the worker chose the file's name (the request gave none).
    static QString Progress(const QString& scheme, const QString& id, int percent, qint64 speed, qint64 total,
                            const QString& name = QString());
    // scheme ID=<id>\\\PGS=100\\\SPD=0\\\SIZE=<total>\\\TP=success\\\PATH=<file>\\\ .
    static QString Success(const QString& scheme, const QString& id, qint64 total, const QString& path);
    // scheme ID=<id>\\\PGS=<percent>\\\SPD=0\\\SIZE=<total>\\\TP=failed\\\ , then the field ERR
    // (why) when the transfer failed on its own (not for a pause or a refused start) and the field
    // NAME as in the progress report, each ended by the terminator.
    static QString Failure(const QString& scheme, const QString& id, int percent, qint64 total,
                           const QString& why = QString(), const QString& name = QString());
};

} // namespace companions
