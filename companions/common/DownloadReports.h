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

    // scheme ID=<id>\\\PGS=<percent>\\\SPD=<speed>\\\SIZE=<total>\\\TP=Downloading\\\ .
    static QString Progress(const QString& scheme, const QString& id, int percent, qint64 speed, qint64 total);
    // scheme ID=<id>\\\PGS=100\\\SPD=0\\\SIZE=<total>\\\TP=success\\\PATH=<file>\\\ .
    static QString Success(const QString& scheme, const QString& id, qint64 total, const QString& path);
    // scheme ID=<id>\\\PGS=<percent>\\\SPD=0\\\SIZE=<total>\\\TP=failed\\\ .
    static QString Failure(const QString& scheme, const QString& id, int percent, qint64 total);
};

} // namespace companions
