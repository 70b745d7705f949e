#include "pageview/DownloadLinks.h"

namespace pageview {

const QStringList& DownloadExtensions()
{
    static const QStringList list = {
        QStringLiteral(".rar"), QStringLiteral(".zip"), QStringLiteral(".exe"), QStringLiteral(".doc"),
        QStringLiteral(".tar"), QStringLiteral(".ocx"), QStringLiteral(".iso"), QStringLiteral(".7z"),
        QStringLiteral(".msi"), QStringLiteral(".apk"), QStringLiteral(".jar"), QStringLiteral(".avi"),
        QStringLiteral(".mp3"), QStringLiteral(".wma"), QStringLiteral(".wmv"), QStringLiteral(".wmp"),
        QStringLiteral(".rm"),  QStringLiteral(".rmvb"), QStringLiteral(".msu"),
    };
    return list;
}

namespace {

// Where the part after the host starts: past "scheme://" and the host (with any user and
// port), at the first '/', '?' or '#'. An address without "://" is a host or path typed
// bare, so its first segment counts as the host as well.
int PathStart(const QString& address)
{
    int start = address.indexOf(QLatin1String("://"));
    start = start < 0 ? 0 : start + 3;
    for (int i = start; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u'/' || c == u'?' || c == u'#')
            return i;
    }
    return address.size();
}

} // namespace

bool MatchDownloadType(const QString& address, QString* link)
{
    const int from = PathStart(address);
    for (const QString& ext : DownloadExtensions()) {
        int pos = address.indexOf(ext, from, Qt::CaseSensitive);
        while (pos >= 0) {
            const int end = pos + ext.size();
            if (end >= address.size() || !address.at(end).isLetterOrNumber()) {
                if (link)
                    *link = address.left(end);
                return true;
            }
            pos = address.indexOf(ext, pos + 1, Qt::CaseSensitive);
        }
    }
    return false;
}

} // namespace pageview
