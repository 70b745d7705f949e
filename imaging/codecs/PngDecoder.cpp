#include "imaging/codecs/PngDecoder.h"

#include "imaging/codecs/Inflate.h"
#include "imaging/codecs/PngRowStream.h"
#include "imaging/codecs/PngScanlines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace imaging {

const uint8_t PngDecoder::kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

namespace {

uint32_t ReadBig32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool IsType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

class ChunkWalk
{
public:
    ChunkWalk(const uint8_t* data, size_t size, PngZlib* zlib) : data_(data), size_(size), zlib_(zlib)
    {
        // Room for half the data up front: IDAT is most of a PNG file.
        imageData_.reserve(size / 2 + 1);
    }

    // True when the walk reached IEND without an error.
    bool Run()
    {
        size_t offset = 8;
        for (;;) {
            if (size_ - offset < 4)
                return false; // truncated: no room for the length
            const uint32_t length = ReadBig32(data_ + offset);
            // A length of 2^31 or more is not PNG; taken as it stands it would point past the data.
            if (length > PngDecoder::kMaxChunkLength)
                return false;
            if (uint64_t(length) + 12 > size_ - offset)
                return false; // the chunk runs past the end of the data
            const uint8_t* type = data_ + offset + 4;
            const uint8_t* body = type + 4;
            const uint32_t storedCrc = zlib_ ? ReadBig32(body + length) : 0;
            offset += size_t(length) + 12;

            if (length == 0) {
                if (IsType(type, "IEND"))
                    return true;
                continue;
            }
            if (IsType(type, "IEND"))
                return true;
            const bool crcOk = CrcMatches(type, length, storedCrc);
            if (IsType(type, "IHDR")) {
                if (!Header(body, length, crcOk))
                    return false;
            } else if (!haveHeader_) {
                // Every chunk the decoder uses depends on IHDR, which PNG puts first.
                if (IsType(type, "PLTE") || IsType(type, "tRNS") || IsType(type, "IDAT"))
                    return false;
            } else if (IsType(type, "PLTE")) {
                if (!Palette(body, length, crcOk))
                    return false;
            } else if (IsType(type, "tRNS")) {
                Transparency(body, length, crcOk);
            } else if (IsType(type, "IDAT")) {
                if (!crcOk)
                    return false;
                imageData_.insert(imageData_.end(), body, body + length);
            }
        }
    }

    PngImageState state;
    std::vector<uint8_t> imageData_;
    uint64_t expectedSize = 0;

private:
    bool CrcMatches(const uint8_t* type, uint32_t length, uint32_t storedCrc)
    {
        if (!zlib_ || storedCrc == 0)
            return true; // a stored CRC of 0 is never tested
        const uint32_t computed = zlib_->Crc32(type, size_t(length) + 4);
        return computed != 0 && computed == storedCrc;
    }

    bool Header(const uint8_t* body, uint32_t length, bool crcOk)
    {
        // Only one IHDR: a second one could change the colour type under PLTE/tRNS data
        // already taken for another type.
        if (!crcOk || length < 13 || haveHeader_)
            return false;
        const uint32_t width = ReadBig32(body);
        const uint32_t height = ReadBig32(body + 4);
        const int depth = body[8];
        const int colorType = body[9];
        if (width < 1 || height < 1 || width > 0x7fffffffu || height > 0x7fffffffu)
            return false;
        if (body[10] != 0 || body[11] != 0 || body[12] > 1)
            return false;
        if (!PngDecoder::ValidDepthForColorType(depth, colorType))
            return false;
        if (uint64_t(width) * height * 32 > 2147483647ull)
            return false;
        state.imageWidth = int32_t(width);
        state.imageHeight = int32_t(height);
        state.sampleDepth = uint8_t(depth);
        state.colorType = uint8_t(colorType);
        state.interlaceMethod = body[12];
        expectedSize = PngScanlines::ExpectedSize(state);
        haveHeader_ = true;
        return true;
    }

    bool Palette(const uint8_t* body, uint32_t length, bool crcOk)
    {
        if (state.colorType == 0 || state.colorType == 4)
            return true; // greyscale pictures keep their ramp
        if (!crcOk || length % 3 != 0)
            return false;
        state.paletteBytes.assign(body, body + length);
        state.hasPalette = true;
        return true;
    }

    void Transparency(const uint8_t* body, uint32_t length, bool crcOk)
    {
        if (state.colorType == 4 || state.colorType == 6 || !crcOk)
            return;
        if (state.colorType == 0) {
            if (length < 2)
                return;
            // A level the bit depth cannot hold matches no pixel: the key is passed over, not
            // cut down to its low bits (which would make some other level transparent).
            const int32_t key = (int32_t(body[0]) << 8) | body[1];
            if (key > (1 << state.sampleDepth) - 1)
                return;
            state.alphaBytes.assign(body, body + length);
            state.transparentKey = key;
        } else if (state.colorType == 2) {
            if (length < 6)
                return;
            // As for grey: at 8 bits a sample with its high byte set is out of range, so the
            // key is passed over rather than cut to its low bytes (which would make black, or
            // some other colour, transparent).
            if (state.sampleDepth == 8 && (body[0] | body[2] | body[4]) != 0)
                return;
            state.alphaBytes.assign(body, body + length);
            state.transparentKey = (int32_t(body[1]) << 16) | (int32_t(body[3]) << 8) | body[5];
        } else {
            state.alphaBytes.assign(body, body + length);
            if (state.alphaBytes.size() < 256)
                state.alphaBytes.resize(256, 255);
            state.transparentKey = 0;
        }
    }

    const uint8_t* data_;
    size_t size_;
    PngZlib* zlib_;
    bool haveHeader_ = false;
};

} // namespace

bool PngDecoder::HasSignature(const uint8_t* data, size_t size)
{
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

bool PngDecoder::ValidDepthForColorType(int depth, int colorType)
{
    switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

bool PngDecoder::Decode(const uint8_t* data, size_t size, PixelTarget& target, PngZlib* zlib)
{
    if (!HasSignature(data, size))
        return false;
    bool created = false;
    try {
        ChunkWalk walk(data, size, zlib);
        if (!walk.Run() || walk.imageData_.empty() || walk.expectedSize == 0)
            return true;

        PngImageState& state = walk.state;
        // A palette picture without its palette has no colours to show.
        if (state.colorType == 3 && !state.hasPalette)
            return true;
        PngScanlines::CompletePalette(state);
        const size_t expected = size_t(walk.expectedSize);
        const bool alpha = state.colorType == 4 || state.colorType == 6 || state.transparentKey != -1;
        auto finish = [&](bool converted) {
            if (!converted) {
                target.Destroy();
                return;
            }
            target.SetAlpha(alpha);
            target.SetImageType(10);
        };

        // With zlib the data are unpacked piece by piece straight into the picture, so the
        // decompressed image is never held whole. The picture is made first; the load
        // dispatcher hands over an empty host, so nothing is lost when the data then fail.
        uint8_t* bits = nullptr;
        if (zlib) {
            bits = target.Create(state.imageWidth, state.imageHeight);
            if (!bits)
                return true;
            created = true;
            PngRowStream rows(state, bits);
            const auto result = zlib->InflateStream(
                walk.imageData_.data(), walk.imageData_.size(), expected,
                [&rows](const uint8_t* data, size_t length) { return rows.Feed(data, length); });
            if (result == PngZlib::StreamResult::Ok) {
                finish(rows.Finish());
                return true;
            }
            if (result == PngZlib::StreamResult::Stopped) {
                finish(false); // the conversion failed on data zlib accepted
                return true;
            }
            std::memset(bits, 0, size_t(state.imageWidth) * size_t(state.imageHeight) * 4);
        }

        // One-call unpacking when the library has no piecewise form.
        if (zlib && !bits) {
            std::unique_ptr<uint8_t[]> out(new uint8_t[expected]);
            size_t written = expected;
            if (zlib->Uncompress(out.get(), written, walk.imageData_.data(), walk.imageData_.size())) {
                if (written < expected)
                    return true; // the image data end before the last row
                bits = target.Create(state.imageWidth, state.imageHeight);
                if (!bits)
                    return true;
                created = true;
                finish(PngScanlines::ConvertScanlines(state, out.get(), expected, bits));
                return true;
            }
        }

        // The own inflate, also piece by piece into the picture.
        if (!bits) {
            bits = target.Create(state.imageWidth, state.imageHeight);
            if (!bits)
                return true;
            created = true;
        }
        PngRowStream rows(state, bits);
        const int status = Inflate::InflateStream(
            walk.imageData_.data(), walk.imageData_.size(), expected,
            [&rows](const uint8_t* data, size_t length) { return rows.Feed(data, length); });
        if (status == Inflate::Ok)
            finish(rows.Finish());
        else
            target.Destroy(); // undecodable data, or the conversion failed
    } catch (const std::bad_alloc&) {
        // Memory ran out while collecting or unpacking: no picture, like any damaged file.
        if (created)
            target.Destroy();
    }
    return true;
}

} // namespace imaging
