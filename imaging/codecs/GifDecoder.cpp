#include "imaging/codecs/GifDecoder.h"

#include <cctype>
#include <cstring>
#include <new>
#include <vector>

namespace imaging {

namespace {

struct Truncated {};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t At(size_t offset) const
    {
        if (offset >= size_)
            throw Truncated();
        return data_[offset];
    }
    uint16_t Le16(size_t offset) const { return uint16_t(At(offset) | (At(offset + 1) << 8)); }
    // Passes over data sub-blocks starting at `offset`; returns the offset after the terminator.
    size_t SkipSubBlocks(size_t offset) const
    {
        for (;;) {
            const uint8_t length = At(offset);
            if (length == 0)
                return offset + 1;
            offset += size_t(length) + 1;
        }
    }
    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }

private:
    const uint8_t* data_;
    size_t size_;
};

// Decodes GIF LZW into `indices` (one byte per pixel in stream order). Decoding stops quietly
// at an end code, at the end of the data or at a code that cannot occur; pixels not reached
// keep index 0.
void DecodeLzw(const std::vector<uint8_t>& stream, int minCodeSize, std::vector<uint8_t>& indices)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    std::vector<uint16_t> prefix(4096);
    std::vector<uint8_t> suffix(4096), stack(4097);
    for (int i = 0; i < clearCode; ++i)
        suffix[size_t(i)] = uint8_t(i);

    int codeSize = minCodeSize + 1;
    int nextCode = clearCode + 2;
    int previous = -1;
    uint8_t first = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    size_t in = 0, out = 0;
    const size_t total = indices.size();

    while (out < total) {
        while (bitCount < codeSize) {
            if (in >= stream.size())
                return;
            bits |= uint32_t(stream[in++]) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;

        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode)
            return;
        if (previous == -1) {
            if (code >= clearCode)
                return; // the first code after a clear must be a colour
            indices[out++] = uint8_t(code);
            previous = code;
            first = uint8_t(code);
            continue;
        }
        int current = code;
        size_t depth = 0;
        if (code >= nextCode) {
            if (code > nextCode)
                return;
            stack[depth++] = first; // the KwKwK case
            current = previous;
        }
        while (current >= clearCode) {
            stack[depth++] = suffix[size_t(current)];
            current = prefix[size_t(current)];
        }
        first = uint8_t(current);
        stack[depth++] = first;
        while (depth && out < total)
            indices[out++] = stack[--depth];
        if (nextCode < 4096) {
            prefix[size_t(nextCode)] = uint16_t(previous);
            suffix[size_t(nextCode)] = first;
            ++nextCode;
            if (nextCode == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
}

} // namespace

GifDecoder::Result GifDecoder::Decode(const uint8_t* data, size_t size, PixelTarget& target)
{
    if (size < 6)
        return Result::NotGif;
    char signature[7] = {};
    for (int i = 0; i < 6; ++i)
        signature[i] = char(std::tolower(data[i]));
    if (std::strcmp(signature, "gif89a") != 0 && std::strcmp(signature, "gif87a") != 0)
        return Result::NotGif;

    const Reader r(data, size);
    try {
        // Header and global colour table.
        const uint8_t screenFlags = r.At(10);
        size_t tableOffset = 0;
        size_t tableEntries = 0;
        size_t offset = 13;
        if (screenFlags & 0x80) {
            tableEntries = size_t(1) << ((screenFlags & 7) + 1);
            tableOffset = 13;
            offset = 13 + 3 * tableEntries;
        }

        // Blocks up to the first image; the last control extension before it decides
        // the transparency.
        int transparentIndex = -1;
        for (;;) {
            const uint8_t block = r.At(offset);
            if (block == 0) {
                ++offset;
            } else if (block == 33) {
                const uint8_t label = r.At(offset + 1);
                if (label == 255) {
                    const size_t blockSize = r.At(offset + 2);
                    offset = r.SkipSubBlocks(offset + 3 + blockSize);
                } else if (label == 249) {
                    if (r.At(offset + 3) & 1)
                        transparentIndex = r.At(offset + 6);
                    else
                        transparentIndex = -1;
                    offset += 8;
                } else {
                    offset = r.SkipSubBlocks(offset + 2);
                }
            } else if (block == 44) {
                break;
            } else {
                return Result::NotGif; // the trailer or junk before any image
            }
        }

        // The first image.
        const size_t descriptor = offset;
        const uint16_t width = r.Le16(descriptor + 5);
        const uint16_t height = r.Le16(descriptor + 7);
        const uint8_t packed = r.At(descriptor + 9);
        size_t dataOffset = descriptor + 10;
        if (packed & 0x80) {
            tableEntries = size_t(1) << ((packed & 7) + 1);
            tableOffset = dataOffset;
            dataOffset += 3 * tableEntries;
        }
        const int minCodeSize = r.At(dataOffset);
        const size_t end = r.SkipSubBlocks(dataOffset + 1);
        if (end - descriptor < 4 || tableEntries == 0)
            return Result::NotGif;
        // The colour table must lie inside the data (it does when the image data follow it).
        if (tableOffset + 3 * tableEntries > size)
            throw Truncated();
        if (width == 0 || height == 0 || minCodeSize < 1 || minCodeSize > 8)
            return Result::NotGif; // nothing a picture can be made of

        // The picture first: a size the target refuses ends here, before any other memory
        // is spent on it.
        uint8_t* bits = target.Create(width, height);
        if (!bits)
            return Result::NotGif;
        std::vector<uint8_t> stream;
        for (size_t at = dataOffset + 1; data[at] != 0; at += size_t(data[at]) + 1)
            stream.insert(stream.end(), data + at + 1, data + at + 1 + data[at]);
        std::vector<uint8_t> indices(size_t(width) * height, 0);
        DecodeLzw(stream, minCodeSize, indices);
        const uint8_t* table = data + tableOffset;
        const bool interlaced = (packed & 0x40) != 0;
        // Interlaced rows arrive in four passes: every 8th from 0, every 8th from 4, every
        // 4th from 2, every 2nd from 1.
        static const int passStart[4] = {0, 4, 2, 1};
        static const int passStep[4] = {8, 8, 4, 2};
        int pass = 0;
        int y = 0;
        for (int row = 0; row < height; ++row) {
            if (interlaced) {
                if (row == 0) {
                    y = 0;
                } else {
                    y += passStep[pass];
                    while (y >= height && pass < 3) {
                        ++pass;
                        y = passStart[pass];
                    }
                }
            } else {
                y = row;
            }
            const uint8_t* src = indices.data() + size_t(row) * width;
            uint8_t* dst = bits + size_t(height - 1 - y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, dst += 4) {
                const int index = src[x];
                if (index == transparentIndex)
                    continue;
                if (size_t(index) < tableEntries) {
                    dst[0] = table[index * 3 + 2];
                    dst[1] = table[index * 3 + 1];
                    dst[2] = table[index * 3];
                }
                // An index past the colour table is opaque black rather than whatever bytes
                // follow the table.
                dst[3] = 255;
            }
        }
        target.SetAlpha(transparentIndex != -1);
        target.SetImageType(9);
        return Result::Loaded;
    } catch (const Truncated&) {
    } catch (const std::bad_alloc&) {
    }
    if (target.HasPicture())
        target.Destroy();
    return Result::Damaged;
}

} // namespace imaging
