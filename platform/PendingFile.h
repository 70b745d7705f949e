#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

#include <sys/types.h>

namespace platform {

// A new file placed in a folder held open (a download, a picture the user saves): invisible (or
// under a temporary name beside the target where the file system has no unnamed files) until a
// commit gives it its name in one step, so a reader never sees a partial file under the final
// name. Writes go straight to the system without a buffer of their own, and the file is not forced
// to the disk on commit: a finished download is as safe as any other file the user writes, and
// waiting for the disk would hold up every download that ends. An existing target keeps its permissions; a new one gets the usual
// ones for the user's file-creation mask.
//
// The target's folder is opened once, by Open (or handed over already open), and every later
// step (the temporary name, the final name) is taken in that folder, whatever its path leads to by
// then: a folder swapped for another after it was looked at never receives the file.
class PendingFile
{
public:
    explicit PendingFile(const QString& targetPath);
    // The file `name` of the folder open at `folderFd`, which the caller keeps (this object holds
    // a descriptor of its own).
    PendingFile(int folderFd, const QString& name);
    ~PendingFile(); // cancels an uncommitted file

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    // The target's folder as Open found it (-1 before); it stays open as long as this object.
    int FolderFd() const { return m_folder; }
    // The whole block or false (a full disk, a vanished folder).
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
    // Puts the file under the target's name, replacing what was there. False leaves the target
    // as it was and removes the written data.
    bool Commit();
    enum class Placed { Done, Taken, Failed };
    // Puts the file under `name` in the target's folder only when nothing is there yet: Taken
    // leaves whatever is there untouched and keeps the data for another name; Failed removes the
    // data.
    Placed CommitIfFree(const QString& name);
    // Puts the file under the first name `freeName` gives for the folder (handed its descriptor)
    // that is still free when the file is linked there: another program may take a name between
    // the look and the link, and the next one is asked for. The name placed, or empty when none
    // could be had (the data is then dropped).
    QString CommitUnderFreeName(const std::function<QString(int folderFd)>& freeName);
    // Takes the committed file away from `name` of the folder again, as long as that name still
    // holds this very file (whatever took the name meanwhile stays).
    void Withdraw(const QString& name);
    // Drops the written data; the target stays as it was.
    void Cancel();

private:
    // Closes the file under a temporary name beside the target, once.
    bool Seal(mode_t mode);
    // A free temporary name beside the target, made by `make` (false with EEXIST: taken, next).
    bool TakeTemporaryName(const std::function<bool(const QByteArray&)>& make);

    QByteArray m_folderPath;
    QByteArray m_name; // the target's name in its folder
    QByteArray m_tempName; // only when the file has a name before Commit
    int m_folder = -1;
    int m_fd = -1;
    bool m_sealed = false; // closed, waiting under its temporary name
    dev_t m_device = 0; // of the written file, known once it is sealed
    ino_t m_inode = 0;
};

} // namespace platform
