// Every picture of PngSuite through the own decoder, on the zlib path and on the own-inflate
// path, against libpng as reference.
// (Qt's own reader is not used: it mishandles the tRNS key of 16-bit truecolour pictures.)

#include "imaging/codecs/PngDecoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/LinkedZlib.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

using namespace imaging;

namespace {

QString SuiteDir() { return QStringLiteral(CODEC_TEST_DATA "/pngsuite"); }

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::string> SuiteFiles(bool corrupt)
{
    std::vector<std::string> names;
    const QStringList files = QDir(SuiteDir()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        if (f.startsWith(QLatin1Char('x')) == corrupt)
            names.push_back(f.chopped(4).toStdString());
    return names;
}

// The reference in the toolkit's form: 16-bit samples reduced to their high byte, colours
// premultiplied with truncation, transparent pixels all zero; rows top-down, 0xAARRGGBB.
// The reference: libpng with every sample expanded to RGBA (tRNS applied as PNG defines it),
// then put in the toolkit's form: 16-bit samples reduced to their high byte, colours
// premultiplied with truncation, transparent pixels all zero. Rows top-down, 0xAARRGGBB.
struct Reference {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool hasAlpha = false; // alpha colour type or tRNS
    std::vector<uint32_t> pixels;
};

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > r->size - r->pos)
        png_error(png, "read past end");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

Reference LibpngReference(const QByteArray& bytes)
{
    Reference ref;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0};
    std::vector<uint8_t> image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Reference();
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    ref.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    ref.width = int(png_get_image_width(png, info));
    ref.height = int(png_get_image_height(png, info));
    const int depth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    image.resize(rowBytes * size_t(ref.height));
    for (int y = 0; y < ref.height; ++y)
        rows.push_back(image.data() + size_t(y) * rowBytes);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);

    const int sampleBytes = depth == 16 ? 2 : 1;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            const uint8_t* p = rows[size_t(y)] + size_t(x) * 4 * size_t(sampleBytes);
            const uint32_t r = p[0], g = p[sampleBytes], b = p[2 * sampleBytes], a = p[3 * sampleBytes];
            ref.pixels.push_back(a == 0 ? 0 : (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255));
        }
    ref.ok = true;
    return ref;
}

void WriteToBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void NoFlush(png_structp) {}

// A picture written by libpng with one filter on every row: samples that sweep every value,
// every alpha among them.
QByteArray WriteWithFilter(int width, int height, int colorType, int depth, bool interlaced, int filter)
{
    const int channels = colorType == 6 ? 4 : colorType == 2 ? 3 : colorType == 4 ? 2 : 1;
    const int sampleBytes = depth == 16 ? 2 : 1;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(channels * sampleBytes));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i * 37 + i / 7 * 11 + (i % 5 == 0 ? 200 : 0)) & 0xFF);
    if (colorType == 3)
        for (uint8_t& v : pixels)
            v = uint8_t(v % 40); // within the palette below
    QByteArray file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &file, WriteToBytes, NoFlush);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(40);
    std::vector<uint8_t> alpha(40);
    if (colorType == 3) {
        for (int i = 0; i < 40; ++i) {
            palette[size_t(i)] = {uint8_t(i * 6), uint8_t(255 - i * 5), uint8_t(i * 3 + 7)};
            alpha[size_t(i)] = uint8_t(i * 13 % 256);
        }
        png_set_PLTE(png, info, palette.data(), 40);
        png_set_tRNS(png, info, alpha.data(), 40, nullptr);
    }
    png_set_filter(png, 0, filter);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(pixels.data() + size_t(y) * size_t(width) * size_t(channels * sampleBytes));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

bool Decode(const QByteArray& bytes, BufferTarget& target, bool withZlib)
{
    LinkedZlib zlib;
    return PngDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                              target, withZlib ? &zlib : nullptr);
}

} // namespace

class PngSuiteGood : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuiteGood, BothPathsMatchTheReference)
{
    const QString path = SuiteDir() + QLatin1Char('/') + QString::fromStdString(GetParam()) + QStringLiteral(".png");
    const QByteArray bytes = ReadFile(path);
    ASSERT_FALSE(bytes.isEmpty());
    const Reference ref = LibpngReference(bytes);
    ASSERT_TRUE(ref.ok);

    for (bool withZlib : {true, false}) {
        SCOPED_TRACE(withZlib ? "zlib" : "own inflate");
        BufferTarget target;
        ASSERT_TRUE(Decode(bytes, target, withZlib));
        ASSERT_TRUE(target.HasPicture());
        ASSERT_EQ(target.w, ref.width);
        ASSERT_EQ(target.h, ref.height);
        EXPECT_EQ(target.imageType, 10);
        int mismatches = 0;
        for (int y = 0; y < target.h && mismatches < 3; ++y)
            for (int x = 0; x < target.w && mismatches < 3; ++x) {
                const uint32_t want = ref.pixels[size_t(y) * size_t(target.w) + size_t(x)];
                if (target.Pixel(x, y) != want) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " got " << target.Pixel(x, y)
                                  << " want " << want;
                }
            }
        // Alpha is claimed exactly for alpha colour types and for pictures with tRNS.
        EXPECT_EQ(target.alpha, ref.hasAlpha) << "alpha flag";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuiteGood, ::testing::ValuesIn(SuiteFiles(false)),
                         [](const auto& info) { return info.param; });

// Each filter on its own, for every colour type at 8 bits and RGBA at 16, at widths around the
// steps the row code takes whole pixels and groups of pixels in: the same pixels as libpng's.
TEST(PngFilters, EveryFilterAndColourTypeMatchesTheReference)
{
    struct Form {
        int colorType, depth;
    };
    const Form forms[] = {{6, 8}, {2, 8}, {3, 8}, {0, 8}, {4, 8}, {6, 16}, {2, 16}};
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    for (const Form& form : forms)
        for (int filter : filters)
            for (int width : {1, 3, 7, 8, 9, 17, 33, 100})
                for (bool interlaced : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "colour type " << form.colorType << " depth " << form.depth
                                                      << " filter " << filter << " width " << width
                                                      << (interlaced ? " interlaced" : ""));
                    const QByteArray bytes = WriteWithFilter(width, 11, form.colorType, form.depth, interlaced, filter);
                    ASSERT_FALSE(bytes.isEmpty());
                    const Reference ref = LibpngReference(bytes);
                    ASSERT_TRUE(ref.ok);
                    for (bool withZlib : {true, false}) {
                        BufferTarget target;
                        ASSERT_TRUE(Decode(bytes, target, withZlib));
                        ASSERT_TRUE(target.HasPicture());
                        for (int y = 0; y < target.h; ++y)
                            for (int x = 0; x < target.w; ++x)
                                ASSERT_EQ(target.Pixel(x, y), ref.pixels[size_t(y) * size_t(target.w) + size_t(x)])
                                    << "pixel " << x << "," << y << (withZlib ? " zlib" : " own inflate");
                    }
                }
}

class PngSuiteCorrupt : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuiteCorrupt, GivesNoPicture)
{
    const std::string name = GetParam();
    const QByteArray bytes = ReadFile(SuiteDir() + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
    ASSERT_FALSE(bytes.isEmpty());
    BufferTarget withZlib;
    Decode(bytes, withZlib, true);
    EXPECT_FALSE(withZlib.HasPicture());

    // Without zlib no checksum is tested, so the two files whose only fault is a checksum
    // decode; every other one still gives no picture.
    BufferTarget own;
    Decode(bytes, own, false);
    const bool checksumOnly = name == "xcsn0g01" || name == "xhdn0g08";
    EXPECT_EQ(own.HasPicture(), checksumOnly);
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuiteCorrupt, ::testing::ValuesIn(SuiteFiles(true)),
                         [](const auto& info) { return info.param; });
