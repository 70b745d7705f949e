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

bool EndsWithDownloadExtension(QStringView path)
{
    // The compressions a tar archive is commonly served under: "src.tar.gz" is a tar archive too.
    static const QLatin1String compressions[] = {
        QLatin1String(".gz"),
        QLatin1String(".bz2"),
        QLatin1String(".xz"),
        QLatin1String(".zst"),
    };
    for (const QLatin1String& compression : compressions) {
        if (path.endsWith(compression) && path.chopped(compression.size()).endsWith(QLatin1String(".tar")))
            return true;
    }
    for (const QString& ext : DownloadExtensions()) {
        if (path.endsWith(ext))
            return true;
    }
    return false;
}

} // namespace

bool MatchDownloadType(const QString& address, QString* link)
{
    const int from = PathStart(address);
    // The fragment is the page's own business; the query is part of what the server is asked for
    // (a token, a signed link), but not of the file's name.
    int fragment = address.indexOf(QLatin1Char('#'), from);
    if (fragment < 0)
        fragment = address.size();
    int query = address.indexOf(QLatin1Char('?'), from);
    if (query < 0 || query > fragment)
        query = fragment;
    if (!EndsWithDownloadExtension(QStringView(address).mid(from, query - from)))
        return false;
    if (link)
        *link = address.left(fragment);
    return true;
}

} // namespace pageview
