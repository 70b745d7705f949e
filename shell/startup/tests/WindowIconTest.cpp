/*
 * Checks the icon file from drawing to use: the drawn bytes are read back with Qt's own ico
 * reader, and SetMainWindowIcon is run against temporary program folders that hold an old file,
 * the right file, a slightly changed file or cannot exist at all. Each test that sets the program
 * path resets it at its end, as the path is shared by the process.
 */
#include "platform/AppPath.h"
#include "shell/startup/WindowIcon.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(WindowIconTest, DrawnIconHoldsEverySizeWithAlpha)
{
    QByteArray bytes = shell::DrawnIconFile();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QList<int> sizes;
    // The reader already stands on the first image, so it reads before it jumps.
    do {
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // the corner is outside the rounded square
        // The centre lies on the opaque square, and the translucent shapes painted over it cannot
        // lower its alpha.
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        sizes << image.width();
    } while (reader.jumpToNextImage());
    EXPECT_EQ(sizes, QList<int>({16, 24, 32, 48, 64}));
}

TEST(WindowIconTest, WrittenToTheProgramFolderAndSetOnTheFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetAppPath(dir.path());
    {
        QFile old(dir.path() + "/VeltranaIcon.ico");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QWidget frame;
    const QIcon icon = shell::SetMainWindowIcon(&frame);
    QFile written(dir.path() + "/VeltranaIcon.ico");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), shell::IconResourceBytes());
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(frame.windowIcon().availableSizes().isEmpty());
    platform::SetAppPath(QString());
}

// A start after the first finds its own icon file and leaves it as it is (no new file is put in
// its place); a file with other bytes is replaced.
TEST(WindowIconTest, FileAlreadyHoldingTheIconIsLeftAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::SetAppPath(dir.path());
    const QString path = dir.path() + "/VeltranaIcon.ico";
    QWidget frame;
    ASSERT_FALSE(shell::SetMainWindowIcon(&frame).isNull());
    // Equal bytes cannot tell a file left alone from one replaced by an identical copy; the inode
    // number can.
    const auto inode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const auto first = inode();
    ASSERT_FALSE(shell::SetMainWindowIcon(&frame).isNull());
    EXPECT_EQ(inode(), first);
    {
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        // Only the last byte is overwritten and ReadWrite does not truncate, so the length still
        // matches and the byte comparison has to find the change.
        other.seek(other.size() - 1);
        other.write("\x01");
    }
    ASSERT_FALSE(shell::SetMainWindowIcon(&frame).isNull());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), shell::IconResourceBytes());
    platform::SetAppPath(QString());
}

TEST(WindowIconTest, UnwritableFolderLeavesTheFrameAlone)
{
    // No folder can be created below /proc, so there is neither a new file nor an old one to load.
    platform::SetAppPath("/proc/no-such-folder");
    QWidget frame;
    EXPECT_TRUE(shell::SetMainWindowIcon(&frame).isNull());
    platform::SetAppPath(QString());
}

} // namespace
