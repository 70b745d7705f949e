/*
 * Checks the PNG encoder by building small pictures, encoding them and comparing chunks, unpacked
 * rows and read-back pixels with exact expectations. Picture turns readable top-first values into
 * the encoder's input, and Encode runs the encoder and takes the resulting file apart. OwnPixels
 * and LibpngPixels read the file back through two separate decoders into the same top-first
 * premultiplied form, so their results compare directly. The tests pin down which colour type is
 * chosen, how palette entries are ordered and which transparent key is picked.
 */
#include "imaging/codecs/PngDecoder.h"
#include "imaging/codecs/PngEncoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/CodecTestUtil.h"
#include "imaging/codecs/tests/LinkedZlib.h"

#include <gtest/gtest.h>
#include <png.h>

#include <map>
#include <random>

using namespace imaging;
using namespace codectest;

namespace {

// A picture in the toolkit's layout built from 0xAARRGGBB values given top row first.
struct Picture {
    int w = 0, h = 0;
    bool alpha = true;
    Bytes bits;
    Picture(int width, int height, const std::vector<uint32_t>& top, bool hasAlpha = true)
        : w(width), h(height), alpha(hasAlpha), bits(size_t(width) * size_t(height) * 4)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t v = top[size_t(y) * size_t(w) + size_t(x)];
                // Rows are stored bottom first and bytes run blue, green, red, alpha. In a picture
                // 1 wide and 2 high, top[0] lands at byte 4 and top[1] at byte 0.
                uint8_t* p = &bits[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
                p[0] = uint8_t(v);
                p[1] = uint8_t(v >> 8);
                p[2] = uint8_t(v >> 16);
                p[3] = uint8_t(v >> 24);
            }
    }
};

struct Written {
    bool ok = false;
    Bytes file;
    std::map<std::string, Bytes> chunks;
    std::vector<std::string> order;
    int colorType = -1;
    Bytes raw; // the unpacked IDAT data
};

// Encodes the picture and splits the file into chunks. If encoding fails, only ok and file mean
// anything; colorType stays -1 and the chunk map stays empty.
Written Encode(const Picture& pic)
{
    Written w;
    LinkedZlib zlib;
    PngEncoder::Picture in;
    in.bits = pic.bits.data();
    in.width = pic.w;
    in.height = pic.h;
    in.alpha = pic.alpha;
    w.ok = PngEncoder::Encode(in, zlib, w.file);
    if (!w.ok)
        return w;
    // The walk starts after the 8-byte signature. Each chunk takes 12 bytes besides its data:
    // length, type and checksum, 4 bytes each. The checksum is stepped over, not compared.
    for (size_t o = 8; o + 12 <= w.file.size();) {
        const uint32_t len = (uint32_t(w.file[o]) << 24) | (w.file[o + 1] << 16) | (w.file[o + 2] << 8) | w.file[o + 3];
        const std::string type(w.file.begin() + long(o + 4), w.file.begin() + long(o + 8));
        // A repeated chunk type would keep only its last data here, while order lists each
        // occurrence.
        w.chunks[type] = Bytes(w.file.begin() + long(o + 8), w.file.begin() + long(o + 8 + len));
        w.order.push_back(type);
        o += len + 12;
    }
    w.colorType = w.chunks["IHDR"][9];
    // Room for the largest form: 4 bytes per pixel plus one filter byte per row. uncompress puts
    // the real length into rawLen, and the second resize trims raw to it, so tests can compare raw
    // exactly.
    uLongf rawLen = uLongf(pic.h) * (uLongf(pic.w) * 4 + 1);
    w.raw.resize(rawLen);
    const Bytes& idat = w.chunks["IDAT"];
    uncompress(w.raw.data(), &rawLen, idat.data(), uLong(idat.size()));
    w.raw.resize(rawLen);
    return w;
}

// Green and blue together spell out i, so the values stay distinct up to 65536 of them. For i =
// 257, red is 97, green 1 and blue 1.
std::vector<uint32_t> Distinct(size_t n, bool opaque)
{
    std::vector<uint32_t> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back((opaque ? 0xff000000u : 0) | uint32_t(i * 97 % 256) << 16 | uint32_t(i % 256) << 8 | uint32_t(i / 256));
    return v;
}

// libpng's reading of a file, in the toolkit's form (premultiplied, 0xAARRGGBB, top first).
std::vector<uint32_t> LibpngPixels(const Bytes& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A file libpng cannot read gives an empty list, which fails the comparison with the pixels of
    // the other reader.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
        return {};
    // What the writer writes is read without a remark (no extra data after the image, say).
    EXPECT_EQ(image.warning_or_error, 0u) << image.message;
    std::vector<uint32_t> out;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint32_t a = rgba[i + 3];
        // Zero alpha gives plain 0 whatever key colour the file holds there. Otherwise the product
        // is cut down, not rounded: 127 at alpha 128 gives 63.
        out.push_back(a == 0 ? 0 : (a << 24) | (rgba[i] * a / 255) << 16 | (rgba[i + 1] * a / 255) << 8 | (rgba[i + 2] * a / 255));
    }
    return out;
}

std::vector<uint32_t> OwnPixels(const Bytes& file)
{
    BufferTarget t;
    LinkedZlib zlib;
    PngDecoder::Decode(file.data(), file.size(), t, &zlib);
    std::vector<uint32_t> out;
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x)
            out.push_back(t.Pixel(x, y));
    return out;
}

} // namespace

TEST(PngWriter, OneOpaqueRedPixel)
{
    const Written w = Encode(Picture(1, 1, {0xffff0000u}));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.order, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(w.colorType, 3);
    EXPECT_EQ(w.chunks.at("IHDR")[8], 8);
    EXPECT_EQ(w.chunks.at("PLTE"), (Bytes{255, 0, 0}));
    // One filter byte, then palette index 0.
    EXPECT_EQ(w.raw, (Bytes{0, 0}));
}

TEST(PngWriter, PaletteUpTo256Values)
{
    EXPECT_EQ(Encode(Picture(16, 16, Distinct(256, true))).colorType, 3);
    // 257 colours are one too many for byte indexes. The 17 x 16 picture has 272 pixels, so the
    // last 15 repeat the first colour and add no new one.
    std::vector<uint32_t> many = Distinct(257, true);
    many.resize(17 * 16, many[0]);
    EXPECT_EQ(Encode(Picture(17, 16, many)).colorType, 2);
}

TEST(PngWriter, FullyTransparentPictureIsGreyWithKey0)
{
    const Written w = Encode(Picture(3, 2, std::vector<uint32_t>(6, 0)));
    EXPECT_EQ(w.colorType, 0);
    EXPECT_EQ(w.chunks.at("tRNS"), (Bytes{0, 0}));
    // Two rows, each a filter byte and three grey samples that equal the key 0.
    EXPECT_EQ(w.raw, (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PngWriter, GreyKeyIsTheLowestFreeLevel)
{
    const Written w = Encode(Picture(3, 1, {0xff000000u, 0xff010101u, 0}));
    EXPECT_EQ(w.colorType, 0);
    // Visible pixels use levels 0 and 1, so 2 is the first free one. The key takes two bytes, and
    // the transparent pixel is written as level 2.
    EXPECT_EQ(w.chunks.at("tRNS"), (Bytes{0, 2}));
    EXPECT_EQ(w.raw, (Bytes{0, 0, 1, 2}));
}

TEST(PngWriter, SemiTransparentGreyKeepsItsAlphaInAPalette)
{
    // Greyscale could only write this pixel opaque; the palette keeps alpha 128.
    const Written w = Encode(Picture(2, 1, {0xff808080u, 0x80808080u}));
    EXPECT_EQ(w.colorType, 3);
    EXPECT_EQ(w.chunks.at("tRNS"), (Bytes{128}));
    EXPECT_EQ(OwnPixels(w.file), (std::vector<uint32_t>{0xff808080u, 0x80808080u}));
}

TEST(PngWriter, TranslucentPaletteEntryIsStraightened)
{
    const Written w = Encode(Picture(2, 1, {0xff00ff00u, 0x80402010u}));
    ASSERT_EQ(w.colorType, 3);
    EXPECT_EQ(w.chunks.at("tRNS"), (Bytes{128}));
    const Bytes& pal = w.chunks.at("PLTE");
    // The palette holds straight colour: 64 * 255 / 128 is cut to 127, 32 gives 63 and 16 gives
    // 31.
    EXPECT_EQ(Bytes(pal.begin(), pal.begin() + 3), (Bytes{127, 63, 31}));
    // The translucent entry takes index 0 although it comes second in the picture, so tRNS needs
    // one byte and the opaque green needs none.
    EXPECT_EQ(w.raw, (Bytes{0, 1, 0}));
}

TEST(PngWriter, PaletteOrderWithAndWithoutTransparency)
{
    const uint32_t c1 = 0xff102030u, c2 = 0xff405060u, c3 = 0xff708090u;
    const Written opaque = Encode(Picture(3, 1, {c2, c1, c3}));
    EXPECT_EQ(opaque.colorType, 3);
    EXPECT_EQ(opaque.chunks.count("tRNS"), 0u);
    // Without transparency the entries ascend by value, not by first appearance: c1 is 0, c2 is 1
    // and c3 is 2.
    EXPECT_EQ(opaque.raw, (Bytes{0, 1, 0, 2}));

    const Written keyed = Encode(Picture(4, 1, {c2, c1, c3, 0}));
    EXPECT_EQ(keyed.chunks.at("tRNS"), (Bytes{0}));
    // With a transparent entry the opaque ones follow it in descending order: c3 is 1, c2 is 2 and
    // c1 is 3.
    EXPECT_EQ(keyed.raw, (Bytes{0, 2, 3, 1, 0}));

    const Written three = Encode(Picture(4, 1, {0x10101010u, 0x20202000u, 0x30003030u, c1}));
    EXPECT_EQ(three.chunks.at("tRNS").size(), 3u);
}

TEST(PngWriter, TrueColourKeyFromTheFirstIncompleteChannel)
{
    // Blue takes all 256 values among visible pixels, green only even ones: key 1.
    std::vector<uint32_t> px;
    for (int i = 0; i < 300; ++i)
        px.push_back(0xff000000u | uint32_t(i % 7) << 16 | uint32_t((i * 2) % 256) << 8 | uint32_t(i % 256));
    px.push_back(0);
    px.resize(301);
    const Written w = Encode(Picture(301, 1, px));
    EXPECT_EQ(w.colorType, 2);
    // Red would have 7 as its lowest free level, but green's 1 is taken and written to all three
    // channels. No visible pixel has green 1, so none can match the key.
    EXPECT_EQ(w.chunks.at("tRNS"), (Bytes{0, 1, 0, 1, 0, 1}));
    const size_t last = 1 + 300 * 3;
    EXPECT_EQ(w.raw.size(), last + 3);
    EXPECT_EQ(OwnPixels(w.file).back(), 0u);
}

TEST(PngWriter, TrueColourForms)
{
    std::vector<uint32_t> px = Distinct(300, true);
    // A single partly transparent pixel among 300 colours is enough to require a full alpha
    // channel.
    px[5] = 0xc8101010u; // alpha 200
    EXPECT_EQ(Encode(Picture(300, 1, px)).colorType, 6);

    const Written noAlpha = Encode(Picture(300, 1, px, false));
    EXPECT_EQ(noAlpha.colorType, 2);
    EXPECT_EQ(noAlpha.chunks.count("tRNS"), 0u);
}

TEST(PngWriter, AlphaFalseWritesZeroAlphaPixelsAsTheirForm)
{
    const Written grey = Encode(Picture(2, 1, {0xff101010u, 0x00000000u}, false));
    EXPECT_EQ(grey.colorType, 0);
    // With alpha off the second pixel comes out as level 255, not as the 0 in its colour bytes,
    // and no key is involved.
    EXPECT_EQ(grey.raw, (Bytes{0, 16, 255}));
}

TEST(PngWriter, ReadsBackIdenticallyWithOwnReaderAndLibpng)
{
    // A fixed seed makes each run use the same pixels. Adding, removing or reordering a draw
    // changes all the pictures after it.
    std::mt19937 rng(3);
    struct Form {
        const char* name;
        int colours;
        bool partialAlpha;
    };
    // 0 colours means grey and a count under 256 means a small palette. 5000 only has to miss both
    // branches, so the random channels stay as drawn.
    for (const Form& f : {Form{"palette", 40, true}, Form{"grey", 0, false}, Form{"rgb", 5000, false}, Form{"rgba", 5000, true}}) {
        SCOPED_TRACE(f.name);
        const int w = 37, h = 23;
        std::vector<uint32_t> px;
        for (int i = 0; i < w * h; ++i) {
            uint32_t a = f.partialAlpha ? rng() % 256 : ((rng() % 5) ? 255 : 0);
            uint32_t r = rng() % 256, g = rng() % 256, b = rng() % 256;
            if (f.colours == 0)
                g = b = r;
            else if (f.colours < 256) {
                const uint32_t k = rng() % uint32_t(f.colours);
                r = k * 5;
                g = k * 3;
                b = k;
                a = f.partialAlpha ? (k * 6) % 256 : a;
            }
            // Premultiplied the same way as in LibpngPixels, so pixels with alpha 0 or 255 must
            // come back bit for bit.
            px.push_back(a == 0 ? 0 : (a << 24) | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255));
        }
        const Written out = Encode(Picture(w, h, px));
        ASSERT_TRUE(out.ok);
        const std::vector<uint32_t> own = OwnPixels(out.file);
        EXPECT_EQ(own, LibpngPixels(out.file));
        if (!f.partialAlpha) {
            EXPECT_EQ(own, px); // only partial alpha loses precision in the straight form
        }
    }
}
