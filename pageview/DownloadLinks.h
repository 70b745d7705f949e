#pragma once

#include <QString>
#include <QStringList>

namespace pageview {

// The file extensions whose links the browser hands to its own download manager, in the
// order they are tried (exact case).
const QStringList& DownloadExtensions();

// Whether `address` names a file to download. The first extension in list order that occurs
// after the host part, and is not followed by a letter or digit, wins; `link` then receives
// the address cut right after that extension. An extension inside the host name
// ("www.target.com") or running on into a longer one (".docx") does not count.
bool MatchDownloadType(const QString& address, QString* link);

} // namespace pageview
