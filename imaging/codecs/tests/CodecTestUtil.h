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

// A zlib stream of one final dynamic block, written by hand so that its codes can be what
// zlib's own deflate never writes (a single distance code, or none). Code lengths may be 0, 1
// or 2 (the code-length code holds 0, 1, 2 and the zero run 18). The block's content is a
// list of steps: a literal byte, a match of length 3 (symbol 257) at a distance symbol with
// no extra bits (0..3: distance 1..4), or an explicit code to send as it stands.
struct DynamicBlock {
    std::vector<uint8_t> litLengths;  // HLIT entries (257..286)
    std::vector<uint8_t> distLengths; // HDIST entries (1..32)
    struct Step {
        enum Kind { Literal, Match, EndOfBlock, RawDistanceBits } kind;
        int value = 0; // literal byte, distance symbol, or raw bits (one bit)
    };
    std::vector<Step> steps;
    Bytes adlerOf; // the data the trailer's Adler-32 is computed over

    static std::vector<uint32_t> Canonical(const std::vector<uint8_t>& lengths)
    {
        int count[16] = {};
        for (uint8_t l : lengths)
            ++count[l];
        count[0] = 0;
        uint32_t next[16] = {};
        uint32_t code = 0;
        for (int len = 1; len < 16; ++len) {
            code = (code + uint32_t(count[len - 1])) << 1;
            next[len] = code;
        }
        std::vector<uint32_t> codes(lengths.size());
        for (size_t i = 0; i < lengths.size(); ++i)
            if (lengths[i])
                codes[i] = next[lengths[i]]++;
        return codes;
    }

    Bytes Stream() const
    {
        Bytes out{0x78, 0x01};
        int used = 8;
        auto put = [&](uint32_t value, int n) {
            for (int i = 0; i < n; ++i) {
                if (used == 8) {
                    out.push_back(0);
                    used = 0;
                }
                out.back() |= uint8_t(((value >> i) & 1) << used);
                ++used;
            }
        };
        auto putCode = [&](uint32_t code, int len) {
            for (int i = len - 1; i >= 0; --i)
                put((code >> i) & 1, 1);
        };
        put(1, 1); // final
        put(2, 2); // dynamic
        put(uint32_t(litLengths.size() - 257), 5);
        put(uint32_t(distLengths.size() - 1), 5);
        put(19 - 4, 4);
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (int sym : order)
            put((sym == 0 || sym == 1 || sym == 2 || sym == 18) ? 2 : 0, 3);
        // Length-2 codes in symbol order: 0 → 00, 1 → 01, 2 → 10, 18 → 11.
        std::vector<uint8_t> all(litLengths);
        all.insert(all.end(), distLengths.begin(), distLengths.end());
        for (size_t i = 0; i < all.size();) {
            size_t run = 0;
            while (i + run < all.size() && all[i + run] == 0 && run < 138)
                ++run;
            if (run >= 11) {
                putCode(3, 2);
                put(uint32_t(run - 11), 7);
                i += run;
            } else {
                putCode(all[i], 2);
                ++i;
            }
        }
        const auto lit = Canonical(litLengths);
        const auto dist = Canonical(distLengths);
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::Literal: putCode(lit[size_t(step.value)], litLengths[size_t(step.value)]); break;
            case Step::Match:
                putCode(lit[257], litLengths[257]);
                putCode(dist[size_t(step.value)], distLengths[size_t(step.value)]);
                break;
            case Step::EndOfBlock: putCode(lit[256], litLengths[256]); break;
            case Step::RawDistanceBits:
                putCode(lit[257], litLengths[257]);
                put(uint32_t(step.value), 1);
                break;
            }
        }
        const uint32_t adler = uint32_t(adler32(1, adlerOf.data(), uInt(adlerOf.size())));
        Be32(out, adler);
        return out;
    }
};

// Literal/length lengths for the given symbols (the rest 0), HLIT = 258.
inline std::vector<uint8_t> LitLengths(std::initializer_list<std::pair<int, int>> symbolLengths)
{
    std::vector<uint8_t> lengths(258, 0);
    for (const auto& sl : symbolLengths)
        lengths[size_t(sl.first)] = uint8_t(sl.second);
    return lengths;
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
