/*
 * Builds small PNG byte streams in memory and checks what PngDecoder makes of them, with linked
 * zlib and with the decoder's own inflate. Helpers put together chunk streams, some deliberately
 * malformed; two tables pair such builders with expected results, and parameterized tests run each
 * row through Decode. The outcome table covers whether data count as PNG and whether a picture
 * results, the pixel table exact colours and the alpha flag. Single tests cover the size limit, a
 * damaged tRNS, row order and rare deflate blocks.
 */
#include "imaging/codecs/PngDecoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/CodecTestUtil.h"
#include "imaging/codecs/tests/LinkedZlib.h"

#include <gtest/gtest.h>

#include <functional>

using namespace imaging;
using namespace codectest;

namespace {

struct Decoded {
    bool isPng = false;
    BufferTarget target;
};

// A null zlib puts the decoder on its own inflate and also turns checksum tests off, so the same
// bytes can give different results on the two paths.
Decoded Decode(const Bytes& png, bool withZlib)
{
    Decoded d;
    LinkedZlib zlib;
    d.isPng = PngDecoder::Decode(png.data(), png.size(), d.target, withZlib ? &zlib : nullptr);
    return d;
}

// 2 × 1 grey picture, depth 8: pixels 10 and 200.
Bytes SmallGrey() { return {0, 10, 200}; }

Bytes Truncate(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

// The chunk stream of a PNG with its IDAT payload split in two around a zero-length IDAT.
Bytes SplitIdat()
{
    // The cut after 3 bytes leaves the 2-byte zlib header and one deflate byte in the first chunk,
    // so neither part inflates alone: the payloads must be joined across the empty chunk.
    const Bytes packed = Zlib(SmallGrey());
    Bytes out = PngSignature();
    PngChunk(out, "IHDR", Ihdr(2, 1, 8, 0));
    PngChunk(out, "IDAT", Bytes(packed.begin(), packed.begin() + 3));
    PngChunk(out, "IDAT", {});
    PngChunk(out, "IDAT", Bytes(packed.begin() + 3, packed.end()));
    PngChunk(out, "IEND", {});
    return out;
}

// With zlib, a damaged IDAT checksum costs the picture, while a stored checksum of zero counts as
// not tested and the picture is kept.
Bytes WithIdatCrc(bool damage, bool zero)
{
    Bytes out = PngSignature();
    PngChunk(out, "IHDR", Ihdr(2, 1, 8, 0));
    PngChunk(out, "IDAT", Zlib(SmallGrey()), damage, zero);
    PngChunk(out, "IEND", {});
    return out;
}

// The false length is followed by only four data bytes, then by a whole IDAT and IEND. A reader
// that stepped over the bad chunk would find a picture, which the outcome table rules out.
Bytes HugeChunkLength()
{
    Bytes out = PngSignature();
    PngChunk(out, "IHDR", Ihdr(2, 1, 8, 0));
    Be32(out, 0x80000010u); // read as a signed number this would be negative
    out.insert(out.end(), {'t', 'E', 'X', 't', 'a', 'b', 'c', 'd'});
    PngChunk(out, "IDAT", Zlib(SmallGrey()));
    PngChunk(out, "IEND", {});
    return out;
}

// Apart from the early chunk this is a complete palette picture: 768 bytes make 256 entries, and
// the pixels use indexes 0 and 1. A missing picture therefore comes from the chunk order.
Bytes ChunkBeforeHeader(const char* type, const Bytes& data)
{
    Bytes out = PngSignature();
    PngChunk(out, type, data);
    PngChunk(out, "IHDR", Ihdr(2, 1, 8, 3));
    PngChunk(out, "PLTE", Bytes(768, 9));
    PngChunk(out, "IDAT", Zlib({0, 0, 1}));
    PngChunk(out, "IEND", {});
    return out;
}

// The second header changes grey to palette after a grey key was read, and no PLTE follows. Taking
// it over would mix the state of two pictures, so no picture is expected.
Bytes TwoHeaders()
{
    Bytes out = PngSignature();
    PngChunk(out, "IHDR", Ihdr(2, 1, 8, 0));
    PngChunk(out, "tRNS", {0, 10});
    PngChunk(out, "IHDR", Ihdr(2, 1, 8, 3));
    PngChunk(out, "IDAT", Zlib({0, 0, 1}));
    PngChunk(out, "IEND", {});
    return out;
}

// The zlib stream's Adler-32 is damaged (chunk CRC right): zlib refuses the stream, the own
// inflate, which does not test it, then unpacks the picture.
Bytes DamagedAdler()
{
    Bytes packed = Zlib(SmallGrey());
    packed.back() ^= 0x55;
    Bytes out = PngSignature();
    PngChunk(out, "IHDR", Ihdr(2, 1, 8, 0));
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

// isPng is the expected return value of Decode, picture whether the target holds an image
// afterwards. They are separate because a bare signature already counts as PNG: true, but no
// picture.
struct OutcomeCase {
    const char* name;
    std::function<Bytes()> build;
    bool withZlib;
    bool isPng;
    bool picture;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// raw bytes.
std::ostream& operator<<(std::ostream& os, const OutcomeCase& c) { return os << c.name; }

// The image data are a filter byte and one zero byte, which fill a 1 × 1 picture of up to 8 bits a
// pixel. In such cases only the header fields can be the reason for a refusal.
Bytes Header(uint32_t w, uint32_t h, int depth, int type, int interlace = 0, int compression = 0, int filter = 0)
{
    return MakePng({Ihdr(w, h, depth, type, interlace, compression, filter), {}, {0, 0}});
}

// Some sizes behind the rows: IEND takes 12 bytes, so cutting 16 also removes the checksum of
// IDAT. 8192 × 8192 × 32 is 2^31, one more than a signed 32-bit number holds. A 6-byte PLTE has
// entries 0 and 1, so index 2 is past its end. A 2 × 2 grey picture needs 2 × (1 + 2) = 6 bytes,
// and the short streams give 3 and 5; interlaced it needs 2 + 2 + 3 = 7 and gets 4.
const OutcomeCase kOutcomes[] = {
    {"good", [] { return MakePng({Ihdr(2, 1, 8, 0), {}, SmallGrey()}); }, true, true, true},
    {"signatureOnly", [] { return PngSignature(); }, true, true, false},
    {"shortSignature", [] { return Truncate(PngSignature(), 7); }, true, false, false},
    {"notPng", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}; }, true, false, false},
    {"noIend", [] { return MakePng({Ihdr(2, 1, 8, 0), {}, SmallGrey(), false}); }, true, true, false},
    {"cutInsideIdat", [] { auto p = MakePng({Ihdr(2, 1, 8, 0), {}, SmallGrey()}); return Truncate(p, p.size() - 16); }, true, true, false},
    {"idatCrcDamagedWithZlib", [] { return WithIdatCrc(true, false); }, true, true, false},
    {"idatCrcDamagedWithoutZlib", [] { return WithIdatCrc(true, false); }, false, true, true},
    {"storedCrcZeroNotTested", [] { return WithIdatCrc(false, true); }, true, true, true},
    {"zeroLengthIdatBetweenOthers", SplitIdat, true, true, true},
    {"zlibRefusesOwnInflateDecodes", DamagedAdler, true, true, true},
    {"width0", [] { return Header(0, 1, 8, 0); }, true, true, false},
    {"compression1", [] { return Header(1, 1, 8, 0, 0, 1); }, true, true, false},
    {"filterMethod1", [] { return Header(1, 1, 8, 0, 0, 0, 1); }, true, true, false},
    {"interlace2", [] { return Header(1, 1, 8, 0, 2); }, true, true, false},
    {"depth3", [] { return Header(1, 1, 3, 0); }, true, true, false},
    {"colourType5", [] { return Header(1, 1, 8, 5); }, true, true, false},
    {"palette16Bit", [] { return Header(1, 1, 16, 3); }, true, true, false},
    {"rgb1Bit", [] { return Header(1, 1, 1, 2); }, true, true, false},
    {"greyAlpha4Bit", [] { return Header(1, 1, 4, 4); }, true, true, false},
    {"rgba2Bit", [] { return Header(1, 1, 2, 6); }, true, true, false},
    {"area8192x8192", [] { return Header(8192, 8192, 1, 0); }, true, true, false},
    {"chunkLengthOver2GiB", HugeChunkLength, true, true, false},
    {"plteNotMultipleOf3", [] { return MakePng({Ihdr(1, 1, 8, 3), {{"PLTE", Bytes(7, 1)}}, {0, 0}}); }, true, true, false},
    {"paletteIndexPastPlte", [] { return MakePng({Ihdr(1, 1, 8, 3), {{"PLTE", Bytes(6, 1)}}, {0, 2}}); }, true, true, false},
    {"plteBeforeHeader", [] { return ChunkBeforeHeader("PLTE", Bytes(6, 1)); }, true, true, false},
    {"trnsBeforeHeader", [] { return ChunkBeforeHeader("tRNS", Bytes{0, 1}); }, true, true, false},
    {"secondHeader", TwoHeaders, true, true, false},
    {"interlacedFilterType7", [] { return MakePng({Ihdr(1, 1, 8, 0, 1), {}, {7, 5}}); }, true, true, false},
    {"paletteWithoutPlte", [] { return MakePng({Ihdr(2, 1, 1, 3), {}, {0, 0x40}}); }, true, true, false},
    {"palette8BitWithoutPlteOwnInflate", [] { return MakePng({Ihdr(1, 1, 8, 3), {{"tRNS", {255}}}, {0, 0}}); }, false, true, false},
    {"emptyPlte", [] { return MakePng({Ihdr(1, 1, 8, 3), {{"PLTE", {}}}, {0, 0}}); }, true, true, false},
    // Whole zlib streams that hold less than the picture needs.
    {"imageDataEndBeforeLastRow", [] { return MakePng({Ihdr(2, 2, 8, 0), {}, {0, 10, 20}}); }, true, true, false},
    {"imageDataEndBeforeLastRowOwnInflate", [] { return MakePng({Ihdr(2, 2, 8, 0), {}, {0, 10, 20}}); }, false, true, false},
    {"imageDataEndInsideLastRow", [] { return MakePng({Ihdr(2, 2, 8, 0), {}, {0, 10, 20, 0, 30}}); }, true, true, false},
    {"interlacedDataEndBeforeLastPass", [] { return MakePng({Ihdr(2, 2, 8, 0, 1), {}, {0, 10, 0, 20}}); }, false, true, false},
    {"notDeflate", [] { Bytes p = PngSignature(); PngChunk(p, "IHDR", Ihdr(1, 1, 8, 0)); PngChunk(p, "IDAT", {0x78, 0x01, 0xff, 0xff}); PngChunk(p, "IEND", {}); return p; }, true, true, false},
};

} // namespace

class PngOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(PngOutcome, ResultAndPicture)
{
    const OutcomeCase& c = GetParam();
    const Decoded d = Decode(c.build(), c.withZlib);
    EXPECT_EQ(d.isPng, c.isPng);
    EXPECT_EQ(d.target.HasPicture(), c.picture);
}

// GoogleTest builds test names from these, so each name must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PngOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngReader, LargestAreaPassesTheHeaderTest)
{
    // 8192 × 8191 × 32 fits in 31 bits: the header is taken and the picture is asked for.
    struct Recorder : BufferTarget {
        int32_t askedW = 0, askedH = 0;
        // Notes the requested size and refuses the buffer, so the target never allocates the
        // roughly 268 MB of pixels. Decode is still expected to return true, as the data are a
        // PNG.
        uint8_t* Create(int32_t w, int32_t h) override
        {
            askedW = w;
            askedH = h;
            return nullptr;
        }
    } target;
    const Bytes png = MakePng({Ihdr(8192, 8191, 1, 0), {}, {0, 0}});
    LinkedZlib zlib;
    EXPECT_TRUE(PngDecoder::Decode(png.data(), png.size(), target, &zlib));
    EXPECT_EQ(target.askedW, 8192);
    EXPECT_EQ(target.askedH, 8191);
}

// Expected colours are premultiplied, and a fully transparent pixel is 0 in all four bytes,
// whatever colour it had.
struct PixelCase {
    const char* name;
    std::function<Bytes()> build;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first
    bool alpha;
};

std::ostream& operator<<(std::ostream& os, const PixelCase& c) { return os << c.name; }

namespace {

Bytes Rgb8(std::vector<std::pair<std::string, Bytes>> extra)
{
    // 3 × 1 RGB: (1,2,3) (4,5,6) (1,2,3).
    return MakePng({Ihdr(3, 1, 8, 2), std::move(extra), {0, 1, 2, 3, 4, 5, 6, 1, 2, 3}});
}

// For a 7 × 1 picture the passes hold columns 0, then 4, then 2 and 6, then 1, 3 and 5; the passes
// that start below row 0 add nothing. That makes 7 samples and 4 filter bytes.
Bytes Adam7(uint32_t w, uint32_t h, const Bytes& values)
{
    // Grey depth 8; `values` in picture order, laid out pass by pass with filter 0.
    static const int start[7][2] = {{0, 0}, {0, 4}, {4, 0}, {0, 2}, {2, 0}, {0, 1}, {1, 0}};
    // Both tables hold row first, then column.
    static const int step[7][2] = {{8, 8}, {8, 8}, {8, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 1}};
    Bytes raw;
    for (int p = 0; p < 7; ++p) {
        for (uint32_t y = uint32_t(start[p][0]); y < h; y += uint32_t(step[p][0])) {
            Bytes row;
            for (uint32_t x = uint32_t(start[p][1]); x < w; x += uint32_t(step[p][1]))
                row.push_back(values[y * w + x]);
            // A pass with no columns must not leave a filter byte behind, or all later passes
            // would shift. Every row of a pass has the same width, so one empty row ends it.
            if (row.empty())
                break;
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
    }
    return MakePng({Ihdr(w, h, 8, 0, 1), {}, raw});
}

std::vector<uint32_t> Greys(const Bytes& values)
{
    std::vector<uint32_t> out;
    for (uint8_t v : values)
        out.push_back(0xff000000u | (uint32_t(v) << 16) | (uint32_t(v) << 8) | v);
    return out;
}

// Values wrap at 256 (i = 37 gives 260, stored as 4), but 7 is odd, so the first 256 all differ.
// With at most 81 pixels in use, a misplaced one shows up.
Bytes Ramp(size_t n)
{
    Bytes v;
    for (size_t i = 0; i < n; ++i)
        v.push_back(uint8_t(i * 7 + 1));
    return v;
}

Bytes DamagedTrns()
{
    Bytes out = PngSignature();
    PngChunk(out, "IHDR", Ihdr(3, 1, 8, 2));
    PngChunk(out, "tRNS", {0, 1, 0, 2, 0, 3}, true);
    PngChunk(out, "IDAT", Zlib({0, 1, 2, 3, 4, 5, 6, 1, 2, 3}));
    PngChunk(out, "IEND", {});
    return out;
}

// Worked rows: premultiplying truncates, so 200, 100, 50 at alpha 128 give 100, 50, 25 (0x64,
// 0x32, 0x19). 0x1B holds the 2-bit samples 0, 1, 2, 3, spread to 0, 0x55, 0xaa, 0xff. Palette
// entries beyond a short tRNS are opaque. In allFiveFilters, Sub gives 5, 5 + 3 = 8; Up 1 + 5 = 6,
// 1 + 8 = 9; Average 4 + 6 / 2 = 7, 4 + (7 + 9) / 2 = 12; Paeth 2 + 7 = 9, 2 + 12 = 14.
const PixelCase kPixels[] = {
    {"rgba8Premultiplied", [] { return MakePng({Ihdr(1, 1, 8, 6), {}, {0, 200, 100, 50, 128}}); }, {0x80643219u}, true},
    {"rgba16HighBytesOnly", [] { return MakePng({Ihdr(1, 1, 16, 6), {}, {0, 200, 7, 100, 7, 50, 7, 128, 255}}); }, {0x80643219u}, true},
    {"grey2BitLevels", [] { return MakePng({Ihdr(4, 1, 2, 0), {}, {0, 0x1B}}); }, {0xff000000u, 0xff555555u, 0xffaaaaaau, 0xffffffffu}, false},
    {"grey1Bit", [] { return MakePng({Ihdr(2, 1, 1, 0), {}, {0, 0x40}}); }, {0xff000000u, 0xffffffffu}, false},
    {"grey1BitKeyed", [] { return MakePng({Ihdr(2, 1, 1, 0), {{"tRNS", {0, 1}}}, {0, 0x40}}); }, {0xff000000u, 0}, true},
    {"plteInGreyIgnored", [] { return MakePng({Ihdr(2, 1, 8, 0), {{"PLTE", Bytes(768, 77)}}, {0, 10, 200}}); }, Greys({10, 200}), false},
    {"paletteShortTrns", [] { Bytes pal; for (int i = 0; i < 6; ++i) pal.insert(pal.end(), {uint8_t(i * 40), 0, 0}); return MakePng({Ihdr(6, 1, 8, 3), {{"PLTE", pal}, {"tRNS", {0, 255, 128, 255}}}, {0, 0, 1, 2, 3, 4, 5}}); },
     {0, 0xff280000u, 0x80280000u, 0xff780000u, 0xffa00000u, 0xffc80000u}, true},
    {"rgbWithoutKey", [] { return Rgb8({}); }, {0xff010203u, 0xff040506u, 0xff010203u}, false},
    {"rgbKeyed", [] { return Rgb8({{"tRNS", {0, 1, 0, 2, 0, 3}}}); }, {0, 0xff040506u, 0}, true},
    // 16-bit keys are compared on all 16 bits: a pixel that differs only in a low byte stays.
    {"rgb16KeyAllBits", [] { return MakePng({Ihdr(4, 1, 16, 2), {{"tRNS", {9, 1, 8, 2, 7, 3}}},
         {0, 9, 1, 8, 2, 7, 3, 9, 0, 8, 2, 7, 3, 9, 1, 8, 2, 7, 4, 9, 1, 8, 3, 7, 3}}); },
     {0, 0xff090807u, 0xff090807u, 0xff090807u}, true},
    {"grey16KeyAllBits", [] { return MakePng({Ihdr(3, 1, 16, 0), {{"tRNS", {5, 6}}}, {0, 5, 6, 5, 7, 4, 6}}); },
     {0, 0xff050505u, 0xff040404u}, true},
    // A grey key the bit depth cannot hold is passed over, not cut to its low bits.
    {"grey8KeyAboveRangeIgnored", [] { return MakePng({Ihdr(2, 1, 8, 0), {{"tRNS", {1, 5}}}, {0, 5, 6}}); },
     Greys({5, 6}), false},
    // So is an 8-bit colour key with a sample above 255: neither black nor the low bytes' colour.
    {"rgb8KeyAboveRangeIgnored", [] { return MakePng({Ihdr(2, 1, 8, 2), {{"tRNS", {1, 0, 0, 0, 0, 0}}}, {0, 0, 0, 0, 9, 9, 9}}); },
     {0xff000000u, 0xff090909u}, false},
    {"rgb8KeyOneSampleAboveRangeIgnored", [] { return Rgb8({{"tRNS", {0, 1, 0, 2, 1, 3}}}); },
     {0xff010203u, 0xff040506u, 0xff010203u}, false},
    {"grey4KeyAboveRangeIgnored", [] { return MakePng({Ihdr(2, 1, 4, 0), {{"tRNS", {0, 0x13}}}, {0, 0x30}}); },
     {0xff333333u, 0xff000000u}, false},
    {"grey4KeyInRange", [] { return MakePng({Ihdr(2, 1, 4, 0), {{"tRNS", {0, 3}}}, {0, 0x30}}); },
     {0, 0xff000000u}, true},
    {"gammaAndIccpIgnored", [] { return MakePng({Ihdr(2, 1, 8, 0), {{"gAMA", {0, 0, 0x3a, 0x98}}, {"iCCP", {'x', 0, 0, 1, 2}}}, {0, 10, 200}}); }, Greys({10, 200}), false},
    {"plainFilterType7Unfiltered", [] { return MakePng({Ihdr(2, 2, 8, 0), {}, {0, 10, 20, 7, 30, 40}}); }, Greys({10, 20, 30, 40}), false},
    {"allFiveFilters", [] { return MakePng({Ihdr(2, 5, 8, 0), {}, {0, 10, 20, 1, 5, 3, 2, 1, 1, 3, 4, 4, 4, 2, 2}}); },
     Greys({10, 20, 5, 8, 6, 9, 7, 12, 9, 14}), false},
    {"adam7OnePixelHigh", [] { return Adam7(7, 1, Ramp(7)); }, Greys(Ramp(7)), false},
    {"adam7OnePixelWide", [] { return Adam7(1, 9, Ramp(9)); }, Greys(Ramp(9)), false},
    {"adam7ThreeByEight", [] { return Adam7(8, 3, Ramp(24)); }, Greys(Ramp(24)), false},
    {"adam7NineByNine", [] { return Adam7(9, 9, Ramp(81)); }, Greys(Ramp(81)), false},
};

} // namespace

class PngPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PngPixels, OnBothPaths)
{
    const PixelCase& c = GetParam();
    for (bool withZlib : {true, false}) {
        SCOPED_TRACE(withZlib ? "zlib" : "own inflate");
        const Decoded d = Decode(c.build(), withZlib);
        // These two must be ASSERTs, since the pixel loop reads the target. A failure ends the
        // whole test, so the own-inflate pass is not reached if the zlib pass fails here.
        ASSERT_TRUE(d.target.HasPicture());
        ASSERT_EQ(size_t(d.target.w) * size_t(d.target.h), c.pixels.size());
        std::vector<uint32_t> got;
        for (int y = 0; y < d.target.h; ++y)
            for (int x = 0; x < d.target.w; ++x)
                got.push_back(d.target.Pixel(x, y));
        EXPECT_EQ(got, c.pixels);
        EXPECT_EQ(d.target.alpha, c.alpha);
        EXPECT_EQ(d.target.imageType, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PngPixels, ::testing::ValuesIn(kPixels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngReader, DamagedTrnsIsPassedOverWithZlib)
{
    // With zlib the tRNS checksum is tested and the damaged chunk ignored; without zlib
    // nothing is tested and the key applies.
    const Decoded withZlib = Decode(DamagedTrns(), true);
    ASSERT_TRUE(withZlib.target.HasPicture());
    EXPECT_FALSE(withZlib.target.alpha);
    // This pixel equals the key (1,2,3), so it is opaque if the key was dropped and 0 if it was
    // applied.
    EXPECT_EQ(withZlib.target.Pixel(0, 0), 0xff010203u);
    const Decoded without = Decode(DamagedTrns(), false);
    ASSERT_TRUE(without.target.HasPicture());
    EXPECT_TRUE(without.target.alpha);
    EXPECT_EQ(without.target.Pixel(0, 0), 0u);
}

TEST(PngReader, TopRowIsTheLastMemoryRow)
{
    const Bytes png = MakePng({Ihdr(1, 2, 8, 2), {}, {0, 255, 0, 0, 0, 0, 0, 255}});
    const Decoded d = Decode(png, true);
    ASSERT_TRUE(d.target.HasPicture());
    // A row is one pixel of 4 bytes, so index 4 starts the second memory row. Bytes run blue,
    // green, red, alpha.
    const uint8_t* last = &d.target.pixels[4];
    EXPECT_EQ(last[2], 255); // red
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(d.target.pixels[0], 255); // blue, first memory row = bottom picture row
}

TEST(PngReader, SparseDistanceCodesDecodeOnBothPaths)
{
    // 4 × 1 grey pictures whose image data use a dynamic block with no distance code, or with
    // a single one-bit code, as deflate allows; zlib's own deflate never writes either.
    using Step = DynamicBlock::Step;
    // Four codes of 2 bits fill the code space exactly (4 × 1/4 = 1). Symbol 256 ends the block
    // and 257 is a match of length 3.
    const std::vector<uint8_t> lit = LitLengths({{0, 2}, {65, 2}, {256, 2}, {257, 2}});
    const Bytes raw = {0, 65, 65, 65, 65};
    const Step a{Step::Literal, 65};
    const Step zero{Step::Literal, 0};
    const Step end{Step::EndOfBlock, 0};
    // Both blocks unpack to raw: filter byte 0 and four samples of 65 (0x41). The first spells
    // them out as literals; the second writes one and repeats it with a match of length 3 at
    // distance 1, the only distance its single code can express.
    const DynamicBlock blocks[] = {
        {lit, {0}, {zero, a, a, a, a, end}, raw},
        {lit, {1}, {zero, a, {Step::Match, 0}, end}, raw},
    };
    for (const DynamicBlock& block : blocks) {
        Bytes png = PngSignature();
        PngChunk(png, "IHDR", Ihdr(4, 1, 8, 0));
        PngChunk(png, "IDAT", block.Stream());
        PngChunk(png, "IEND", {});
        for (bool withZlib : {true, false}) {
            SCOPED_TRACE(std::string(block.distLengths[0] ? "one distance code" : "no distance code")
                         + (withZlib ? ", zlib" : ", own inflate"));
            const Decoded d = Decode(png, withZlib);
            ASSERT_TRUE(d.target.HasPicture());
            ASSERT_EQ(d.target.w, 4);
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(d.target.Pixel(x, 0), 0xff414141u) << x;
        }
    }
}
