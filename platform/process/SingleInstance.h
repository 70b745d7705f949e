#pragma once

#include <QString>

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

    // Path of the lock file, "" without a safe runtime folder.
    QString LockFilePath() const;

    // Lets the lock go now, its file removed, as the destructor does: for a program that ends
    // without running destructors.
    void Release();

private:
    QString m_program;
    QString m_folder; // "" for the runtime folder
    QString m_path; // the file this object holds, "" when it holds none
    int m_fd = -1;
    bool m_free = false; // nothing to lock: every TryLock says true
};

} // namespace platform
