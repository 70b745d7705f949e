#pragma once

// Builders for small pictures in the codec tests: PNG chunks, GIF blocks with literal LZW,
// BMP files and icon/cursor files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace codectest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFixture(const QString& name)
{
    QFile f(QStringLiteral(CODEC_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return Bytes(all.begin(), all.end());
}

inline QByteArray ToQt(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); }

inline void Be32(Bytes& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}
inline void Le16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Le32(Bytes& out, uint32_t v)
{
    Le16(out, v & 0xffff);
    Le16(out, v >> 16);
}

// ---- PNG ------------------------------------------------------------------------------------

inline void PngChunk(Bytes& out, const char* type, const Bytes& data, bool damageCrc = false, bool zeroCrc = false)
{
    Be32(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
    if (damageCrc)
        crc ^= 0x10;
    Be32(out, zeroCrc ? 0 : crc);
}

inline Bytes PngSignature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

inline Bytes Ihdr(uint32_t w, uint32_t h, int depth, int colorType, int interlace = 0, int compression = 0, int filter = 0)
{
    Bytes d;
    Be32(d, w);
    Be32(d, h);
    d.push_back(uint8_t(depth));
    d.push_back(uint8_t(colorType));
    d.push_back(uint8_t(compression));
    d.push_back(uint8_t(filter));
    d.push_back(uint8_t(interlace));
    return d;
}

inline Bytes Zlib(const Bytes& raw)
{
    uLongf len = compressBound(uLong(raw.size()));
    Bytes out(len);
    compress2(out.data(), &len, raw.data(), uLong(raw.size()), 9);
    out.resize(len);
    return out;
}

// A PNG of IHDR, the given chunks before IDAT, one IDAT of `raw` (filter bytes included) and IEND.
struct PngParts {
    Bytes ihdr;
    std::vector<std::pair<std::string, Bytes>> before; // chunks between IHDR and IDAT
    Bytes raw;
    bool iend = true;
};

inline Bytes MakePng(const PngParts& p)
{
    Bytes out = PngSignature();
    PngChunk(out, "IHDR", p.ihdr);
    for (const auto& c : p.before)
        PngChunk(out, c.first.c_str(), c.second);
    PngChunk(out, "IDAT", Zlib(p.raw));
    if (p.iend)
        PngChunk(out, "IEND", {});
    return out;
}

// ---- GIF ------------------------------------------------------------------------------------

// LZW data that only ever sends literal codes, with a clear code before the table would make
// the code size grow: valid GIF data any decoder reads.
inline Bytes LiteralLzw(const Bytes& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int codeSize = minCodeSize + 1;
    const int room = (1 << codeSize) - clear - 2; // codes before the size would grow
    Bytes packed;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        count += codeSize;
        while (count >= 8) {
            packed.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(clear);
    int sinceClear = 0;
    for (uint8_t i : indices) {
        if (sinceClear == room - 1) {
            put(clear);
            sinceClear = 0;
        }
        put(i);
        ++sinceClear;
    }
    put(clear + 1);
    if (count)
        packed.push_back(uint8_t(bits));
    Bytes out{uint8_t(minCodeSize)};
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), packed.begin() + long(at), packed.begin() + long(at + n));
    }
    out.push_back(0);
    return out;
}

inline Bytes GifHeader(const char* sig, int w, int h, const Bytes& globalTable)
{
    Bytes out(sig, sig + 6);
    Le16(out, uint32_t(w));
    Le16(out, uint32_t(h));
    int flags = 0;
    if (!globalTable.empty()) {
        int bits = 0;
        while ((3u << (bits + 1)) < globalTable.size())
            ++bits;
        flags = 0x80 | bits;
    }
    out.push_back(uint8_t(flags));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), globalTable.begin(), globalTable.end());
    return out;
}

inline Bytes GifControl(bool transparent, int index)
{
    return {0x21, 0xF9, 4, uint8_t(transparent ? 1 : 0), 0, 0, uint8_t(index), 0};
}

inline Bytes GifImage(int x, int y, int w, int h, const Bytes& indices, const Bytes& localTable = {},
                      bool interlaced = false, int minCodeSize = 3)
{
    Bytes out{0x2C};
    Le16(out, uint32_t(x));
    Le16(out, uint32_t(y));
    Le16(out, uint32_t(w));
    Le16(out, uint32_t(h));
    int flags = interlaced ? 0x40 : 0;
    if (!localTable.empty()) {
        int bits = 0;
        while ((3u << (bits + 1)) < localTable.size())
            ++bits;
        flags |= 0x80 | bits;
    }
    out.push_back(uint8_t(flags));
    out.insert(out.end(), localTable.begin(), localTable.end());
    const Bytes lzw = LiteralLzw(indices, minCodeSize);
    out.insert(out.end(), lzw.begin(), lzw.end());
    return out;
}

// ---- BMP and icons --------------------------------------------------------------------------

inline int64_t DibRow(int w, int bits) { return ((int64_t(bits) * w + 31) & ~int64_t(31)) / 8; }

// A BITMAPINFOHEADER with colour table and pixel rows as given (rows bottom-up, padded).
inline Bytes DibHeader(int w, int h, int bits, uint32_t compression = 0)
{
    Bytes out;
    Le32(out, 40);
    Le32(out, uint32_t(w));
    Le32(out, uint32_t(h));
    Le16(out, 1);
    Le16(out, uint32_t(bits));
    Le32(out, compression);
    Le32(out, 0);
    Le32(out, 0);
    Le32(out, 0);
    Le32(out, 0);
    Le32(out, 0);
    return out;
}

inline Bytes BmpFile(int w, int h, int bits, const Bytes& table, const Bytes& pixels, uint32_t compression = 0)
{
    Bytes out{'B', 'M'};
    const uint32_t offset = uint32_t(14 + 40 + table.size());
    Le32(out, uint32_t(offset + pixels.size()));
    Le32(out, 0);
    Le32(out, offset);
    const Bytes header = DibHeader(w, h, bits, compression);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

struct IconImage {
    int width;  // directory byte (256 written as 0)
    int height;
    int directoryBits;
    Bytes data; // bitmap (header + table + colour bits + mask) or PNG file
};

inline Bytes IconFile(const std::vector<IconImage>& images, int type = 1)
{
    Bytes out;
    Le16(out, 0);
    Le16(out, uint32_t(type));
    Le16(out, uint32_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const auto& im : images) {
        out.push_back(uint8_t(im.width & 0xff));
        out.push_back(uint8_t(im.height & 0xff));
        out.push_back(0);
        out.push_back(0);
        Le16(out, 1);
        Le16(out, uint32_t(im.directoryBits));
        Le32(out, uint32_t(im.data.size()));
        Le32(out, offset);
        offset += uint32_t(im.data.size());
    }
    for (const auto& im : images)
        out.insert(out.end(), im.data.begin(), im.data.end());
    return out;
}

// A bitmap icon entry: header with doubled height, `table` (BGRX entries), colour rows and
// mask rows, both bottom-up.
inline Bytes IconBitmap(int w, int h, int bits, const Bytes& table, const Bytes& colour, const Bytes& mask)
{
    Bytes out = DibHeader(w, 2 * h, bits);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

} // namespace codectest
