/*
 * Checks the GIF decoder against files built in memory, against listed pixels and against Qt's own
 * GIF reader. A table of cases feeds one parameterised test: each GIF is assembled from blocks,
 * decoded into a BufferTarget, and the target's pixels, alpha flag and image type are compared.
 * The separate tests read fixtures from disk and compare them with Qt, a fixed colour or a decoded
 * PNG. Pixels are 0xAARRGGBB values in reading order, with 0 for a transparent pixel.
 */
#include "imaging/codecs/GifDecoder.h"
#include "imaging/codecs/PngDecoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/CodecTestUtil.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace imaging;
using namespace codectest;
using Result = GifDecoder::Result;

namespace {

const Bytes kTable = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,  // black red green blue
                      9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6};          // 8 entries

Result Decode(const Bytes& gif, BufferTarget& t) { return GifDecoder::Decode(gif.data(), gif.size(), t); }

std::vector<uint32_t> Pixels(const BufferTarget& t)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x)
            out.push_back(t.Pixel(x, y));
    return out;
}

// Writes the header, the blocks exactly as given, then the trailer byte 0x3B. An empty `table`
// makes GifHeader leave the global table flag clear, and empty `blocks` give a file with no image.
// `w` and `h` are only the logical screen; a frame's size comes from its own GifImage block.
Bytes Gif(const std::vector<Bytes>& blocks, const char* sig = "GIF89a", const Bytes& table = kTable, int w = 3, int h = 1)
{
    Bytes out = GifHeader(sig, w, h, table);
    for (const Bytes& b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    out.push_back(0x3B);
    return out;
}

// Expected pixels from Qt's GIF reader (first frame, drawn at its own size).
std::vector<uint32_t> QtPixels(const Bytes& gif)
{
    // If Qt cannot read the data, the image is null, both loops are skipped and the result is
    // empty, which differs from a decoded picture.
    QImage img = QImage::fromData(gif.data(), int(gif.size()), "GIF").convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Qt may keep a colour under a fully transparent pixel, while the decoder is expected
            // to deliver 0 there, so the colour is dropped.
            out.push_back(qAlpha(c) == 0 ? 0 : c);
        }
    return out;
}

} // namespace

struct GifCase {
    const char* name;
    Bytes gif;
    Result result;
    std::vector<uint32_t> pixels; // when loaded
    bool alpha;
};

std::ostream& operator<<(std::ostream& os, const GifCase& c) { return os << c.name; }

// In the interlaced case the rows carry indices 1 to 5 in stream order, so from the top they read
// 1, 4, 3, 5, 2. The cut file loses 6 bytes: the trailer, the block terminator, three bytes of LZW
// data and their length byte, which leaves the minimum code size as its last byte. A file without
// an image or a colour table is expected as NotGif, one that breaks off after a good signature as
// Damaged.
const GifCase kGifCases[] = {
    {"plain", Gif({GifImage(0, 0, 3, 1, {1, 2, 3})}), Result::Loaded, {0xffff0000u, 0xff00ff00u, 0xff0000ffu}, false},
    {"capitalSignature", Gif({GifImage(0, 0, 3, 1, {1, 2, 3})}, "GIF89A"), Result::Loaded, {0xffff0000u, 0xff00ff00u, 0xff0000ffu}, false},
    {"version87a", Gif({GifImage(0, 0, 3, 1, {1, 2, 3})}, "gif87a"), Result::Loaded, {0xffff0000u, 0xff00ff00u, 0xff0000ffu}, false},
    {"transparentIndex0KeepsOtherBlack", Gif({GifControl(true, 0), GifImage(0, 0, 3, 1, {0, 1, 0})}, "GIF89a",
                                              {0, 0, 0, 255, 0, 0, 0, 0, 0, 1, 1, 1}),
     Result::Loaded, {0, 0xffff0000u, 0}, true},
    {"lastControlBlockDecides", Gif({GifControl(true, 1), GifControl(false, 0), GifImage(0, 0, 3, 1, {1, 2, 3})}),
     Result::Loaded, {0xffff0000u, 0xff00ff00u, 0xff0000ffu}, false},
    {"laterTransparentIndexWins", Gif({GifControl(true, 1), GifControl(true, 2), GifImage(0, 0, 3, 1, {1, 2, 3})}),
     Result::Loaded, {0xffff0000u, 0, 0xff0000ffu}, true},
    {"commentAndLoopSkipped", Gif({{0x21, 0xFE, 3, 'a', 'b', 'c', 0},
                                   {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},
                                   GifImage(0, 0, 3, 1, {1, 2, 3})}),
     Result::Loaded, {0xffff0000u, 0xff00ff00u, 0xff0000ffu}, false},
    {"localTableOnlyWithTransparency", Gif({GifControl(true, 1), GifImage(0, 0, 3, 1, {0, 1, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}, "GIF89a", {}),
     Result::Loaded, {0xff010203u, 0, 0xff070809u}, true},
    {"indexPastTableIsBlack", Gif({GifImage(0, 0, 3, 1, {1, 6, 7}, {}, false, 3)}, "GIF89a", Bytes(kTable.begin(), kTable.begin() + 6)),
     Result::Loaded, {0xffff0000u, 0xff000000u, 0xff000000u}, false},
    {"firstFramePlacedTopLeft", Gif({GifImage(5, 7, 2, 1, {2, 3}), GifImage(0, 0, 3, 1, {1, 1, 1})}, "GIF89a", kTable, 20, 20),
     Result::Loaded, {0xff00ff00u, 0xff0000ffu}, false},
    {"interlacedRowsInPassOrder", Gif({GifImage(0, 0, 1, 5, {1, 2, 3, 4, 5}, {}, true)}, "GIF89a", kTable, 1, 5),
     // stream rows go to 0, 4, 2, 1, 3
     Result::Loaded, {0xffff0000u, 0xff090909u, 0xff0000ffu, 0xff080808u, 0xff00ff00u}, false},
    {"noColourTable", Gif({GifImage(0, 0, 3, 1, {1, 2, 3})}, "GIF89a", {}), Result::NotGif, {}, false},
    {"trailerBeforeImage", Gif({}), Result::NotGif, {}, false},
    {"notGif", {'G', 'I', 'F', '9', '0', 'a', 0, 0}, Result::NotGif, {}, false},
    {"fiveBytes", {'G', 'I', 'F', '8', '9'}, Result::NotGif, {}, false},
    {"endsBeforeImageData", [] { Bytes g = Gif({GifImage(0, 0, 3, 1, {1, 2, 3})}); g.resize(g.size() - 6); return g; }(), Result::Damaged, {}, false},
    {"endsInHeader", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, Result::Damaged, {}, false},
};

class GifCases : public ::testing::TestWithParam<GifCase> {};

TEST_P(GifCases, Decode)
{
    const GifCase& c = GetParam();
    BufferTarget t;
    ASSERT_EQ(Decode(c.gif, t), c.result);
    if (c.result != Result::Loaded) {
        // A refused file must leave the target without a picture, so no partly decoded frame stays
        // behind.
        EXPECT_FALSE(t.HasPicture());
        return;
    }
    EXPECT_EQ(Pixels(t), c.pixels);
    EXPECT_EQ(t.alpha, c.alpha);
    EXPECT_EQ(t.imageType, 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifCases, ::testing::ValuesIn(kGifCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifReader, ImageMagickFixturesMatchQt)
{
    for (const char* name : {"gif.gif", "gif-transparent.gif", "gif-interlaced.gif"}) {
        // The ASSERTs below return from the whole test, so the first fixture that fails one also
        // ends the check of those after it; the trace names it.
        SCOPED_TRACE(name);
        const Bytes gif = ReadFixture(QStringLiteral("fixtures/") + QLatin1String(name));
        ASSERT_FALSE(gif.empty());
        BufferTarget t;
        ASSERT_EQ(Decode(gif, t), Result::Loaded);
        EXPECT_EQ(Pixels(t), QtPixels(gif));
    }
}

TEST(GifReader, AnimatedGivesTheFirstFrameAtItsOwnSize)
{
    const Bytes gif = ReadFixture(QStringLiteral("fixtures/gif-animated.gif"));
    BufferTarget t;
    ASSERT_EQ(Decode(gif, t), Result::Loaded);
    EXPECT_EQ(t.w, 4);
    EXPECT_EQ(t.h, 3);
    // An empty pixel list would pass this loop unnoticed; the size checks above make that case
    // fail.
    for (uint32_t p : Pixels(t))
        EXPECT_EQ(p, 0xff00ff00u);
}

TEST(GifReader, TransparentFixtureMatchesTheReferencePicture)
{
    // The fixture is the reference picture with its blue pixels made transparent.
    const Bytes png = ReadFixture(QStringLiteral("fixtures/reference.png"));
    BufferTarget ref;
    PngDecoder::Decode(png.data(), png.size(), ref, nullptr);
    const Bytes gif = ReadFixture(QStringLiteral("fixtures/gif-transparent.gif"));
    BufferTarget t;
    ASSERT_EQ(Decode(gif, t), Result::Loaded);
    EXPECT_TRUE(t.alpha);
    std::vector<uint32_t> expected = Pixels(ref);
    // Opaque blue becomes 0, not 0x000000ff, because the colour of a transparent pixel is cleared
    // along with its alpha.
    for (uint32_t& p : expected)
        if (p == 0xff0000ffu)
            p = 0;
    EXPECT_EQ(Pixels(t), expected);
}
