#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// Programs the browser runs after fetching them (the program update, the app and theme
// installers) run only when they came over https from the product's own host. The download
// worker leaves a record beside such a file: the addresses the transfer went through and the
// SHA-256 of the bytes it saved. Whoever runs the file checks both first, so a file put there
// by anyone else (another download under the same name, a local program) never runs.

// Whether a fetch may be trusted. `configured` is the address the file should come from (the
// update program's address, the product's home); `fetchedFrom` the addresses the download went
// through, the requested one first and then every redirect's target. Only when the configured
// address is https and every one of them is https on its host and port. When not, `why` (when
// given) says what was wrong.
bool FetchedFromHostOverHttps(const QString& configured, const QStringList& fetchedFrom, QString* why = nullptr);

struct FetchRecord {
    QStringList fetchedFrom;
    QByteArray sha256; // hex, lower case; empty when the record has none
};

// The record's place beside `file`: its name with ".exe" (or any last suffix) replaced by ".from".
QString FetchRecordPath(const QString& file);

// Writes the record of `file` (fetched through `fetchedFrom`) with the digest of its bytes as
// they are now. False when the file cannot be read or the record cannot be written.
bool WriteFetchRecord(const QString& file, const QStringList& fetchedFrom);
FetchRecord ReadFetchRecord(const QString& recordPath);

// SHA-256 of the regular file `path` (never through a link), hex; empty when it cannot be read
// or is larger than `limit` bytes.
QByteArray FileDigest(const QString& path, qint64 limit = qint64(1) << 31);

// The whole check before `file` runs: its record (FetchRecordPath) says it came over https from
// `configured`'s host and its bytes are still the ones fetched. When not, `why` says so.
bool FetchedFileMayRun(const QString& configured, const QString& file, QString* why = nullptr);

// The same check on the bytes of `file` opened once (never through a link), for running it: the
// open file, made executable for its owner, or -1 when it may not run (`why` says why). The
// caller starts the program from this descriptor (ProgramPathOfOpenFile, the descriptor left open
// in the child), so the bytes checked are the bytes that run whatever takes the name meanwhile,
// and closes it afterwards. The descriptor is closed on exec. When `requested` is given, the
// record must also say that the transfer began at that address (compared as addresses, however
// each spells its escapes): a file fetched for another request never stands for this one.
int OpenFetchedFileToRun(const QString& configured, const QString& file, QString* why = nullptr,
                         const QString& requested = QString());

// The path through which a child that inherits the descriptor `fd` executes that very file.
QString ProgramPathOfOpenFile(int fd);

} // namespace platform
