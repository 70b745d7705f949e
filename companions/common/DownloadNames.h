#pragma once

#include <QByteArray>
#include <QString>

namespace companions {

// The names downloaded files are saved under. The browser's new-download dialog proposes them
// and the download worker checks them again, so both sides go through the same rules.

// `name` without control characters (C0, DEL, C1: terminal escapes among them) and without the
// invisible marks that turn the direction of text, which could show an extension that is not the
// real one.
QString WithoutControlCharacters(const QString& name);

// A name made fit for one file of a folder: control characters dropped, separators and NUL
// turned into '_', blanks around it trimmed, dots and blanks at its end dropped ("." and ".."
// become empty). A name longer than the
// file system takes (255 bytes) is cut before its extension (both parts of ".tar.gz").
QString SafeFileName(const QString& name);

// The name an address suggests: the last element of its path (after the last '/' or '\'),
// never anything of its query or fragment, percent-decoded (a '%' that starts no escape stays as
// it is) and made safe, without leading dots.
// Empty when the address has no path element or the element has no dot (a page rather than a
// file).
QString DownloadNameFromAddress(const QString& address);

// The name of a download that neither the user, the address's file name nor the server named:
// the last element of the address's path even without a dot ("get" for "/get?id=3"), else its
// host, else "download"; made safe, without leading dots, never empty.
QString FallbackDownloadName(const QString& address);

// The file name a Content-Disposition header value gives ("filename*=UTF-8''…" before
// "filename=…", a '%' that starts no escape kept as it is), made safe and without leading dots (a server never makes a hidden file); empty
// when it names none.
QString DownloadNameFromDisposition(const QByteArray& value);

// `name` when nothing of that name is in `folder` (a dangling link counts as something), else the
// first free one of "stem(1).ext", "stem(2).ext", …; a taken "stem(2).ext" goes on with
// "stem(3).ext" (numbers up to 999). A compressed tar archive's extension is both of its parts:
// "x(1).tar.gz".
QString FreeFileName(const QString& folder, const QString& name);
// The same in the folder open at `folderFd`.
QString FreeFileName(int folderFd, const QString& name);

} // namespace companions
