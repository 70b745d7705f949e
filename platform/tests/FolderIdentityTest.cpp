#include "platform/FolderIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using platform::FolderTree;

// A bind mount of `source` at the folder `at` while the object lives; lazily undone, and `at`
// kept in place should that fail, so that removing it never reaches into `source`.
class BindMount
{
public:
    BindMount(const QString& source, QTemporaryDir& at)
        : m_at(at)
    {
        m_mounted = ::mount(QFile::encodeName(source).constData(), QFile::encodeName(at.path()).constData(), nullptr,
                        MS_BIND, nullptr) == 0;
        if (!m_mounted)
            m_error = std::strerror(errno);
    }
    ~BindMount()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_at.path()).constData(), MNT_DETACH) != 0)
            m_at.setAutoRemove(false);
    }
    bool Mounted() const { return m_mounted; }
    std::string Error() const { return m_error; }

private:
    QTemporaryDir& m_at;
    bool m_mounted = false;
    std::string m_error;
};

// A tree like a program folder, with a link inside it that leads out.
class FolderTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_home = m_root.filePath("home");
        for (const char* folder : {"imageformats", "platforms", "Apps/notes/data", "User/WebData/Cache"})
            ASSERT_TRUE(QDir().mkpath(m_home + "/" + folder));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("home-other")));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("outside/deeper")));
        ASSERT_TRUE(QFile::link(m_home, m_root.filePath("link")));
        ASSERT_TRUE(QFile::link(m_home + "/platforms", m_root.filePath("platforms-link")));
        ASSERT_TRUE(QFile::link(m_root.filePath("outside"), m_home + "/Apps/outside-link"));
    }

    QTemporaryDir m_root;
    QString m_home;
};

// The folder and every folder below it, by any road of links and dots; never a sibling whose
// name starts alike, the folder above, a folder a link inside the tree leads to, or no folder.
TEST_F(FolderTreeTest, HoldsItsFoldersWhicheverWayTheyAreNamed)
{
    struct Case {
        QString path;
        bool held;
    };
    const Case cases[] = {
        {m_home, true},
        {m_home + "/", true},
        {m_home + "/imageformats", true},
        {m_home + "/User/WebData/Cache", true},
        {m_home + "/Apps/../Apps/./notes/data", true},
        {m_root.filePath("link"), true},
        {m_root.filePath("link/Apps/notes"), true},
        {m_root.filePath("platforms-link"), true},
        {m_home + "/Apps/outside-link", false},
        {m_root.filePath("outside/deeper"), false},
        {m_root.filePath("home-other"), false},
        {m_root.path(), false},
        {"/", false},
        {m_home + "/missing", false},
        {QString(), false},
    };
    const FolderTree tree(m_home);
    for (const Case& c : cases)
        EXPECT_EQ(tree.Holds(c.path), c.held) << c.path.toStdString();
    // Read through a link to it, the tree is the same.
    EXPECT_TRUE(FolderTree(m_root.filePath("link")).Holds(m_home + "/platforms"));
    EXPECT_FALSE(FolderTree(m_root.filePath("link")).Holds(m_root.filePath("outside")));
}

// A folder opened elsewhere and moved into the tree afterwards is held through its descriptor:
// the way up is taken from where the folder is now, not from the path it was opened by. Moved
// out again, it is free.
TEST_F(FolderTreeTest, AFolderMovedIntoTheTreeIsHeldThroughItsDescriptor)
{
    const QString before = m_root.filePath("outside/deeper");
    const int fd = ::open(QFile::encodeName(before).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Read while the folder lies outside: the tree knows nothing of it.
    const FolderTree early(m_home);
    EXPECT_FALSE(early.Holds(fd));
    ASSERT_TRUE(QDir().rename(before, m_home + "/imageformats/deeper"));
    EXPECT_TRUE(early.Holds(fd));
    EXPECT_TRUE(FolderTree(m_home).Holds(fd));
    ASSERT_TRUE(QDir().rename(m_home + "/imageformats/deeper", before));
    EXPECT_FALSE(FolderTree(m_home).Holds(fd));
    ::close(fd);
}

// A tree that cannot be read holds every folder: a caller that refuses the tree's folders then
// refuses them all rather than letting one through.
TEST_F(FolderTreeTest, ATreeThatCannotBeReadHoldsEverything)
{
    const FolderTree missing(m_root.filePath("missing"));
    EXPECT_TRUE(missing.Holds(m_root.filePath("outside")));
    EXPECT_TRUE(FolderTree(QString()).Holds(m_root.filePath("outside")));
    EXPECT_TRUE(FolderTree(m_home).Holds(-1));
}

// A bind mount of the folder, or of any folder below it, is that folder: held, and so is every
// folder below the mount, though none of them lies below the folder by its path. A bind mount of
// the folder inside itself is read once (the reading ends).
TEST_F(FolderTreeTest, BindMountsOfTheFolderOrOfAFolderBelowItAreHeld)
{
    QTemporaryDir whole;
    QTemporaryDir platforms;
    QTemporaryDir apps;
    ASSERT_TRUE(whole.isValid() && platforms.isValid() && apps.isValid());
    const BindMount wholeMount(m_home, whole);
    if (!wholeMount.Mounted())
        GTEST_SKIP() << "no bind mount here (it needs root): " << wholeMount.Error();
    const BindMount platformsMount(m_home + "/platforms", platforms);
    const BindMount appsMount(m_home + "/Apps/notes", apps);
    ASSERT_TRUE(platformsMount.Mounted() && appsMount.Mounted());
    ASSERT_TRUE(QDir().mkpath(m_home + "/loop"));
    const QString loopPath = m_home + "/loop";
    const bool looped = ::mount(QFile::encodeName(m_home).constData(), QFile::encodeName(loopPath).constData(), nullptr,
                            MS_BIND, nullptr) == 0;

    const FolderTree tree(m_home);
    EXPECT_TRUE(tree.Holds(whole.path()));
    EXPECT_TRUE(tree.Holds(whole.filePath("imageformats")));
    EXPECT_TRUE(tree.Holds(platforms.path()));
    EXPECT_TRUE(tree.Holds(apps.path()));
    EXPECT_TRUE(tree.Holds(apps.filePath("data")));
    EXPECT_FALSE(tree.Holds(m_root.filePath("outside")));
    if (looped)
        ::umount2(QFile::encodeName(loopPath).constData(), MNT_DETACH);
}

} // namespace
