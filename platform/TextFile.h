#pragma once

#include <QString>
#include <optional>

class QFile;

namespace platform {

// Whole-file GBK text access. Lines in these files end in CR LF; the writer stores the text
// as given, so callers build their lines with "\r\n".

// Opens `path` for reading only when it is a regular file (or a link to one). A named pipe, a
// device or a socket in its place is never opened, so no read of a data file or a picture can
// wait on one for good. False (and `file` closed) for anything else or a missing file.
bool OpenRegularFile(QFile& file, const QString& path);

// Reads the whole file and converts it from GBK. A missing or unreadable file gives an empty
// text; `exists` (when given) tells the two apart.
QString ReadAnsiFile(const QString& path, bool* exists = nullptr);

// Writes `text` as GBK atomically: a temporary file in the same folder renamed over the old
// one, so a crash or a full disk never leaves a half-written file. False when nothing was written.
bool WriteAnsiFile(const QString& path, const QString& text);

// Writes raw bytes atomically (same rule as WriteAnsiFile).
bool WriteFileAtomic(const QString& path, const QByteArray& bytes);

// The value of `key` (which includes its "=" or closing character) in key-file text: the text
// after the first occurrence of the key up to the next CR LF (or to the end), CR LF removed.
// std::nullopt when the key does not occur.
std::optional<QString> FindKeyValue(const QString& text, const QString& key);

// FindKeyValue with an absent key giving the empty text.
QString KeyValue(const QString& text, const QString& key);

// The text between the first `open` tag and the first `close` tag after it, CR LF removed;
// std::nullopt when either tag is missing.
std::optional<QString> TaggedValue(const QString& text, const QString& open, const QString& close);

} // namespace platform
