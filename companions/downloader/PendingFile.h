#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

namespace companions {

// The file a transfer writes into: invisible (or under a temporary name beside the target where
// the file system has no unnamed files) until Commit gives it the target's name in one step, so
// a reader never sees a partial file under the final name. Writes go straight to the system
// without a buffer of their own, and the file is not forced to the disk on commit: a finished
// download is as safe as any other file the user writes, and waiting for the disk would hold up
// every download that ends. An existing target keeps its permissions; a new one gets the usual
// ones for the user's file-creation mask.
class PendingFile
{
public:
    explicit PendingFile(const QString& targetPath);
    ~PendingFile(); // cancels an uncommitted file

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    // The whole block or false (a full disk, a vanished folder).
    bool Write(const char* data, qint64 size);
    // Puts the file under the target's name, replacing what was there. False leaves the target
    // as it was and removes the written data.
    bool Commit();
    enum class Placed { Done, Taken, Failed };
    // Puts the file under `path` (a name in the target's folder) only when nothing is there yet:
    // Taken leaves whatever is there untouched and keeps the data for another name; Failed
    // removes the data.
    Placed CommitIfFree(const QString& path);
    // Drops the written data; the target stays as it was.
    void Cancel();

private:
    // Closes the file under a temporary name beside the target, once.
    bool Seal(mode_t mode);

    QByteArray m_target;
    QByteArray m_tempName; // only when the file has a name before Commit
    int m_fd = -1;
    bool m_sealed = false; // closed, waiting under its temporary name
};

} // namespace companions
