#include "platform/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file under the target's name is always whole: nothing while writing, the previous file
// after a cancel or a failed commit, and a committed file has the permissions a file the user
// creates would have, or those of the file it replaces.
TEST(PendingFileTest, TargetOnlyEverHoldsAWholeFileWithUsualPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("new.bin");
    const auto entries = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const mode_t mask = ::umask(022);

    {
        platform::PendingFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("abc", 3));
        EXPECT_FALSE(QFile::exists(target));
        file.Cancel();
        EXPECT_TRUE(entries().isEmpty());
    }
    {
        platform::PendingFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("abc", 3));
    } // an abandoned file leaves nothing either
    EXPECT_TRUE(entries().isEmpty());

    platform::PendingFile first(target);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(first.Write("hello", 5));
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(entries(), QStringList{"new.bin"});
    EXPECT_EQ(mode(target), 0644);

    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    platform::PendingFile second(target);
    ASSERT_TRUE(second.Open());
    ASSERT_TRUE(second.Write("again", 5));
    QFile current(target);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), QByteArray("hello"));
    current.close();
    ASSERT_TRUE(second.Commit());
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), QByteArray("again"));
    EXPECT_EQ(mode(target), 0600);
    EXPECT_EQ(entries(), QStringList{"new.bin"});

    // The file goes into the folder that was opened, under the name asked for, wherever that
    // folder has gone meanwhile: never to where its old path leads by then.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("a")));
    platform::PendingFile moved(dir.filePath("a/moved.bin"));
    ASSERT_TRUE(moved.Open());
    ASSERT_TRUE(moved.Write("moved", 5));
    ASSERT_TRUE(QDir().rename(dir.filePath("a"), dir.filePath("b")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("a")));
    ASSERT_TRUE(moved.Commit());
    EXPECT_TRUE(QDir(dir.filePath("a")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(dir.filePath("b")).entryList(QDir::Files | QDir::Hidden), QStringList{"moved.bin"});

    // A folder that is gone: nothing to open, nothing to commit.
    platform::PendingFile lost(dir.filePath("gone/x.bin"));
    EXPECT_FALSE(lost.Open());
    EXPECT_FALSE(lost.Commit());
    ::umask(mask);
}

// A file placed in a folder handed over open takes the first name still free when it is linked:
// a name taken between the look and the link gives way to the next, and what took it keeps its
// bytes. Withdrawn, only the file placed goes; a name that holds another file by then stays. The
// folder's descriptor stays the caller's.
TEST(PendingFileTest, AFileInAnOpenFolderTakesAFreeNameAndWithdrawsOnlyItself)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto read = [&](const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    {
        platform::PendingFile file(folder, "pic.png");
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(QByteArray("mine")));
        // The first name offered is taken just before the link; the second is free.
        QStringList offered;
        const QString placed = file.CommitUnderFreeName([&](int fd) {
            EXPECT_GE(fd, 0);
            const QString name = offered.isEmpty() ? QStringLiteral("pic.png") : QStringLiteral("pic(1).png");
            if (offered.isEmpty()) {
                QFile other(dir.filePath(name));
                EXPECT_TRUE(other.open(QIODevice::WriteOnly) && other.write("other") == 5);
            }
            offered << name;
            return name;
        });
        EXPECT_EQ(placed, "pic(1).png");
        EXPECT_EQ(offered, (QStringList { "pic.png", "pic(1).png" }));
        EXPECT_EQ(read("pic.png"), "other");
        EXPECT_EQ(read("pic(1).png"), "mine");
        file.Withdraw("pic.png"); // not this file's
        file.Withdraw(placed);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "pic.png" });
    EXPECT_EQ(read("pic.png"), "other");

    // No free name at all: nothing placed, nothing left behind.
    {
        platform::PendingFile file(folder, "none.bin");
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(QByteArray("lost")));
        EXPECT_TRUE(file.CommitUnderFreeName([](int) { return QString(); }).isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "pic.png" });
    // The caller's descriptor is still open.
    struct stat st {};
    EXPECT_EQ(::fstat(folder, &st), 0);
    ::close(folder);
    // A folder descriptor that is none: nothing to open.
    platform::PendingFile none(-1, "x.bin");
    EXPECT_FALSE(none.Open());
}

} // namespace
