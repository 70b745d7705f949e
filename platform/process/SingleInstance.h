#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The previous-instance test: a per-user lock file per program in the private runtime folder, or
// in a given folder (beside the data a copy writes, for a lock that keeps a second copy off that
// data even where the runtime folder's cannot be taken). The running copy is the process that
// holds an flock on that file; the system drops the lock when its holder ends however it ends,
// so a file left by a crash never keeps a new copy out, even when the new copy gets the dead
// one's process number (a fresh PID namespace, a restart).
// The file's lines are those QLockFile writes (process number, program, host, machine and boot
// ids), and QLockFile takes the same flock, so a copy that still locks with QLockFile and this
// one keep each other out.
class SingleInstance
{
public:
    // The lock file lies in `folder` (made when missing) when one is given.
    explicit SingleInstance(const QString& programName, const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another live instance holds it. The lock is kept for the life of this object.
    // Without a safe runtime folder (or the given folder), or when the lock file cannot be
    // opened, nothing can be told apart and the answer is true. Works before the application
    // object exists.
    bool TryLock();

    // Lets the lock go now (and removes its file), as the end of this object does: a process that
    // found it is not the first copy holds nothing it does not need, and a program that ends
    // without running destructors leaves nothing behind.
    void Release();

    // Path of the lock file, "" without a safe runtime folder.
    QString LockFilePath() const;

    // One line of the holder's own after the lock's lines, for whoever finds the lock held (where
    // the holder can be reached, say): written at once while this object holds the lock, else
    // when it takes it. A line break inside leaves no note. A new holder's file starts without.
    void SetNote(const QByteArray& line);

    // The note of whoever holds the lock file now, as it stands: nothing while the holder has
    // written none yet, or when the file is not a plain file of this user that only this user
    // may write (a file planted by someone else, a symbolic link, a pipe).
    std::optional<QByteArray> HolderNote() const;

    // Waits until whoever holds the lock file now lets it go (it releases it or ends), or
    // `timeoutMs` pass; woken by the lock's release itself, not by looking again and again.
    // Takes nothing: the caller tries TryLock afterwards, and may lose it to a third copy. Returns
    // at once where there is no plain file of this user to wait on.
    void WaitWhileHeld(int timeoutMs) const;

private:
    void WriteLines();

    QString m_program;
    QString m_folder; // "" for the runtime folder
    QString m_path; // the file this object holds, "" when it holds none
    QByteArray m_note; // with its line end; "" for none
    int m_fd = -1;
    bool m_free = false; // nothing to lock: every TryLock says true
};

} // namespace platform
