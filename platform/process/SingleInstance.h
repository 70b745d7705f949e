#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace platform {

// The previous-instance test: a per-user lock file per program in the private runtime folder.
// A lock left by a process that ended (a crash) is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& programName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another live instance holds it. The lock is kept for the life of this object.
    // Without a safe runtime folder nothing can be told apart and the answer is true. Works before
    // the application object exists (it then names the application after the executable).
    bool TryLock();

    // Path of the lock file, "" without a safe runtime folder.
    QString LockFilePath() const;

private:
    QString m_program;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
