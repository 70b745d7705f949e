#include "platform/dde/EndpointFolder.h"
#include "platform/dde/DdeEndpoint.h"
#include "platform/dde/tests/DdeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform::dde;
using dde_test::RuntimeFixture;
using dde_test::ThreadedReceiver;

namespace {

const QString kService = QStringLiteral("bravikVeltrana");
const QString kTopic = QStringLiteral("VeltranaConfig");

// What planted a folder or a socket: any account, or another user (which only root can make).
enum class Planted { ByAnyAccount, OfAnotherUser };

// The fixture's runtime folder plays another session's, where a browser listens; this process
// has a runtime folder of its own.
class EndpointFolderTest : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        receiver = std::make_unique<ThreadedReceiver>(kService, kTopic);
        ASSERT_TRUE(receiver->IsListening());
        ASSERT_TRUE(own.isValid());
        qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(own.path()));
    }
    void TearDown() override
    {
        receiver.reset();
        RuntimeFixture::TearDown();
    }

    QString Other() const { return m_runtime.path(); }
    void RefusesPlanted(Planted kind);

    std::unique_ptr<ThreadedReceiver> receiver;
    QTemporaryDir own;
};

// A text reaches the endpoint of the other folder, through the folder as it was checked: once
// checked, its name may lead elsewhere without taking the text with it.
TEST_F(EndpointFolderTest, ReachesTheEndpointOfAnotherRuntimeFolderThroughTheCheckedFolder)
{
    const EndpointFolder folder(Other());
    ASSERT_TRUE(folder.IsOpen());
    const QString path = folder.SocketPath(kService, kTopic);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(
        folder.SocketPath(QStringLiteral("VeltranaManager"), QStringLiteral("Veltrana4Manager")).isEmpty());

    const QString moved = Other() + QStringLiteral("-moved");
    ASSERT_EQ(::rename(QFile::encodeName(Other()).constData(), QFile::encodeName(moved).constData()), 0);
    ASSERT_TRUE(QDir().mkdir(Other()));
    DdeClient client;
    const bool accepted = client.ExecuteAt(path, QStringLiteral("openveltrana://http://127.0.0.1/a"), 5000);
    QDir(moved).removeRecursively();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(receiver->WaitForCount(1));
    EXPECT_EQ(receiver->Texts(), QStringList { QStringLiteral("openveltrana://http://127.0.0.1/a") });
    EXPECT_FALSE(client.ExecuteAt(QString(), QStringLiteral("x"), 500));
}

// Whoever names the folder may not be trusted with where it leads: a folder or socket that
// another user, or a planted link, could have put there is refused, even with a live endpoint
// behind it. The rows planted by `kind`.
void EndpointFolderTest::RefusesPlanted(Planted kind)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString base = scratch.path();
    const QByteArray socketName = QFile::encodeName(EndpointFileName(kService, kTopic));
    const QString livePath = Other() + QLatin1Char('/') + QString::fromLatin1(socketName);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Makes a safe folder holding a socket by the endpoint's name that leads to the live endpoint.
    const auto folderWithLink = [&](const QString& folder) {
        EXPECT_TRUE(QDir().mkdir(folder));
        EXPECT_TRUE(QFile::setPermissions(folder, ownerOnly));
        EXPECT_TRUE(QFile::link(livePath, folder + QLatin1Char('/') + QString::fromLatin1(socketName)));
    };
    const struct
    {
        const char* name;
        bool ofAnotherUser;
        std::function<QString()> make; // the folder named
        std::function<void()> undo;
    } rows[] = {
        { "a relative path", false, [&] { return QDir(QDir::currentPath()).relativeFilePath(Other()); },
            [] {} },
        { "a symbolic link to the folder", false,
            [&] {
                QFile::link(Other(), base + "/link");
                return base + "/link";
            },
            [] {} },
        { "a folder the group may write", false,
            [&] {
                QFile::setPermissions(Other(), ownerOnly | QFile::WriteGroup | QFile::ExeGroup);
                return Other();
            },
            [&] { QFile::setPermissions(Other(), ownerOnly); } },
        { "a folder others may write", false,
            [&] {
                QFile::setPermissions(Other(), ownerOnly | QFile::WriteOther | QFile::ExeOther);
                return Other();
            },
            [&] { QFile::setPermissions(Other(), ownerOnly); } },
        { "a folder of another user", true,
            [&] {
                EXPECT_EQ(::chown(QFile::encodeName(Other()).constData(), 65534, 65534), 0);
                return Other();
            },
            [&] {
                EXPECT_EQ(::chown(QFile::encodeName(Other()).constData(), ::geteuid(), ::getegid()), 0);
            } },
        { "a file, not a folder", false,
            [&] {
                QFile file(base + "/file");
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                return base + "/file";
            },
            [] {} },
        { "a symbolic link by the socket's name", false,
            [&] {
                folderWithLink(base + "/links");
                return base + "/links";
            },
            [] {} },
        { "a plain file by the socket's name", false,
            [&] {
                QDir().mkdir(base + "/plain");
                QFile::setPermissions(base + "/plain", ownerOnly);
                QFile file(base + "/plain/" + QString::fromLatin1(socketName));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                return base + "/plain";
            },
            [] {} },
        { "a socket of another user", true,
            [&] {
                EXPECT_EQ(::lchown(QFile::encodeName(livePath).constData(), 65534, 65534), 0);
                return Other();
            },
            [&] {
                EXPECT_EQ(::lchown(QFile::encodeName(livePath).constData(), ::geteuid(), ::getegid()), 0);
            } },
    };
    for (const auto& row : rows) {
        if (row.ofAnotherUser != (kind == Planted::OfAnotherUser))
            continue;
        SCOPED_TRACE(row.name);
        const QString named = row.make();
        const EndpointFolder folder(named);
        EXPECT_TRUE(folder.SocketPath(kService, kTopic).isEmpty()) << named.toStdString();
        row.undo();
    }
    // The live endpoint itself is taken, once nothing is wrong with it.
    EXPECT_FALSE(EndpointFolder(Other()).SocketPath(kService, kTopic).isEmpty());
}

TEST_F(EndpointFolderTest, RefusesFoldersAndSocketsOthersCouldHavePlanted)
{
    RefusesPlanted(Planted::ByAnyAccount);
}

TEST_F(EndpointFolderTest, RefusesFoldersAndSocketsOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder or a socket to another user";
    RefusesPlanted(Planted::OfAnotherUser);
}

} // namespace
