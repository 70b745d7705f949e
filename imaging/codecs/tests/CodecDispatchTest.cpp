// The codecs plugged into c32bppDIB: the load dispatcher, PNG saving, the BMP reader (which
// works on the bitmap directly) and the adapters' own rules.

#include "imaging/codecs/CodecRegistration.h"
#include "imaging/codecs/cBMPparser.h"
#include "imaging/codecs/cICOparser.h"
#include "imaging/codecs/cPNGparser.h"
#include "imaging/codecs/cPNGwriter.h"
#include "imaging/codecs/tests/CodecTestUtil.h"
#include "imaging/core/ZlibAccess.h"
#include "imaging/core/c32bppDIB.h"
#include "imaging/core/cGDIPlus.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using namespace imaging;
using namespace codectest;

namespace {

// Gives each test the same start: codecs registered, the cGDIPlus layer off and zlib on. These
// switches are not held by the fixture object, so a test that changes one relies on TearDown to
// put it back.
class CodecDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCodecs();
        cGDIPlus::SetAvailable(false); // the toolkit's own codecs alone
        SetZlibDisabled(false);
    }
    void TearDown() override
    {
        cGDIPlus::SetAvailable(true);
        SetZlibDisabled(false);
    }
};

// Returns one pixel as 0xAARRGGBB, with y counted from the top. The bytes lie in the order blue,
// green, red, alpha, so 00 00 80 80 reads as 0x80800000. Colours come back as the host holds them,
// premultiplied when it has alpha.
uint32_t Pixel(const c32bppDIB& dib, int x, int y)
{
    const uchar* p = dib.ScanLine(y) + x * 4;
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// 32-bit BMP of 2 × 2 pixels given top row first as 0xAARRGGBB (straight alpha in the file).
Bytes Bmp32(const std::vector<uint32_t>& top, bool topDown, uint32_t compression = 0)
{
    Bytes pixels;
    for (int r = 0; r < 2; ++r) {
        // A bottom-up file stores the last row first: r = 0 gives y = 1 and writes values 2 and 3
        // before 0 and 1. A top-down file keeps the given order and is marked by the negative
        // height below.
        const int y = topDown ? r : 1 - r;
        for (int x = 0; x < 2; ++x)
            Le32(pixels, top[size_t(y * 2 + x)]);
    }
    Bytes f = BmpFile(2, topDown ? -2 : 2, 32, {}, pixels, compression);
    return f;
}

} // namespace

// The dispatcher gets bytes without a file name, so the format has to be found from the content.
// The bitmaps of 24, 4 and 1 bits also cover the system loader path of cBMPparser.
TEST_F(CodecDispatch, EveryFormatThroughTheLoadDispatcher)
{
    struct Case {
        const char* file;
        int imageType;
        int width;
    };
    for (const Case& c : {Case{"fixtures/reference.png", ImageTypePng, 7}, Case{"pngsuite/basi6a08.png", ImageTypePng, 32},
                          Case{"fixtures/gif.gif", ImageTypeGif, 7}, Case{"fixtures/icon-im.ico", ImageTypeAlphaIcon, 32},
                          Case{"fixtures/bmp24.bmp", ImageTypeBitmap, 7}, Case{"fixtures/bmp4.bmp", ImageTypeBitmap, 7},
                          Case{"fixtures/bmp1.bmp", ImageTypeBitmap, 7}}) {
        SCOPED_TRACE(c.file);
        c32bppDIB dib;
        ASSERT_TRUE(dib.LoadPicture_Stream(ToQt(ReadFixture(QString::fromLatin1(c.file)))));
        EXPECT_EQ(dib.ImageType(), c.imageType);
        EXPECT_EQ(dib.Width(), c.width);
    }
}

TEST_F(CodecDispatch, PngLoadsWithoutZlibThroughTheOwnInflate)
{
    // The cGDIPlus layer is off as well, which leaves the own decoder with the own inflate as the
    // way to a picture.
    SetZlibDisabled(true);
    c32bppDIB dib;
    ASSERT_TRUE(dib.LoadPicture_Stream(ToQt(ReadFixture(QStringLiteral("pngsuite/basn2c08.png")))));
    EXPECT_EQ(dib.ImageType(), ImageTypePng);
    EXPECT_EQ(dib.Width(), 32);
}

TEST_F(CodecDispatch, DamagedPngLoadsNothing)
{
    Bytes png = ReadFixture(QStringLiteral("pngsuite/basn2c08.png"));
    // The closing IEND chunk takes 12 bytes, so cutting 20 also damages the end of the chunk
    // before it. The signature stays whole, and cPNGparser::LoadStream answers true for such data;
    // the empty host is what shows the failure.
    png.resize(png.size() - 20);
    c32bppDIB dib;
    EXPECT_FALSE(dib.LoadPicture_Stream(ToQt(png)));
    EXPECT_EQ(dib.handle(), 0u);
}

TEST_F(CodecDispatch, BmpFixturesLoadOpaqueWithTheirColours)
{
    c32bppDIB ref;
    ASSERT_TRUE(ref.LoadPicture_Stream(ToQt(ReadFixture(QStringLiteral("fixtures/reference.png")))));
    c32bppDIB bmp;
    ASSERT_TRUE(bmp.LoadPicture_Stream(ToQt(ReadFixture(QStringLiteral("fixtures/bmp24.bmp")))));
    EXPECT_FALSE(bmp.Alpha());
    // The comparison covers all 32 bits. The bitmap's alpha is forced to 255, so the reference
    // picture has to be opaque too for the pixels to match.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(Pixel(bmp, x, y), Pixel(ref, x, y)) << x << "," << y;
}

// Calls the parser directly on 2 x 2 files that are complete and uncompressed, so the pixels are
// copied by its own 32-bit path and not by the system loader.
TEST_F(CodecDispatch, Bmp32OwnPath)
{
    cBMPparser parser;
    {
        c32bppDIB dib; // alpha bytes all 0: opaque
        const Bytes f = Bmp32({0x00112233u, 0x00445566u, 0x00778899u, 0x00aabbccu}, false);
        ASSERT_TRUE(parser.LoadStream(ToQt(f), dib, 0, int(f.size())));
        EXPECT_EQ(dib.ImageType(), ImageTypeBitmap);
        EXPECT_FALSE(dib.Alpha());
        // Alpha that is 0 in every pixel is taken as no alpha at all, so 0x00112233 becomes
        // 0xff112233 instead of an invisible pixel.
        EXPECT_EQ(Pixel(dib, 0, 0), 0xff112233u);
        EXPECT_EQ(Pixel(dib, 1, 1), 0xffaabbccu);
    }
    {
        c32bppDIB dib; // straight partial alpha: premultiplied on load
        const Bytes f = Bmp32({0x80ff0000u, 0xff00ff00u, 0x000000ffu, 0xff0000ffu}, false);
        ASSERT_TRUE(parser.LoadStream(ToQt(f), dib, 0, int(f.size())));
        EXPECT_EQ(dib.ImageType(), ImageTypeStraightAlpha);
        EXPECT_TRUE(dib.Alpha());
        // Red 255 at alpha 128 is stored as 255 * 128 / 255 = 128, which is 0x80. The differing
        // alpha values in this file make the parser keep the channel.
        EXPECT_EQ(Pixel(dib, 0, 0), 0x80800000u);
    }
    {
        c32bppDIB dib; // top-down rows load upright
        const Bytes f = Bmp32({0xff111111u, 0xff222222u, 0xff333333u, 0xff444444u}, true);
        ASSERT_TRUE(parser.LoadStream(ToQt(f), dib, 0, int(f.size())));
        // Without the row reversal in the parser the lower row would come out on top and this
        // pixel would be 0xff333333.
        EXPECT_EQ(Pixel(dib, 0, 0), 0xff111111u);
        EXPECT_EQ(Pixel(dib, 1, 1), 0xff444444u);
    }
}

TEST_F(CodecDispatch, BmpOtherDepthsGoThroughTheSystemLoader)
{
    cBMPparser parser;
    // 8-bit with a two-entry table: index 1 is (r 0x30, g 0x20, b 0x10).
    const Bytes table = {0, 0, 0, 0, 0x10, 0x20, 0x30, 0};
    // Each row holds two one-byte pixels and two bytes of padding. The first stored row, 1 0, is
    // the bottom one, and the second, 0 1, is the top one.
    const Bytes rows = {1, 0, 0, 0, 0, 1, 0, 0};
    Bytes f8 = BmpFile(2, 2, 8, table, rows);
    // A zero in this field would stand for a full 256-entry table, far more than the two entries
    // written here.
    f8[46] = 2; // colours used: the two-entry table
    c32bppDIB dib;
    ASSERT_TRUE(parser.LoadStream(ToQt(f8), dib, 0, int(f8.size())));
    EXPECT_EQ(dib.ImageType(), ImageTypeBitmap);
    EXPECT_EQ(Pixel(dib, 1, 0), 0xff302010u); // top row = second stored row
    EXPECT_EQ(Pixel(dib, 0, 1), 0xff302010u);

    // 16-bit (5-5-5): red 31, green 0, blue 31; five bits become the top of the byte (0xF8),
    // as the system bitmap functions expand them. Rows of 2 pixels padded to 4 bytes.
    const Bytes f16 = BmpFile(2, 1, 16, {}, {0x1f, 0x7c, 0x00, 0x00});
    // The bytes 0x1f 0x7c read as 0x7c1f, which is 31 << 10 for red plus 31 for blue. Each
    // five-bit value is shifted up by three, and 31 << 3 = 0xf8.
    c32bppDIB sixteen;
    ASSERT_TRUE(parser.LoadStream(ToQt(f16), sixteen, 0, int(f16.size())));
    EXPECT_EQ(Pixel(sixteen, 0, 0), 0xfff800f8u);
    EXPECT_EQ(Pixel(sixteen, 1, 0), 0xff000000u);

    // A 32-bit file cut short is not read here, but the loader may still make something of it.
    Bytes cut = Bmp32({0xff111111u, 0xff222222u, 0xff333333u, 0xff444444u}, false);
    // Drops the last pixel: 12 of the 16 pixel bytes remain, so the size test of the 32-bit path
    // fails.
    cut.resize(cut.size() - 4);
    c32bppDIB other;
    // The result is left unchecked because either outcome is allowed; what matters is the type
    // when a picture does come out.
    parser.LoadStream(ToQt(cut), other, 0, int(cut.size()));
    if (other.handle()) {
        EXPECT_EQ(other.ImageType(), ImageTypeBitmap);
    }
}

TEST_F(CodecDispatch, BmpRefusesEmptySizes)
{
    cBMPparser parser;
    // Height 0 is refused as soon as the header is read. INT_MIN passes that test, but its 2^31
    // rows of 8 bytes cannot fit in the file, so it goes on to the system loader, which must not
    // produce a picture either.
    for (int32_t height : {0, INT_MIN}) {
        Bytes f = Bmp32({0, 0, 0, 0}, false);
        // The height is stored low byte first from offset 22.
        f[22] = uint8_t(height);
        f[23] = uint8_t(height >> 8);
        f[24] = uint8_t(height >> 16);
        f[25] = uint8_t(uint32_t(height) >> 24);
        c32bppDIB dib;
        EXPECT_FALSE(parser.LoadStream(ToQt(f), dib, 0, int(f.size()))) << height;
        EXPECT_EQ(dib.handle(), 0u);
    }
    Bytes noWidth = Bmp32({0, 0, 0, 0}, false);
    // The width is 2, so clearing its low byte makes the whole field 0.
    noWidth[18] = 0;
    c32bppDIB dib;
    EXPECT_FALSE(parser.LoadStream(ToQt(noWidth), dib, 0, int(noWidth.size())));
}

TEST_F(CodecDispatch, IconKeptBytesStayTheFile)
{
    const QByteArray ico = ToQt(ReadFixture(QStringLiteral("fixtures/icon-im.ico")));
    c32bppDIB dib;
    // Asks for a 16 x 16 picture, yet the kept bytes must be the whole file with all its sizes,
    // not just the chosen entry.
    ASSERT_TRUE(dib.LoadPicture_Stream(ico, 16, 16, 0, 0, true));
    QByteArray kept;
    ASSERT_TRUE(dib.GetOrginalFormat(kept));
    EXPECT_EQ(kept, ico);
    QVector<qint32> sizes;
    EXPECT_EQ(dib.SourceIconSizes(sizes), 3);
    // The sizes come as one flat list, in which a width, a height and a bit depth follow each
    // other.
    EXPECT_EQ(sizes.mid(0, 3), (QVector<qint32>{16, 16, 32}));
    EXPECT_EQ(sizes.mid(8, 3), (QVector<qint32>{256, 256, 32}));
}

TEST_F(CodecDispatch, IcoParserWritesBackTheByteCount)
{
    const QByteArray ico = ToQt(ReadFixture(QStringLiteral("fixtures/icon-im.ico")));
    cICOparser parser;
    // A count of 0 asks for everything from the offset on. With offset 0 that is the full file
    // size, which must come back in the same variable.
    qint32 count = 0, depth = 32, token = 0;
    EXPECT_TRUE(parser.LoadStream(ico, 32, 32, nullptr, 0, count, depth, token));
    EXPECT_EQ(count, ico.size());
    // The count is available although no host was given, because the decoder held by the parser
    // has read the entries.
    EXPECT_EQ(parser.IconCount(), 3);
}

TEST_F(CodecDispatch, SavedPngReadsBackTheSame)
{
    c32bppDIB dib;
    ASSERT_TRUE(dib.LoadPicture_Stream(ToQt(ReadFixture(QStringLiteral("pngsuite/basn6a08.png")))));
    QByteArray png;
    // Saving needs zlib here, which SetUp has switched on.
    ASSERT_TRUE(dib.SaveToStream_PNG(png));
    c32bppDIB back;
    ASSERT_TRUE(back.LoadPicture_Stream(png));
    ASSERT_EQ(back.Width(), dib.Width());
    // Opaque and fully transparent pixels come back exactly; translucent ones within the
    // precision the straight form keeps.
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x) {
            const uint32_t a = Pixel(dib, x, y), b = Pixel(back, x, y);
            // Alpha is not scaled on the way, so it must match exactly, while colours are divided
            // by alpha for the file and multiplied again on loading. The rounding in these two
            // steps is why the check below allows a difference of 1.
            EXPECT_EQ(a >> 24, b >> 24);
            for (int s = 0; s < 24; s += 8)
                EXPECT_LE(std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)), 1);
        }
}

TEST_F(CodecDispatch, WriterWithoutZlibLeavesTheOutputAlone)
{
    c32bppDIB dib;
    // The bitmap must hold a picture, since EncodePNG tests that before zlib and would otherwise
    // fail for the wrong reason.
    ASSERT_TRUE(dib.InitializeDIB(2, 2));
    SetZlibDisabled(true);
    cPNGwriter writer;
    QByteArray out("kept");
    EXPECT_FALSE(writer.EncodePNG(dib, out));
    EXPECT_EQ(out, QByteArray("kept"));
    c32bppDIB empty;
    // The second way to fail before the output is touched: a bitmap without a picture.
    EXPECT_FALSE(writer.EncodePNG(empty, out));
    EXPECT_EQ(out, QByteArray("kept"));
}

TEST_F(CodecDispatch, PngFileMode)
{
    // No file is written to this directory. The path merely fills the file name argument, which
    // LoadFile refuses when empty; the bytes themselves come from the buffer.
    QTemporaryDir dir;
    const Bytes png = ReadFixture(QStringLiteral("fixtures/reference.png"));
    QByteArray bytes = ToQt(png);
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    cPNGparser parser;
    c32bppDIB dib;
    EXPECT_TRUE(parser.LoadFile(file, dir.filePath(QStringLiteral("reference.png")), dib, 0));
    EXPECT_EQ(dib.ImageType(), ImageTypePng);
    EXPECT_EQ(dib.Width(), 7);

    // 56 bytes or fewer are not taken as PNG.
    QByteArray tiny = bytes.left(56);
    // The signature is still intact in these 56 bytes. The length test, size > 56, is what keeps
    // the own decoder from trying them.
    QBuffer small(&tiny);
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    c32bppDIB none;
    EXPECT_FALSE(parser.LoadFile(small, dir.filePath(QStringLiteral("tiny.png")), none, 0));
    EXPECT_EQ(none.handle(), 0u);
}

TEST_F(CodecDispatch, IconPictureConversion)
{
    cICOparser parser;
    QImage withAlpha(3, 2, QImage::Format_ARGB32);
    // Half-transparent red in straight form, 0x80ff0000, must be stored premultiplied as
    // 0x80800000.
    withAlpha.fill(QColor(255, 0, 0, 128));
    c32bppDIB dib;
    ASSERT_TRUE(parser.ConvertstdPicTo32bpp(withAlpha, dib));
    EXPECT_EQ(dib.ImageType(), ImageTypeAlphaIcon);
    EXPECT_TRUE(dib.Alpha());
    EXPECT_EQ(Pixel(dib, 0, 0), 0x80800000u);

    QImage opaque(3, 2, QImage::Format_ARGB32);
    opaque.fill(QColor(0, 0, 255, 0)); // no alpha anywhere: taken as without alpha
    c32bppDIB cursor;
    ASSERT_TRUE(parser.ConvertstdPicTo32bpp(opaque, cursor, true));
    EXPECT_EQ(cursor.ImageType(), ImageTypeCursor);
    EXPECT_FALSE(cursor.Alpha());
    // The pixel arrives as 0x000000ff; its blue is kept and its alpha is set to 255.
    EXPECT_EQ(Pixel(cursor, 2, 1), 0xff0000ffu);

    c32bppDIB none;
    // A null image is refused before the host is initialised.
    EXPECT_FALSE(parser.ConvertstdPicTo32bpp(QImage(), none));
}
