/*
 * Builds the report texts of a download as one string: the reply scheme, then KEY=value fields
 * that each close with the terminator. Progress, Success and Failure all begin with Head, and
 * their optional fields go through Field, so a field without a value leaves no trace in the
 * report.
 */
#include "companions/common/DownloadReports.h"

namespace companions {
namespace {

const QString End = QStringLiteral("\\\\\\");

QString Head(const QString& scheme, const QString& id)
{
    return scheme + QStringLiteral("ID=") + id + End;
}

// An optional field; its value never carries the terminator or a line break.
QString Field(const char* key, QString value)
{
    if (value.isEmpty())
        return QString();
    // Dropping every backslash, not just runs of three, keeps a value from forming the terminator
    // together with the one that follows it: a\\\b becomes ab.
    value.remove(QLatin1Char('\\'));
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return QLatin1String(key) + QLatin1Char('=') + value + End;
}

} // namespace

QString DownloadReports::ReplySchemeFor(const QString& message)
{
    static const struct {
        const char* request;
        const char* reply;
    } schemes[] = {
        {"veltranadownload://", "veltranadownloaderback://"},
        {"veltranainstallapp://", "veltranainstallappback://"},
        {"veltranadownloadtheme://", "veltranadownloadthemeback://"},
    };
    for (const auto& s : schemes) {
        if (message.startsWith(QLatin1String(s.request), Qt::CaseSensitive))
            return QLatin1String(s.reply);
    }
    return QString();
}

QString DownloadReports::Progress(const QString& scheme, const QString& id, int percent, qint64 speed,
                                  qint64 total, const QString& name)
{
    // With id 7, 42 percent, speed 1000, total 5000 and no name, the scheme is followed by ID=7,
    // PGS=42, SPD=1000, SIZE=5000 and TP=Downloading, and the text ends there.
    return Head(scheme, id) + QStringLiteral("PGS=") + QString::number(percent) + End + QStringLiteral("SPD=")
        + QString::number(speed) + End + QStringLiteral("SIZE=") + QString::number(total) + End
        + QStringLiteral("TP=Downloading") + End + Field("NAME", name);
}

QString DownloadReports::Success(const QString& scheme, const QString& id, qint64 total, const QString& path)
{
    return Head(scheme, id) + QStringLiteral("PGS=100") + End + QStringLiteral("SPD=0") + End
        + QStringLiteral("SIZE=") + QString::number(total) + End + QStringLiteral("TP=success") + End
        + QStringLiteral("PATH=") + path + End;
}

QString DownloadReports::Failure(const QString& scheme, const QString& id, int percent, qint64 total,
                                 const QString& why, const QString& name)
{
    return Head(scheme, id) + QStringLiteral("PGS=") + QString::number(percent) + End
        + QStringLiteral("SPD=0") + End + QStringLiteral("SIZE=") + QString::number(total) + End
        + QStringLiteral("TP=failed") + End + Field("ERR", why) + Field("NAME", name);
}

} // namespace companions
