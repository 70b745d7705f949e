#pragma once

#include <QString>
#include <QStringList>

namespace pageview {

// The file extensions whose links the browser hands to its own download manager (exact case).
const QStringList& DownloadExtensions();

// Whether `address` names a file to download: its path (before any '?' or '#') ends with one of
// the extensions, or with a compressed tar archive's ("fast.tar.gz"). `link` then receives the
// address to fetch: all of it, query included, without the fragment (which never goes to a
// server). A path that only passes through such a name ("/wiki/file.doc/history"), a longer
// extension (".docx"), one in capitals and the host name ("www.target.com") do not count.
bool MatchDownloadType(const QString& address, QString* link);

} // namespace pageview
