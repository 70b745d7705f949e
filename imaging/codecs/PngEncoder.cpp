/*
 * Turns a 32-bit picture into a complete PNG in memory, choosing the smallest pixel form that the
 * picture's colours and alpha allow. Encode checks the arguments and hands over to a Writer, which
 * first tries grey or palette output and falls back to true colour. Either path leaves its result
 * in shared members: the colour type, the transparency key, and the image bytes with their row
 * size, still in the picture's own row order. The chunk writers then read those members, so the
 * form has to be settled before the header goes out. Row flipping, filtering and compression come
 * last, and a failure leaves the output empty.
 */
#include "imaging/codecs/PngEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace imaging {

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Straight colour from a premultiplied byte; a colour above its alpha (not a valid
// premultiplied pixel) saturates instead of wrapping.
inline uint8_t Unpremultiply(uint32_t c, uint32_t a)
{
    // The division truncates: colour 64 at alpha 128 gives 16320 / 128 = 127. The alpha must not
    // be 0, so callers handle fully transparent pixels themselves.
    return uint8_t(std::min<uint32_t>(255, c * 255 / a));
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours, taking the one
// closest to a + b - c. Ties must go to a, then b, then c, as a PNG reader resolves them the same
// way when undoing the filter. With a = 10, b = 20, c = 15 the estimate is 15, so c is returned.
inline uint8_t PaethOf(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Holds the state of one encoding. The key and colour type start from their defaults and are not
// reset, so a Writer serves a single Run. The picture is kept by reference and must outlive it.
class Writer
{
public:
    Writer(const PngEncoder::Picture& p, PngZlib& zlib) : pic_(p), zlib_(zlib) {}

    bool Run(std::vector<uint8_t>& out)
    {
        // On failure BuildPalette has not yet touched the colour type, key or image bytes, so the
        // true colour path starts from the defaults.
        if (!BuildPalette())
            PrepareTrueColour();
        out.clear();
        static const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
        out.insert(out.end(), signature, signature + 8);
        std::vector<uint8_t> header;
        PutBig32(header, uint32_t(pic_.width));
        PutBig32(header, uint32_t(pic_.height));
        // Bit depth 8 for every colour type, so even a two-colour palette picture takes one byte
        // per pixel. The zeros are compression, filter method and no interlacing.
        header.insert(header.end(), {8, uint8_t(colorType_), 0, 0, 0});
        Chunk(out, "IHDR", header.data(), header.size());
        if (colorType_ == 3)
            Chunk(out, "PLTE", palette_.data(), palette_.size());
        // PNG wants tRNS after PLTE and before IDAT, which fixes the order of these calls.
        WriteTransparency(out);
        if (!WriteImageData(out))
            return false;
        Chunk(out, "IEND", nullptr, 0);
        return true;
    }

private:
    size_t PixelCount() const { return size_t(pic_.width) * size_t(pic_.height); }
    const uint8_t* Pixel(size_t i) const { return pic_.bits + i * 4; }
    static uint32_t Value(const uint8_t* p) { return uint32_t(p[0]) | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

    void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length)
    {
        PutBig32(out, uint32_t(length));
        const size_t typeAt = out.size();
        out.insert(out.end(), type, type + 4);
        if (length)
            out.insert(out.end(), data, data + length);
        // The CRC covers the type and the data but not the length, hence the start at typeAt. It
        // is taken from the bytes already appended, where the two lie next to each other.
        PutBig32(out, zlib_.Crc32(out.data() + typeAt, length + 4));
    }

    // Palette of the distinct pixel values, sorted as signed 32-bit numbers; fails at the
    // 257th value.
    bool BuildPalette()
    {
        std::vector<int32_t> values;
        values.reserve(257);
        const size_t count = PixelCount();
        uint32_t last = 0;
        bool haveLast = false;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = Value(Pixel(i));
            // Runs of equal pixels skip the search.
            if (haveLast && v == last)
                continue;
            last = v;
            haveLast = true;
            const auto at = std::lower_bound(values.begin(), values.end(), int32_t(v));
            if (at != values.end() && *at == int32_t(v))
                continue;
            // Tested only after the lookup has missed, so a picture with exactly 256 values still
            // passes however often they repeat.
            if (values.size() == 256)
                return false;
            values.insert(at, int32_t(v));
        }
        const size_t entries = values.size();
        // Without the alpha flag the top byte is ignored and the entry counts as opaque.
        auto entryAlpha = [&](size_t e) -> uint32_t { return pic_.alpha ? uint32_t(values[e]) >> 24 : 255; };
        size_t translucent = 0;
        size_t fullyTransparent = 0;
        bool allGrey = true;
        for (size_t e = 0; e < entries; ++e) {
            const uint32_t v = uint32_t(values[e]);
            if (entryAlpha(e) != 255) {
                ++translucent;
                if (entryAlpha(e) == 0)
                    ++fullyTransparent;
            }
            if ((v & 0xff) != ((v >> 8) & 0xff) || (v & 0xff) != ((v >> 16) & 0xff))
                allGrey = false;
        }

        // Greyscale can mark only one level transparent and has no partial alpha, so it is
        // chosen only when the one non-opaque value is fully transparent; otherwise the
        // palette with tRNS keeps every alpha.
        if (allGrey && (translucent == 0 || (translucent == 1 && fullyTransparent == 1))) {
            colorType_ = 0;
            if (pic_.alpha) {
                std::vector<bool> used(256, false);
                for (size_t e = 0; e < entries; ++e)
                    if (entryAlpha(e) != 0)
                        used[uint32_t(values[e]) & 0xff] = true;
                if (!used[0]) {
                    key_ = 0;
                } else {
                    // The search can stop at entries - 1. With one transparent entry, at most
                    // entries - 1 levels are in use, so one of the levels 0 to entries - 1 must be
                    // free. Opaque black plus one transparent value gives entries = 2, level 0
                    // used, key 1.
                    for (size_t level = 1; level + 1 <= entries && level < 256; ++level)
                        if (!used[level]) {
                            key_ = int32_t(level);
                            break;
                        }
                }
            }
            const uint8_t keyByte = key_ == -1 ? 255 : uint8_t(key_);
            image_.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* p = Pixel(i);
                image_[i] = p[3] != 0 ? p[0] : keyByte;
            }
            rowBytes_ = size_t(pic_.width);
            return true;
        }

        colorType_ = 3;
        std::vector<uint8_t> index(entries);
        if (translucent == 0) {
            for (size_t e = 0; e < entries; ++e)
                index[e] = uint8_t(e);
        } else {
            // Non-opaque entries are numbered from 0 up and opaque ones from the top down, because
            // tRNS lists alphas from index 0 and entries beyond its end count as opaque. Sorted
            // alphas 128, 255, 0, 64 get indices 0, 3, 1, 2, and tRNS holds just 128, 0, 64.
            size_t nextLow = 0, nextHigh = entries - 1;
            for (size_t e = 0; e < entries; ++e)
                index[e] = entryAlpha(e) != 255 ? uint8_t(nextLow++) : uint8_t(nextHigh--);
            // For a palette the key is only a flag that makes WriteTransparency emit the table;
            // its value is not used.
            key_ = 0;
        }
        palette_.assign(entries * 3, 0);
        transparency_.assign(translucent, 0);
        for (size_t e = 0; e < entries; ++e) {
            const uint32_t v = uint32_t(values[e]);
            const uint32_t a = entryAlpha(e);
            uint8_t* rgb = &palette_[size_t(index[e]) * 3];
            const uint32_t b = v & 0xff, g = (v >> 8) & 0xff, r = (v >> 16) & 0xff;
            if (a == 255) {
                rgb[0] = uint8_t(r); rgb[1] = uint8_t(g); rgb[2] = uint8_t(b);
            } else if (a != 0) {
                rgb[0] = Unpremultiply(r, a); rgb[1] = Unpremultiply(g, a); rgb[2] = Unpremultiply(b, a);
            }
            if (a != 255)
                transparency_[index[e]] = uint8_t(a);
        }
        image_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const int32_t v = int32_t(Value(Pixel(i)));
            // Each pixel value was collected above, so the search lands on an exact match.
            const size_t e = size_t(std::lower_bound(values.begin(), values.end(), v) - values.begin());
            image_[i] = index[e];
        }
        rowBytes_ = size_t(pic_.width);
        return true;
    }

    // Chooses between RGB, with or without a key colour, and RGBA, then converts the pixels from
    // premultiplied blue-green-red order to straight red-green-blue.
    void PrepareTrueColour()
    {
        const size_t count = PixelCount();
        colorType_ = 2;
        if (pic_.alpha) {
            bool partial = false;
            bool seen[3][256] = {};
            for (size_t i = 0; i < count && !partial; ++i) {
                const uint8_t* p = Pixel(i);
                // A fully transparent pixel that still carries colour also counts as partial,
                // which rules out the key colour. Leaving the loop early is fine, since the seen
                // table is read only when no such pixel turned up.
                if ((p[3] != 0 && p[3] != 255) || (p[3] == 0 && (p[0] | p[1] | p[2])))
                    partial = true;
                else if (p[3] != 0)
                    seen[0][p[0]] = seen[1][p[1]] = seen[2][p[2]] = true;
            }
            if (partial) {
                colorType_ = 6;
            } else {
                // The key is the grey (v, v, v). If one channel never holds v in an opaque pixel,
                // no opaque pixel can equal that grey, whatever the other two channels contain.
                // When each channel uses all 256 levels there is no such key, and RGBA is written
                // instead.
                for (int channel = 0; channel < 3 && key_ == -1; ++channel)
                    for (int v = 0; v < 256; ++v)
                        if (!seen[channel][v]) {
                            key_ = v;
                            break;
                        }
                if (key_ == -1)
                    colorType_ = 6;
            }
        }
        const size_t bpp = colorType_ == 6 ? 4 : 3;
        rowBytes_ = size_t(pic_.width) * bpp;
        image_.resize(rowBytes_ * size_t(pic_.height));
        const uint8_t fill = key_ == -1 ? 255 : uint8_t(key_);
        uint8_t* o = image_.data();
        for (size_t i = 0; i < count; ++i, o += bpp) {
            const uint8_t* p = Pixel(i);
            const uint32_t a = p[3];
            if (a == 0) {
                o[0] = o[1] = o[2] = bpp == 3 ? fill : 0;
            } else if (a == 255) {
                o[0] = p[2]; o[1] = p[1]; o[2] = p[0];
            } else {
                o[0] = Unpremultiply(p[2], a); o[1] = Unpremultiply(p[1], a); o[2] = Unpremultiply(p[0], a);
            }
            if (bpp == 4)
                o[3] = uint8_t(a);
        }
    }

    void WriteTransparency(std::vector<uint8_t>& out)
    {
        if (key_ == -1)
            return;
        if (colorType_ == 0) {
            const uint8_t data[2] = {0, uint8_t(key_)};
            Chunk(out, "tRNS", data, 2);
        } else if (colorType_ == 2) {
            const uint8_t v = uint8_t(key_);
            // tRNS samples are 16 bits wide even at depth 8, so each level follows a zero high
            // byte.
            const uint8_t data[6] = {0, v, 0, v, 0, v};
            Chunk(out, "tRNS", data, 6);
        } else if (colorType_ == 3) {
            Chunk(out, "tRNS", transparency_.data(), transparency_.size());
        }
    }

    bool WriteImageData(std::vector<uint8_t>& out)
    {
        const size_t height = size_t(pic_.height);
        // Each row is preceded by one byte naming its filter.
        const size_t stride = rowBytes_ + 1;
        std::vector<uint8_t> raw(stride * height);
        const bool paeth = colorType_ == 2 || colorType_ == 6;
        const size_t bpp = colorType_ == 6 ? 4 : 3;
        for (size_t i = 0; i < height; ++i) {
            // PNG row i (from the top) is the image bytes' row height - 1 - i.
            const uint8_t* row = image_.data() + (height - 1 - i) * rowBytes_;
            // The row above in PNG order is the next one in the bottom-up image; the top row has
            // none and predicts from zeros.
            const uint8_t* above = i ? image_.data() + (height - i) * rowBytes_ : nullptr;
            uint8_t* dst = raw.data() + i * stride;
            if (!paeth) {
                dst[0] = 0;
                std::memcpy(dst + 1, row, rowBytes_);
                continue;
            }
            // Filter 4 is Paeth. Its neighbours come from the unfiltered image bytes, so the
            // differences go to a separate buffer. They wrap modulo 256, which the reader's
            // addition undoes.
            dst[0] = 4;
            for (size_t x = 0; x < rowBytes_; ++x) {
                const int a = x >= bpp ? row[x - bpp] : 0;
                const int b = above ? above[x] : 0;
                const int c = (above && x >= bpp) ? above[x - bpp] : 0;
                dst[1 + x] = uint8_t(row[x] - PaethOf(a, b, c));
            }
        }
        // Frees the image bytes before compression, as raw now holds everything needed; this
        // lowers the peak memory use.
        std::vector<uint8_t>().swap(image_);
        const double n = double(raw.size());
        size_t room = size_t(std::nearbyint(n * 0.01 + 12 + n));
        // The larger of two bounds is taken: for 1000 raw bytes they are 1022 and 1065, for 100000
        // they are 101012 and 100164.
        room = std::max(room, raw.size() + raw.size() / 1000 + 64);
        std::vector<uint8_t> packed(room + 4);
        // The type sits directly before the compressed data, so both can be appended in one go as
        // a single IDAT chunk.
        std::memcpy(packed.data(), "IDAT", 4);
        // Goes in as the room available and is read afterwards as the compressed length.
        size_t packedLength = room;
        if (!zlib_.CompressBest(packed.data() + 4, packedLength, raw.data(), raw.size()))
            return false;
        PutBig32(out, uint32_t(packedLength));
        const size_t typeAt = out.size();
        out.insert(out.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packedLength + 4));
        PutBig32(out, zlib_.Crc32(out.data() + typeAt, packedLength + 4));
        return true;
    }

    const PngEncoder::Picture& pic_;
    PngZlib& zlib_;
    int colorType_ = 6;
    // -1 means no tRNS chunk. Otherwise it is the transparent grey level, or the level shared by
    // the three channels of the key colour.
    int32_t key_ = -1;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> palette_;
    std::vector<uint8_t> transparency_;
    std::vector<uint8_t> image_;
};

} // namespace

bool PngEncoder::Encode(const Picture& picture, PngZlib& zlib, std::vector<uint8_t>& out)
{
    out.clear();
    if (!picture.bits || picture.width < 1 || picture.height < 1)
        return false;
    try {
        Writer writer(picture, zlib);
        if (writer.Run(out))
            return true;
    } catch (const std::bad_alloc&) {
    }
    // Reached when compression fails or memory runs out; chunks already written are dropped so the
    // caller never gets a partial PNG.
    out.clear();
    return false;
}

} // namespace imaging
