#include "platform/FolderIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

using platform::IsInFolder;

// A folder, the folders below it, a link to it and a sibling whose name starts like it: only the
// folder and what lies below it (by any road) are in it.
TEST(FolderIdentity, TheFolderAndWhatLiesBelowItWhicheverWayTheyAreReached)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home + "/Apps/notes"));
    ASSERT_TRUE(QDir().mkpath(root.filePath("home-other")));
    ASSERT_TRUE(QFile::link(home, root.filePath("link")));
    struct Case {
        QString path;
        bool in;
    };
    const Case cases[] = {
        {home, true},
        {home + "/", true},
        {home + "/Apps/notes", true},
        {home + "/Apps/../Apps/./notes", true},
        {root.filePath("link"), true},
        {root.filePath("link/Apps"), true},
        {root.filePath("home-other"), false},
        {root.path(), false},
        {home + "/missing", false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInFolder(c.path, home), c.in) << c.path.toStdString();
    EXPECT_TRUE(IsInFolder(home + "/Apps", root.filePath("link")));
    EXPECT_FALSE(IsInFolder(home, home + "/missing"));
    EXPECT_FALSE(IsInFolder(home, QString()));
}

// A bind mount is the folder itself, and so is every folder below it.
TEST(FolderIdentity, ABindMountIsTheFolderItself)
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(home.isValid() && elsewhere.isValid());
    ASSERT_TRUE(QDir().mkpath(home.filePath("Theme/blue")));
    if (::mount(QFile::encodeName(home.path()).constData(), QFile::encodeName(elsewhere.path()).constData(), nullptr,
            MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here (it needs root)";
    const bool folder = IsInFolder(elsewhere.path(), home.path());
    const bool below = IsInFolder(elsewhere.filePath("Theme/blue"), home.path());
    const bool back = IsInFolder(home.filePath("Theme"), elsewhere.path());
    if (::umount2(QFile::encodeName(elsewhere.path()).constData(), MNT_DETACH) != 0)
        elsewhere.setAutoRemove(false);
    EXPECT_TRUE(folder);
    EXPECT_TRUE(below);
    EXPECT_TRUE(back);
}

} // namespace
