// The scratch user folders a process points its web engine at, and the user's own folders that
// the programs it starts get back. The scratch folders are set once per process for good: this
// test has a process of its own.
#include "platform/UserFolders.h"
#include "platform/process/ProcessList.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace platform;

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes, bool program = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !program || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// The lines a program started in the test wrote into `path` once it has written them all.
QList<QByteArray> WrittenLines(const QString& path)
{
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(path + QStringLiteral(".done")) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

TEST(UserFolders, TheProcessKeepsItsScratchFoldersAndTheProgramsItStartsGetTheUsersOwn)
{
    QTemporaryDir user;
    QTemporaryDir scratch;
    QTemporaryDir bin;
    ASSERT_TRUE(user.isValid() && scratch.isValid() && bin.isValid());
    ASSERT_TRUE(QDir().mkpath(user.filePath("data/fonts")) && QDir().mkpath(user.filePath("data/mime")));
    ASSERT_TRUE(WriteFile(user.filePath("data/fonts/mine.ttf"), "font"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(user.filePath("data")));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(UserDataHome(), user.filePath("data"));
    EXPECT_TRUE(ScratchUserFolders().isEmpty());

    // Set, and set once: a later call leaves them as they are.
    EXPECT_EQ(UseScratchUserFolders(scratch.path()), scratch.path());
    EXPECT_EQ(UseScratchUserFolders(scratch.filePath("other")), scratch.path());
    EXPECT_EQ(qgetenv("XDG_DATA_HOME"), QFile::encodeName(scratch.filePath("data")));
    EXPECT_EQ(qgetenv("XDG_CACHE_HOME"), QFile::encodeName(scratch.filePath("cache")));
    EXPECT_TRUE(QFileInfo(scratch.filePath("cache")).isDir());
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("other")));
    EXPECT_EQ(UserDataHome(), user.filePath("data"));
    // What this process reads of the user's data folder is still in sight there; nothing else.
    EXPECT_EQ(QFileInfo(scratch.filePath("data/fonts")).symLinkTarget(), user.filePath("data/fonts"));
    EXPECT_EQ(QFileInfo(scratch.filePath("data/mime")).symLinkTarget(), user.filePath("data/mime"));
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("data/icons")));

    // Every way this process starts a program gives it the user's own folders: the one it was
    // given, and none where it had none.
    const QString record = bin.filePath("record");
    ASSERT_TRUE(WriteFile(record, "#!/bin/sh\nout=\"$1\"; shift\nenv > \"$out\"\necho \"$@\" >> \"$out\"\n: > \"$out.done\"\n",
                          true));
    // The desktop's opener, found where the programs are looked for.
    const QString started = bin.filePath("started");
    const QString spawned = bin.filePath("spawned");
    const QString opened = bin.filePath("opened");
    ASSERT_TRUE(WriteFile(bin.filePath("xdg-open"),
                          "#!/bin/sh\nexec \"$(dirname \"$0\")/record\" \"" + QFile::encodeName(opened) + "\" \"$@\"\n", true));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const struct
    {
        const char* name;
        QString out;
        std::function<bool()> start;
    } roads[] = {
        { "StartProgram", started, [&] { return StartProgram(record, { started }, bin.path()); } },
        { "SpawnProgram", spawned, [&] { return SpawnProgram(record, { spawned }, bin.path()); } },
        { "OpenOnTheDesktop", opened, [&] { return OpenOnTheDesktop(QStringLiteral("mailto:a@b.example")); } },
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(road.start());
        const QList<QByteArray> lines = WrittenLines(road.out);
        EXPECT_TRUE(lines.contains("XDG_DATA_HOME=" + QFile::encodeName(user.filePath("data"))))
            << lines.join('\n').toStdString();
        EXPECT_FALSE(std::any_of(lines.cbegin(), lines.cend(), [](const QByteArray& l) {
            return l.startsWith("XDG_CACHE_HOME=");
        })) << lines.join('\n').toStdString();
        // The rest of the environment as this process has it.
        EXPECT_TRUE(lines.contains("PATH=" + QFile::encodeName(bin.path()) + ':' + path));
    }
    EXPECT_TRUE(WrittenLines(opened).contains("mailto:a@b.example"));
    qputenv("PATH", path);

    // The process itself keeps its scratch folders; their removal leaves the user's files alone.
    EXPECT_EQ(qgetenv("XDG_DATA_HOME"), QFile::encodeName(scratch.filePath("data")));
    EXPECT_TRUE(QDir(scratch.path()).removeRecursively());
    EXPECT_TRUE(QFileInfo::exists(user.filePath("data/fonts/mine.ttf")));
}

} // namespace
