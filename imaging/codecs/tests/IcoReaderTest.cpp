/*
 * Checks the icon and cursor decoder on files built in memory and on one fixture. Entry builds a
 * bitmap entry with a known colour and one masked pixel, PngEntry builds a PNG entry, and Load
 * runs the decoder into a Loaded record that keeps the target, the reported depth and the decoder
 * itself for later questions. The table covers single entries and damaged files; the separate
 * tests cover the choice among entries, the directory alone and untouched input bytes. Entry
 * numbers passed to the decoder start at 1.
 */
#include "imaging/codecs/IcoDecoder.h"
#include "imaging/codecs/PngEncoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/CodecTestUtil.h"
#include "imaging/codecs/tests/LinkedZlib.h"

#include <gtest/gtest.h>

using namespace imaging;
using namespace codectest;

namespace {

// Packs `values` (one per pixel, picture rows bottom-up) at `bits` per pixel into DIB rows.
Bytes PackRows(int w, int h, int bits, const std::vector<uint32_t>& values)
{
    // Rows are padded to 4 bytes: five pixels at 8 bits take 8 bytes, and the padding stays 0.
    const int64_t row = DibRow(w, bits);
    Bytes out(size_t(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = values[size_t(y * w + x)];
            uint8_t* r = &out[size_t(y * row)];
            if (bits >= 8) {
                for (int b = 0; b < bits / 8; ++b)
                    r[x * bits / 8 + b] = uint8_t(v >> (8 * b));
            } else {
                // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 shifts by 4 and
                // x = 1 by 0; with 1 bit, x = 0 shifts by 7. A value must fit in `bits`, or it
                // would spill into the pixel to its left.
                const int perByte = 8 / bits;
                r[x / perByte] |= uint8_t(v << (8 - bits * (x % perByte + 1)));
            }
        }
    return out;
}

// A w × h entry: every pixel takes `colour` (index or BGR(A) value), mask bit set on the
// first pixel of the bottom row.
IconImage Entry(int w, int h, int bits, uint32_t colour, int directoryBits = 0)
{
    // Palette entry i is blue i, green 2i, red 3i, so the expected colour follows from the index:
    // 7 gives blue 7, green 14, red 21, or 0xff150e07. Depths above 8 get no table.
    Bytes table;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i)
            table.insert(table.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0});
    std::vector<uint32_t> mask(size_t(w * h), 0);
    mask[0] = 1;
    return {w, h, directoryBits, IconBitmap(w, h, bits, table, PackRows(w, h, bits, std::vector<uint32_t>(size_t(w * h), colour)),
                                            PackRows(w, h, 1, mask))};
}

IconImage PngEntry(int w, int h)
{
    // Every byte is 0x40, alpha included, and the trip through encoder and decoder is expected to
    // give 0x40404040 back. A side of 256 is written as 0 in the directory byte.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4, 0x40);
    LinkedZlib zlib;
    PngEncoder::Picture pic;
    pic.bits = pixels.data();
    pic.width = w;
    pic.height = h;
    pic.alpha = true;
    Bytes png;
    PngEncoder::Encode(pic, zlib, png);
    return {w, h, 32, png};
}

struct Loaded {
    bool result = false;
    // Goes in as the wished depth and comes back as that of the chosen entry: a wish of 32 that
    // ends on an 8-bit entry leaves 8 here.
    int32_t depth = 32;
    BufferTarget target;
    IcoDecoder decoder;
};

void Load(Loaded& l, const Bytes& file, int w = 0, int h = 0, int depth = 32)
{
    LinkedZlib zlib;
    l.depth = depth;
    l.result = l.decoder.Load(file.data(), file.size(), w, h, l.depth, &l.target, &zlib);
}

} // namespace

struct IcoCase {
    const char* name;
    Bytes file;
    bool result;
    // Separate from `result`: loading can succeed on the directory and still deliver no picture,
    // as when the entry's data lies outside the file.
    bool picture;
    int imageType;
    bool alpha;
    uint32_t bottomLeft; // pixel (0, h-1) counted from the top: the masked one
    uint32_t other;      // pixel (1, h-1)
};

std::ostream& operator<<(std::ostream& os, const IcoCase& c) { return os << c.name; }

// With one entry the bitmap starts at 6 + 16 = 22, which explains the patched positions: 4 and 5
// are the count, 14 the data size, 18 the data offset, 22 + 14 the header's bit count and 22 + 16
// its compression. At 16 bits, 0x7c1f is red 31, green 0, blue 31, each shifted up by 3 to give
// 0xf800f8. At 32 bits the entry's own alpha is multiplied in, so 0x80402010 becomes 0x80201008,
// and the mask does not step in even when all alpha is 0.
const IcoCase kIcoCases[] = {
    {"bits1", IconFile({Entry(8, 4, 1, 1)}), true, true, 3, true, 0, 0xff030201u},
    {"bits4", IconFile({Entry(8, 4, 4, 5)}), true, true, 3, true, 0, 0xff0f0a05u},
    {"bits8", IconFile({Entry(5, 3, 8, 7)}), true, true, 3, true, 0, 0xff150e07u},
    {"bits16", IconFile({Entry(5, 3, 16, 0x7c1f)}), true, true, 3, true, 0, 0xfff800f8u},
    {"bits24", IconFile({Entry(5, 3, 24, 0x123456)}), true, true, 3, true, 0, 0xff123456u},
    {"bits32OwnAlphaIgnoresMask", IconFile({Entry(5, 3, 32, 0x80402010u)}), true, true, 8, true, 0x80201008u, 0x80201008u},
    {"bits32AllAlphaZero", IconFile({Entry(5, 3, 32, 0x00402010u)}), true, true, 8, true, 0, 0},
    {"cursorBits8", IconFile({Entry(5, 3, 8, 7)}, 2), true, true, 5, true, 0, 0xff150e07u},
    {"cursorBits32", IconFile({Entry(5, 3, 32, 0xff010203u)}, 2), true, true, 12, true, 0xff010203u, 0xff010203u},
    {"pngEntry256", IconFile({PngEntry(256, 256)}), true, true, 11, true, 0x40404040u, 0x40404040u},
    {"reservedNotZero", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f[0] = 1; return f; }(), false, false, 0, false, 0, 0},
    {"typeThree", IconFile({Entry(5, 3, 8, 7)}, 3), false, false, 0, false, 0, 0},
    {"countZero", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f[4] = 0; return f; }(), false, false, 0, false, 0, 0},
    {"countNegative", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f[5] = 0x80; return f; }(), false, false, 0, false, 0, 0},
    {"directoryPastEnd", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f[4] = 40; return f; }(), false, false, 0, false, 0, 0},
    {"sizesPastEnd", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f.resize(f.size() - 1); return f; }(), false, false, 0, false, 0, 0},
    {"noBitCountAnywhere", [] { Bytes f = IconFile({Entry(5, 3, 8, 7, 0)}); f[22 + 14] = 0; return f; }(), false, false, 0, false, 0, 0},
    {"bitCountFromDirectory", [] { Bytes f = IconFile({Entry(5, 3, 8, 7, 8)}); f[22 + 14] = 0; return f; }(), true, true, 3, true, 0, 0xff150e07u},
    {"entryDataOutsideFile", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f[18] = 0xff; f[19] = 0x7f; return f; }(), true, false, 0, false, 0, 0},
    {"colourBitsCutShort", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f[14] = 70; f[15] = 0; return f; }(), true, false, 0, false, 0, 0},
    {"compressedBitmap", [] { Bytes f = IconFile({Entry(5, 3, 8, 7)}); f[22 + 16] = 1; return f; }(), true, false, 0, false, 0, 0},
    {"brokenPngEntry", [] { IconImage e = PngEntry(4, 4); e.data.resize(40); return IconFile({e}); }(), true, false, 0, false, 0, 0},
};

class IcoCases : public ::testing::TestWithParam<IcoCase> {};

TEST_P(IcoCases, Load)
{
    const IcoCase& c = GetParam();
    Loaded l;
    Load(l, c.file);
    EXPECT_EQ(l.result, c.result);
    ASSERT_EQ(l.target.HasPicture(), c.picture);
    if (!c.picture)
        return;
    EXPECT_EQ(l.target.imageType, c.imageType);
    EXPECT_EQ(l.target.alpha, c.alpha);
    EXPECT_EQ(l.target.Pixel(0, l.target.h - 1), c.bottomLeft);
    EXPECT_EQ(l.target.Pixel(1, l.target.h - 1), c.other);
}

INSTANTIATE_TEST_SUITE_P(Cases, IcoCases, ::testing::ValuesIn(kIcoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IcoReader, ChoosesTheBestEntry)
{
    // The lowest score wins. For a wish of 16 × 16 at 32 bits the first entry fits in size and
    // lacks 24 bits of depth; the other two are too wide and too high by 16 and by 32, which makes
    // 32 and 64 in total.
    const Bytes three = IconFile({Entry(16, 16, 8, 1), Entry(32, 32, 32, 0xff000000u), Entry(48, 48, 32, 0xff000000u)});
    Loaded l;
    Load(l, three, 16, 16, 32);
    EXPECT_EQ(l.decoder.ChooseBestIcon(16, 16, 32), 1); // scores 24, 32, 64
    EXPECT_EQ(l.target.w, 16);
    EXPECT_EQ(l.depth, 8);
    EXPECT_EQ(l.decoder.ChooseBestIcon(32, 32, 32), 2); // exact fit
    EXPECT_EQ(l.decoder.ChooseBestIcon(48, 48, 32), 3);

    const Bytes small = IconFile({Entry(16, 16, 32, 0xff000000u), Entry(32, 32, 32, 0xff000000u)});
    Loaded s;
    Load(s, small, 48, 48, 32);
    EXPECT_EQ(s.decoder.ChooseBestIcon(48, 48, 32), 2); // -128 and -64 first, 128 and 64 then
    EXPECT_EQ(s.target.w, 32);

    // Wished sizes below 1 mean 32.
    Loaded d;
    Load(d, three, 0, 0, 32);
    EXPECT_EQ(d.target.w, 32);
}

TEST(IcoReader, UnusableEntriesAreNeverChosen)
{
    // Every usable entry is smaller than wished; the unusable one (data outside the file)
    // would win the second round on its zero score.
    Bytes f = IconFile({Entry(16, 16, 32, 0xff000000u), Entry(8, 8, 8, 1)});
    f[6 + 16 + 12] = 0xff; // entry 2's offset far outside
    f[6 + 16 + 13] = 0xff;
    Loaded l;
    Load(l, f, 48, 48, 32);
    EXPECT_EQ(l.decoder.bitDepth(2), 0);
    EXPECT_EQ(l.decoder.ChooseBestIcon(48, 48, 32), 1);
    EXPECT_TRUE(l.target.HasPicture());
}

TEST(IcoReader, DirectoryOnlyWithoutTarget)
{
    const Bytes f = IconFile({Entry(16, 16, 8, 1), PngEntry(256, 256)});
    IcoDecoder d;
    int32_t depth = 32;
    // Without a target the decoder only answers questions about the entries, and even the PNG
    // entry needs no zlib for that, so both pointers may be null.
    ASSERT_TRUE(d.Load(f.data(), f.size(), 0, 0, depth, nullptr, nullptr));
    EXPECT_EQ(d.IconCount(), 2);
    EXPECT_EQ(d.Width(1), 16);
    EXPECT_EQ(d.bitDepth(1), 8);
    EXPECT_FALSE(d.IsIconPNG(1));
    EXPECT_EQ(d.ColorCount(1), 256);
    EXPECT_EQ(d.ColorByteOffset(1), 6 + 32 + 40 + 1024);
    EXPECT_TRUE(d.IsIconPNG(2));
    EXPECT_EQ(d.Width(2), 256);
    EXPECT_EQ(d.bitDepth(2), 32);
    EXPECT_EQ(d.Width(3), 0); // out of range
}

TEST(IcoReader, NeverChangesTheCallersBytes)
{
    // The header without a bit count and with the doubled height is what the reader corrects;
    // it does so on its own copy, so a kept file loads the same way again.
    Bytes f = IconFile({Entry(5, 3, 8, 7, 8)});
    f[22 + 14] = 0;
    const Bytes before = f;
    Loaded first;
    Load(first, f);
    EXPECT_EQ(f, before);
    Loaded second;
    Load(second, f);
    EXPECT_EQ(first.target.pixels, second.target.pixels);
    EXPECT_TRUE(second.target.HasPicture());
}

TEST(IcoReader, ImageMagickIcon)
{
    const Bytes f = ReadFixture(QStringLiteral("fixtures/icon-im.ico"));
    ASSERT_FALSE(f.empty());
    Loaded small;
    Load(small, f, 16, 16, 32);
    ASSERT_TRUE(small.target.HasPicture());
    // The wished size decides between a 32-bit bitmap entry (type 8) and a PNG entry (type 11) of
    // the same file.
    EXPECT_EQ(small.target.imageType, 8);
    EXPECT_EQ(small.target.Pixel(0, 0), 0x80800000u); // red at alpha 128, premultiplied
    EXPECT_EQ(small.target.Pixel(6, 6), 0xff0000ffu);

    Loaded big;
    Load(big, f, 256, 256, 32);
    ASSERT_TRUE(big.target.HasPicture());
    EXPECT_EQ(big.target.imageType, 11);
    EXPECT_EQ(big.target.w, 256);
}
