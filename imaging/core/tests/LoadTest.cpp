/*
 * Checks how c32bppDIB picks a decoder and what happens to the held picture when loading fails.
 * Fake readers stand in the places of the format readers and log their calls; the Loading fixture
 * registers them before each test and removes them afterwards, since registrations and the GDI+
 * switch outlive a single test. Tests that want the fakes alone switch cGDIPlus off before
 * creating the picture they load into. With the layer on, the fakes decline and Qt does the
 * decoding.
 */
#include "imaging/core/ImageReaders.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"
#include "imaging/core/tests/PixelFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace imaging;

namespace {

// Records which fake readers ran and what they were asked.
struct ReaderLog
{
    QStringList calls;
    ImageReadRequest lastRequest;
    bool pngAnswer = false;
    bool pngMakesPicture = false;
    QString pngError;
    bool bmpAnswer = false;
};
// The fakes are plain functions with no access to the fixture, so they reach the running test's
// log through this pointer. SetUp points it at the fixture's member and TearDown clears it.
ReaderLog* g_log = nullptr;

bool FakePng(c32bppDIB& host, ImageReadRequest& request)
{
    g_log->calls << "png";
    g_log->lastRequest = request;
    request.pendingError = g_log->pngError;
    if (g_log->pngMakesPicture && host.InitializeDIB(2, 2)) {
        host.SetImageType(ImageTypePng);
        host.SetAlpha(true);
    }
    return g_log->pngAnswer;
}
bool FakeGif(c32bppDIB&, ImageReadRequest&)
{
    g_log->calls << "gif";
    return false;
}
bool FakeIco(c32bppDIB&, ImageReadRequest& request)
{
    g_log->calls << "ico";
    // A reader correcting the range to something outside the bytes is not believed.
    request.streamStart = -5;
    return false;
}
bool FakeBmp(c32bppDIB& host, ImageReadRequest& request)
{
    g_log->calls << "bmp";
    // This reader runs after the icon one, so the copied request shows whether its streamStart of
    // -5 was carried along.
    g_log->lastRequest = request;
    if (g_log->bmpAnswer && host.InitializeDIB(3, 1))
        host.SetImageType(ImageTypeBitmap);
    return g_log->bmpAnswer;
}

class Loading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log = &log;
        RegisterImageReader(ImageReaderKind::Png, FakePng);
        RegisterImageReader(ImageReaderKind::Gif, FakeGif);
        RegisterImageReader(ImageReaderKind::Ico, FakeIco);
        RegisterImageReader(ImageReaderKind::Bmp, FakeBmp);
        SetLoadErrorHook([this](const QString& text) { errors << text; });
    }
    void TearDown() override
    {
        for (auto kind :
            { ImageReaderKind::Png, ImageReaderKind::Gif, ImageReaderKind::Ico, ImageReaderKind::Bmp })
            RegisterImageReader(kind, nullptr);
        // The hook captures the fixture, so it must be gone before the fixture is destroyed.
        SetLoadErrorHook({});
        cGDIPlus::SetAvailable(true);
        g_log = nullptr;
    }
    ReaderLog log;
    QStringList errors;
};

// Returns the file bytes of a one-coloured 9 x 7 picture, half transparent for ARGB32 and opaque
// for other pixel formats. A format that Qt cannot write leaves the bytes empty, which the JPEG
// case checks before using them.
QByteArray Encoded(const char* format, QImage::Format pixelFormat = QImage::Format_ARGB32)
{
    QImage image(9, 7, pixelFormat);
    image.fill(QColor(200, 100, 50, pixelFormat == QImage::Format_ARGB32 ? 128 : 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

TEST_F(Loading, ReadersRunInOrderUntilOneAnswersTrue)
{
    c32bppDIB dib;
    cGDIPlus::SetAvailable(false);
    c32bppDIB plain; // GDI+ off for this object
    const QByteArray junk(100, 'x');
    EXPECT_FALSE(plain.LoadPicture_Stream(junk));
    EXPECT_EQ(log.calls, (QStringList { "png", "gif", "ico", "bmp" }));
    EXPECT_EQ(log.lastRequest.streamStart, 0) << "a bad range correction is undone";

    // Clears the recorded calls and sets the answers back to false, so each stage counts only its
    // own readers.
    log = ReaderLog();
    log.bmpAnswer = true;
    ASSERT_TRUE(plain.LoadPicture_Stream(junk, 0, 0, 10, 60));
    EXPECT_EQ(log.lastRequest.streamLength, 60);
    EXPECT_EQ(plain.Width(), 3);
    EXPECT_EQ(plain.ImageType(), ImageTypeBitmap);

    // A PNG reader answering true for a damaged file stops the chain with no picture.
    log = ReaderLog();
    log.pngAnswer = true;
    log.pngError = "damaged";
    // A reader's true only ends the chain. The result of the load still depends on a picture being
    // there, and this fake made none.
    EXPECT_FALSE(plain.LoadPicture_Stream(junk));
    EXPECT_EQ(log.calls, QStringList { "png" });
    EXPECT_EQ(plain.handle(), 0u) << "the old picture was destroyed first";
    EXPECT_EQ(errors, QStringList { "damaged" }) << "reported through the hook, not a dialog";
}

TEST_F(Loading, ShortInputKeepsThePreviousPicture)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(4, 4));
    // Fewer than 57 usable bytes are refused before a reader runs and before the old picture is
    // touched. What counts is the range left after the start: 100 - 60 = 40 is too short, and 50 +
    // 60 = 110 passes the end of 100.
    EXPECT_FALSE(dib.LoadPicture_Stream(QByteArray(56, 'x')));
    EXPECT_FALSE(dib.LoadPicture_Stream(QByteArray()));
    EXPECT_FALSE(dib.LoadPicture_Stream(QByteArray(100, 'x'), 0, 0, 60, 0)) << "40 left";
    EXPECT_FALSE(dib.LoadPicture_Stream(QByteArray(100, 'x'), 0, 0, 50, 60)) << "past the end";
    EXPECT_FALSE(dib.LoadPicture_Stream(QByteArray(100, 'x'), 0, 0, 500, 0));
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(dib.Width(), 4);

    QTemporaryDir dir;
    const QString shortFile = dir.filePath("short.png");
    QFile f(shortFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(56, 'x'));
    f.close();
    EXPECT_FALSE(dib.LoadPicture_File(shortFile));
    EXPECT_FALSE(dib.LoadPicture_File(dir.filePath("missing.png")));
    EXPECT_EQ(dib.Width(), 4);
    EXPECT_TRUE(log.calls.isEmpty());

    // 57 bytes reach the dispatcher, which first destroys the old picture.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opening with WriteOnly truncated the file, so it holds 57 bytes now and not 56 + 57.
    f.write(QByteArray(57, 'x'));
    f.close();
    cGDIPlus::SetAvailable(false);
    c32bppDIB plain;
    ASSERT_TRUE(plain.InitializeDIB(4, 4));
    EXPECT_FALSE(plain.LoadPicture_File(shortFile));
    EXPECT_EQ(plain.handle(), 0u);
    // All four fakes decline, and with the layer off nothing follows them.
    EXPECT_EQ(log.calls.size(), 4);
    EXPECT_EQ(log.lastRequest.fileName, shortFile);
}

TEST_F(Loading, NegativeStartBeginsAtTheFirstByte)
{
    cGDIPlus::SetAvailable(false);
    c32bppDIB plain;
    log.bmpAnswer = true;
    // A length of 0 means the rest of the data. The start is raised to 0 before the rest is
    // measured, so the length is 80 and not 87.
    ASSERT_TRUE(plain.LoadPicture_Stream(QByteArray(80, 'x'), 0, 0, -7, 0));
    EXPECT_EQ(log.lastRequest.streamStart, 0);
    EXPECT_EQ(log.lastRequest.streamLength, 80);
}

TEST_F(Loading, QtDecoderIsTheLastResort)
{
    c32bppDIB dib;
    // The rest of the test relies on the layer, so it stops here if the layer is absent.
    ASSERT_TRUE(dib.isGDIplusEnabled());
    const QByteArray png = Encoded("png");
    ASSERT_TRUE(dib.LoadPicture_Stream(png, 0, 0, 0, 0, true));
    EXPECT_EQ(dib.ImageType(), ImageTypePng);
    EXPECT_EQ(dib.Width(), 9);
    EXPECT_TRUE(dib.Alpha());
    // (200, 100, 50) at alpha 128, premultiplied truncating: 50*128/255 = 25 ...
    EXPECT_EQ(test::At(dib, 8, 6), (test::Px { 25, 50, 100, 128 }));

    // A JPEG kept with SaveFormat holds PNG bytes afterwards.
    const QByteArray jpeg = Encoded("jpeg", QImage::Format_RGB32);
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_TRUE(dib.LoadPicture_Stream(jpeg, 0, 0, 0, 0, true));
    EXPECT_EQ(dib.ImageType(), ImageTypePng);
    EXPECT_FALSE(dib.Alpha());
    QByteArray kept;
    ASSERT_TRUE(dib.GetOrginalFormat(kept));
    EXPECT_TRUE(kept.startsWith("\x89PNG\r\n\x1a\n"));

    // Reloading from the kept bytes keeps them.
    ASSERT_TRUE(dib.LoadPicture_FromOrignalFormat());
    QByteArray again;
    ASSERT_TRUE(dib.GetOrginalFormat(again));
    EXPECT_EQ(again, kept);

    // Without the layer nothing decodes the bytes.
    cGDIPlus::SetAvailable(false);
    c32bppDIB plain;
    // The bytes are a valid JPEG, but the fakes decline them and the Qt decoder is switched off.
    EXPECT_FALSE(plain.LoadPicture_Stream(jpeg));
}

TEST_F(Loading, FilesWithUnicodeNamesAndPictures)
{
    QTemporaryDir dir;
    // Characters outside ASCII show that the name reaches the file system unharmed.
    const QString name = dir.filePath(QStringLiteral("星澜图片.png"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Encoded("png"));
    f.close();
    c32bppDIB dib;
    ASSERT_TRUE(dib.LoadPicture_File(name, 0, 0, true));
    EXPECT_EQ(dib.Height(), 7);

    QImage opaque(3, 2, QImage::Format_RGB32);
    opaque.fill(QColor(1, 2, 3));
    ASSERT_TRUE(dib.LoadPicture_StdPicture(opaque));
    EXPECT_EQ(dib.ImageType(), ImageTypeBitmap);
    EXPECT_FALSE(dib.Alpha());
    EXPECT_EQ(test::At(dib, 2, 1), (test::Px { 3, 2, 1, 255 }));
    // Unlike a stream that is too short, a null image costs the picture held before.
    EXPECT_FALSE(dib.LoadPicture_StdPicture(QImage()));
    EXPECT_EQ(dib.handle(), 0u);
}

TEST_F(Loading, ResourcesByTypeAndName)
{
    c32bppDIB dib;
    EXPECT_TRUE(dib.LoadPicture_Resource("DOT", "TEST"));
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_FALSE(dib.LoadPicture_Resource("MISSING", "TEST"));
    // A name with a path step fails like a missing one, although it ends in the name of an
    // existing resource.
    EXPECT_FALSE(dib.LoadPicture_Resource("../DOT", "TEST"));
}

TEST_F(Loading, DroppedFilesAndClipboardWithoutGui)
{
    QMimeData data;
    QStringList names;
    // Data without URLs answers false, just as a null pointer does.
    EXPECT_FALSE(c32bppDIB::GetDroppedFileNames(&data, names));
    EXPECT_FALSE(c32bppDIB::GetDroppedFileNames(nullptr, names));
    data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/图.png")),
        QUrl(QStringLiteral("http://example.invalid/x.png")) });
    // One of the two URLs is not a local file. It is left out of the list without making the call
    // fail.
    ASSERT_TRUE(c32bppDIB::GetDroppedFileNames(&data, names));
    EXPECT_EQ(names, QStringList { QStringLiteral("/tmp/图.png") });

    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    // Holds as long as the test program creates no QGuiApplication. The call returns before it
    // touches the picture, so the width stays 2.
    EXPECT_FALSE(dib.LoadPicture_ClipBoard()) << "no GUI application, no clipboard";
    EXPECT_EQ(dib.Width(), 2);
}

TEST_F(Loading, PngSavingFallsBackToTheRegisteredWriter)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    QByteArray out;
    // With the layer on, Qt writes the PNG and no registered encoder is needed.
    ASSERT_TRUE(dib.SaveToStream_PNG(out));
    EXPECT_TRUE(out.startsWith("\x89PNG"));

    cGDIPlus::SetAvailable(false);
    c32bppDIB plain;
    ASSERT_TRUE(plain.InitializeDIB(2, 2));
    EXPECT_FALSE(plain.SaveToStream_PNG(out)) << "no writer registered";
    RegisterPngEncoder([](const c32bppDIB&, QByteArray& bytes) {
        bytes = "own";
        return true;
    });
    EXPECT_TRUE(plain.SaveToStream_PNG(out));
    EXPECT_EQ(out, QByteArray("own"));
    // TearDown does not remove the encoder, so the test has to, or later tests would find it.
    RegisterPngEncoder(nullptr);
}

TEST_F(Loading, SourceIconSizes)
{
    c32bppDIB dib;
    QVector<qint32> sizes;
    EXPECT_EQ(dib.SourceIconSizes(sizes), 0);
    ASSERT_TRUE(dib.InitializeDIB(16, 16));
    EXPECT_EQ(dib.SourceIconSizes(sizes), 0) << "not an icon";
    dib.SetImageType(ImageTypeIcon);
    // No original bytes are kept yet, so the 16 x 16 picture itself is reported as the one size.
    EXPECT_EQ(dib.SourceIconSizes(sizes), 1);
    EXPECT_EQ(sizes, (QVector<qint32> { 16, 16, 32, -1 }));

    dib.SetOriginalBytes("icon bytes");
    RegisterIconDirectoryReader([](const QByteArray&, QVector<IconSizeEntry>& entries) {
        entries = { { 16, 16, 16 }, { 32, 32, 24 }, { 48, 48, 8 } };
        return true;
    });
    // The result counts icons, not numbers: each entry puts four values in the list, its own three
    // and one more, so three icons give twelve.
    EXPECT_EQ(dib.SourceIconSizes(sizes), 3);
    EXPECT_EQ(sizes, (QVector<qint32> { 16, 16, 16, 16776960, 32, 32, 24, -16777216, 48, 48, 8, 256 }));
    // Removed here for the same reason as the PNG encoder: the fixture does not do it.
    RegisterIconDirectoryReader(nullptr);
}

} // namespace
