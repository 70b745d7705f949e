/*
 * Maps 256 KiB test files, asks ReleaseReadOnlyFileMappings to trim font mappings, and compares
 * resident memory and contents around the call. Map touches each page beforehand, so a drop in
 * ResidentKb shows pages that were really let go. Residency has to be measured before the contents
 * are compared, because reading a released page brings it back in. A separate table checks the
 * file name rule handed to the trim.
 */
#include "platform/process/WorkingSet.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr size_t kFileSize = 64 * 4096;

// Resident KiB of the mapping that starts at `address`, from /proc/self/smaps; -1 when absent.
long long ResidentKb(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray start = QByteArray::number(quintptr(address), 16);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QByteArray first = line.left(line.indexOf(' '));
        // A mapping's header line starts with its address range in hex, while a field line starts
        // with a name ending in a colon. Each header turns inside on or off, so only the wanted
        // mapping's Rss is returned.
        if (!first.endsWith(':') && first.contains('-')) {
            inside = first.split('-').first() == start;
            continue;
        }
        if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A file of distinct bytes and mappings of it, each read through once so that it is resident.
class WorkingSetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const auto& [address, size] : m_mappings)
            ::munmap(address, size);
    }
    QString MakeFile(const QString& name)
    {
        QByteArray bytes(kFileSize, Qt::Uninitialized);
        // i * 7 repeats every 256 bytes, so the page number is added to make pages differ: page 9
        // starts with 9, not with the 0xCD a test writes there.
        for (size_t i = 0; i < kFileSize; ++i)
            bytes[int(i)] = char(i * 7 + i / 4096);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        m_content = bytes;
        return path;
    }
    uchar* Map(const QString& path, int protection)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), protection & PROT_WRITE ? O_RDWR : O_RDONLY);
        EXPECT_GE(fd, 0);
        void* address = ::mmap(nullptr, kFileSize, protection, MAP_PRIVATE, fd, 0);
        ::close(fd);
        EXPECT_NE(address, MAP_FAILED);
        m_mappings.emplace_back(address, kFileSize);
        auto* bytes = static_cast<uchar*>(address);
        // One read per page is enough to fault it in; volatile keeps the compiler from dropping
        // reads whose sum is never used.
        volatile uchar sum = 0;
        for (size_t i = 0; i < kFileSize; i += 4096)
            sum = sum + bytes[i];
        return bytes;
    }
    bool SameAsFile(const uchar* bytes) const { return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), kFileSize) == m_content; }

    QTemporaryDir m_dir;
    QByteArray m_content;
    std::vector<std::pair<void*, size_t>> m_mappings;
};

TEST_F(WorkingSetTest, ReadOnlyMappingOfAMatchingFileIsLetGoAndStillReadsTheFile)
{
    const uchar* font = Map(MakeFile(QStringLiteral("Face.ttc")), PROT_READ);
    ASSERT_EQ(ResidentKb(font), qint64(kFileSize / 1024));

    // At least one, since the process may have other font files mapped.
    EXPECT_GE(ReleaseReadOnlyFileMappings(IsFontFile), 1);

    EXPECT_EQ(ResidentKb(font), 0);
    EXPECT_TRUE(SameAsFile(font)); // read again from the file cache
}

TEST_F(WorkingSetTest, WrittenMappingsAndOtherFilesKeepTheirPages)
{
    // A private copy that was written holds bytes the file does not have.
    uchar* written = Map(MakeFile(QStringLiteral("Written.ttf")), PROT_READ | PROT_WRITE);
    written[5] = 0xAB;
    written[4096 * 9] = 0xCD;
    // A file the trim does not name.
    const uchar* other = Map(MakeFile(QStringLiteral("data.bin")), PROT_READ);

    ReleaseReadOnlyFileMappings(IsFontFile);

    EXPECT_EQ(written[5], 0xAB);
    EXPECT_EQ(written[4096 * 9], 0xCD);
    // Two written pages keep the whole mapping: the 62 untouched ones stay resident too.
    EXPECT_EQ(ResidentKb(written), qint64(kFileSize / 1024));
    EXPECT_EQ(ResidentKb(other), qint64(kFileSize / 1024));
    EXPECT_TRUE(SameAsFile(other));
}

TEST(WorkingSetFonts, FontFilesByName)
{
    // The last suffix decides, in either letter case; a bare name "ttf" has no suffix.
    struct Case
    {
        const char* path;
        bool font;
    } cases[] = {
        { "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true },
        { "/usr/share/fonts/truetype/dejavu/DejaVuSans.TTF", true },
        { "/x/Face.otf", true },
        { "/x/Face.otc", true },
        { "/usr/lib/x86_64-linux-gnu/libQt6Gui.so.6", false },
        { "/x/ttf", false },
        { "/x/Face.ttf.bak", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFontFile(QString::fromLatin1(c.path)), c.font) << c.path;
}

} // namespace
