#include "platform/FolderIdentity.h"

#include "platform/AppPath.h"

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
using platform::IsInProgramFolder;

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

// A tree like a program folder, with a link inside it that leads out. Each case holds of the tree
// read whole and of the program-folder rule with the tree as the program folder, whichever way the
// rule finds it.
class FolderTreeTest : public ::testing::Test
{
protected:
    void TearDown() override { platform::SetAppPath(QString()); }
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
        platform::SetAppPath(m_home);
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
    for (const Case& c : cases) {
        EXPECT_EQ(tree.Holds(c.path), c.held) << c.path.toStdString();
        EXPECT_EQ(IsInProgramFolder(c.path), c.held) << c.path.toStdString();
    }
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
    EXPECT_FALSE(IsInProgramFolder(fd));
    ASSERT_TRUE(QDir().rename(before, m_home + "/imageformats/deeper"));
    EXPECT_TRUE(early.Holds(fd));
    EXPECT_TRUE(FolderTree(m_home).Holds(fd));
    EXPECT_TRUE(IsInProgramFolder(fd));
    ASSERT_TRUE(QDir().rename(m_home + "/imageformats/deeper", before));
    EXPECT_FALSE(FolderTree(m_home).Holds(fd));
    EXPECT_FALSE(IsInProgramFolder(fd));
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
    // A program folder that is not there: no folder may take a download.
    platform::SetAppPath(m_root.filePath("missing"));
    EXPECT_TRUE(IsInProgramFolder(m_root.filePath("outside")));
    EXPECT_FALSE(IsInProgramFolder(m_root.filePath("nowhere")));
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
    const struct {
        QString path;
        bool held;
    } cases[] = {
        {whole.path(), true},
        {whole.filePath("imageformats"), true},
        {platforms.path(), true},
        {apps.path(), true},
        {apps.filePath("data"), true},
        {m_root.filePath("outside"), false},
    };
    const auto check = [&] {
        const FolderTree tree(m_home);
        for (const auto& c : cases) {
            EXPECT_EQ(tree.Holds(c.path), c.held) << c.path.toStdString();
            EXPECT_EQ(IsInProgramFolder(c.path), c.held) << c.path.toStdString();
        }
    };
    check();
    // The same once the folder is mounted inside itself as well.
    ASSERT_TRUE(QDir().mkpath(m_home + "/loop"));
    const QString loopPath = m_home + "/loop";
    const bool looped = ::mount(QFile::encodeName(m_home).constData(), QFile::encodeName(loopPath).constData(), nullptr,
                            MS_BIND, nullptr) == 0;
    check();
    if (looped)
        ::umount2(QFile::encodeName(loopPath).constData(), MNT_DETACH);
}

// A folder held open through a mount that has since been taken away (lazily: its folders stay
// reachable through what holds them) is still the folder it was: held, though its way up now ends
// in a mount no longer listed anywhere.
TEST_F(FolderTreeTest, AFolderHeldThroughAMountTakenAwayIsStillHeld)
{
    QTemporaryDir at;
    ASSERT_TRUE(at.isValid());
    const QByteArray place = QFile::encodeName(at.path());
    if (::mount(QFile::encodeName(m_home + "/platforms").constData(), place.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here (it needs root): " << std::strerror(errno);
    const int fd = ::open(place.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::umount2(place.constData(), MNT_DETACH), 0);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(FolderTree(m_home).Holds(fd));
    EXPECT_TRUE(IsInProgramFolder(fd));
    ::close(fd);
}

// A file system mounted inside the folder (a profile on a memory file system, say) is part of it,
// also where it is mounted a second time outside, and so is a folder of it mounted elsewhere: no
// way up from there passes the folder. A mount elsewhere of a folder outside the tree is no part
// of it.
TEST_F(FolderTreeTest, AFileSystemMountedInsideIsPartOfTheFolderWhereverElseItIsMounted)
{
    QTemporaryDir again;
    QTemporaryDir cacheAt;
    QTemporaryDir outsideAt;
    ASSERT_TRUE(again.isValid() && cacheAt.isValid() && outsideAt.isValid());
    const QString cache = m_home + "/User/WebData/Cache";
    if (::mount("veltrana-test", QFile::encodeName(cache).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no mount here (it needs root): " << std::strerror(errno);
    struct Unmount {
        QString at;
        ~Unmount() { ::umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
    } unmount{cache};
    ASSERT_TRUE(QDir().mkpath(cache + "/js/deep"));
    const BindMount secondMount(cache, again);
    const BindMount folderMount(cache + "/js", cacheAt);
    const BindMount outsideMount(m_root.filePath("outside"), outsideAt);
    ASSERT_TRUE(secondMount.Mounted() && folderMount.Mounted() && outsideMount.Mounted());

    const FolderTree tree(m_home);
    const struct {
        QString path;
        bool held;
    } cases[] = {
        {cache + "/js/deep", true},
        {again.path(), true},
        {again.filePath("js/deep"), true},
        {cacheAt.path(), true},
        {cacheAt.filePath("deep"), true},
        {outsideAt.path(), false},
        {outsideAt.filePath("deeper"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tree.Holds(c.path), c.held) << c.path.toStdString();
        EXPECT_EQ(IsInProgramFolder(c.path), c.held) << c.path.toStdString();
    }
}

} // namespace
