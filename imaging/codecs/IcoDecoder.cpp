/*
 * Turns the bytes of an icon or cursor file into one 32-bit picture. Load parses the directory
 * into a table of entries, settles the size and depth of each, scores them against the wished size
 * and depth, and passes the winner to a PNG reader or to the bitmap conversion. The size, offset
 * and scoring helpers work from that table alone, while the conversion also reads the caller's
 * bytes through a plain pointer, so those bytes must stay alive during Load. Entry numbers are
 * 1-based, the table behind them 0-based.
 */
#include "imaging/codecs/IcoDecoder.h"

#include "imaging/codecs/PngDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace imaging {

namespace {

// ICO fields are little-endian but PNG's IHDR is big-endian, hence both orders. Reading byte by
// byte needs no alignment; the callers do the bounds checks.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Row length of a DIB: rows padded to whole 32-bit words.
int64_t RowBytes(int64_t width, int64_t bits) { return ((bits * width + 31) & ~int64_t(31)) / 8; }

} // namespace

int64_t IcoDecoder::ColorBitsSize(int index) const
{
    // A 16 × 16 entry of 4 bits has 64-bit rows, 8 bytes each, so 128 bytes in all.
    return RowBytes(Width(index), bitDepth(index)) * Height(index);
}

// The mask has one bit per pixel in padded rows too: 16 pixels need 2 bytes but take 4, so 16 rows
// make 64 bytes.
int64_t IcoDecoder::MaskBitsSize(int index) const { return RowBytes(Width(index), 1) * Height(index); }

// Works the colour count out from what is left of the entry after header, colour bits and mask.
// With 296 bytes, a 40-byte header and a 16 × 16 picture of 4 bits, 296 - 128 - 64 - 40 leaves 64
// bytes, or 16 colours of 4 bytes.
int32_t IcoDecoder::ColorCount(int index) const
{
    if (!Valid(index) || bitDepth(index) >= 9)
        return 0;
    const Entry& e = entries_[size_t(index - 1)];
    // The header size counts here as its first byte only, as the directory reader has always
    // taken it.
    const int64_t rest = int64_t(e.bytesInRes) - ColorBitsSize(index) - MaskBitsSize(index) - (e.headerSize & 0xff);
    return int32_t(rest / 4);
}

// Assumes a full table of 2^depth colours below 16 bits, whatever ColorCount says: image offset
// 22, a 40-byte header and 4 bits give 22 + 40 + 64 = 126.
int64_t IcoDecoder::ColorByteOffset(int index) const
{
    if (!Valid(index))
        return 0;
    const Entry& e = entries_[size_t(index - 1)];
    int64_t offset = int64_t(e.imageOffset) + e.headerSize;
    if (e.bitDepth < 16)
        offset += (int64_t(1) << std::min(e.bitDepth, 15)) * 4;
    return offset;
}

// Settles a PNG entry from its IHDR chunk. A width or height outside 1 to 256 leaves the
// directory's value in place and drops the directory's depth, so that the depth is then derived
// from IHDR. False means that no depth could be found.
bool IcoDecoder::CheckPngEntry(Entry& entry)
{
    entry.png = true;
    const uint8_t* p = data_ + entry.imageOffset;
    static const uint8_t head[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // IHDR's width, height, depth and colour type must lie inside the entry.
    if (entry.bytesInRes < 26 || std::memcmp(p, head, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        entry.bitDepth = 0;
        return false;
    }
    const uint32_t width = Be32(p + 16);
    const uint32_t height = Be32(p + 20);
    if (width >= 1 && width <= 256)
        entry.width = int32_t(width);
    else
        entry.bitDepth = 0;
    if (height >= 1 && height <= 256)
        entry.height = int32_t(height);
    else
        entry.bitDepth = 0;
    // Reached with a depth only when the directory gave one and both sizes were in range.
    // Otherwise 16-bit samples and colour types with alpha count as 32, plain RGB as 24, and the
    // rest keep their sample depth.
    if (entry.bitDepth == 0) {
        const int depth = p[24];
        const int colorType = p[25];
        if (depth == 16)
            entry.bitDepth = 32;
        else if (depth != 0)
            entry.bitDepth = (colorType == 4 || colorType == 6) ? 32 : colorType == 2 ? 24 : depth;
    }
    return entry.bitDepth > 0;
}

bool IcoDecoder::Load(const uint8_t* data, size_t size, int32_t desiredWidth, int32_t desiredHeight,
                      int32_t& bitDepthInOut, PixelTarget* target, PngZlib* zlib,
                      const PngEntryReader& pngReader)
{
    // State from an earlier Load is dropped first, so a file refused below leaves no entries
    // behind from the previous one.
    entries_.clear();
    data_ = data;
    size_ = size;
    fileType_ = 0;
    if (!data || size < 6)
        return false;
    // Read as signed, so a count above 32767 turns negative and fails the check below.
    const int16_t count = int16_t(Le16(data + 4));
    const uint16_t type = Le16(data + 2);
    if (Le16(data) != 0 || (type != 1 && type != 2) || count < 1)
        return false;
    const uint64_t directoryEnd = 6 + 16 * uint64_t(count);
    if (directoryEnd > size)
        return false;
    // The entries' sizes are added up in 64 bits, so large 32-bit sizes cannot wrap round and
    // pass. Entries sharing the same bytes are counted once each.
    uint64_t total = directoryEnd;
    for (int i = 0; i < count; ++i)
        total += Le32(data + 6 + 16 * i + 8);
    if (total > size)
        return false;
    fileType_ = type;

    bool valid = true;
    entries_.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* d = data + 6 + 16 * i;
        Entry& e = entries_[size_t(i)];
        e.width = d[0] ? d[0] : 256;
        e.height = d[1] ? d[1] : 256;
        const uint16_t directoryBits = Le16(d + 6);
        e.bytesInRes = Le32(d + 8);
        e.imageOffset = Le32(d + 12);
        // Set before the image data are looked at, because CheckPngEntry keeps a depth that is
        // already there.
        e.bitDepth = directoryBits;
        // An entry whose data lie outside the file cannot be read: unusable.
        if (e.bytesInRes < 16 || uint64_t(e.imageOffset) + e.bytesInRes > size) {
            e.bitDepth = 0;
            continue;
        }
        // The 16-byte minimum above covers both reads here, the second of which ends at byte 16.
        const uint8_t* image = data + e.imageOffset;
        e.headerSize = Le32(image);
        const uint16_t headerBits = Le16(image + 14);
        // In a PNG the bytes at 14 and 15 are the "DR" of "IHDR", which read as 0x5244 in
        // little-endian order; in a bitmap header the bit count stands there.
        if (headerBits == 0x5244) {
            valid = CheckPngEntry(e);
        } else if (headerBits != 0) {
            e.bitDepth = headerBits;
        } else if (directoryBits == 0) {
            valid = false;
        } else {
            e.bitDepth = directoryBits; // the header lacks it; the directory's stands in
        }
    }
    if (!valid)
        return false;
    // Without a target the call is only a check of the directory; the entry table stays filled for
    // the query methods.
    if (!target)
        return true;

    if (desiredWidth < 1)
        desiredWidth = 32;
    if (desiredHeight < 1)
        desiredHeight = 32;
    const int chosen = ChooseBestIcon(desiredWidth, desiredHeight, bitDepthInOut);
    if (chosen == 0)
        return true;
    // Reported before the conversion, so the caller gets the chosen depth even if no picture comes
    // of it.
    bitDepthInOut = bitDepth(chosen);
    const Entry& e = entries_[size_t(chosen - 1)];
    if (e.png) {
        if (uint64_t(e.imageOffset) + e.bytesInRes > size)
            return true;
        const bool result = pngReader ? pngReader(data + e.imageOffset, e.bytesInRes)
                                      : PngDecoder::Decode(data + e.imageOffset, e.bytesInRes, *target, zlib);
        if (target->HasPicture())
            target->SetImageType(11);
        return result;
    }
    // An entry that cannot be converted does not make the file invalid: Load still returns true,
    // and the empty target tells the caller.
    if (!ConvertBitmapEntry(chosen, *target) && target->HasPicture())
        target->Destroy();
    return true;
}

// Scores each usable entry by excess width plus excess height plus difference in depth, counting
// missing pixels double, and takes the smallest positive score. For a wish of 32 × 32 × 32, an
// entry of 48 × 48 × 32 scores 32 and one of 32 × 32 × 8 scores 24, so the latter wins.
int IcoDecoder::ChooseBestIcon(int32_t desiredWidth, int32_t desiredHeight, int32_t icoBitDepth) const
{
    const int count = IconCount();
    if (count < 2)
        return (count == 1 && bitDepth(1) != 0) ? 1 : 0;
    int64_t best = 10000;
    int chosen = 0;
    // Keeps the signed scores for the second pass; slot 0 is unused because entries count from 1.
    std::vector<int64_t> firstScore(size_t(count) + 1, 0);
    for (int i = 1; i <= count; ++i) {
        if (bitDepth(i) == 0)
            continue;
        int64_t dw = int64_t(Width(i)) - desiredWidth;
        if (Width(i) < desiredWidth)
            dw *= 2;
        int64_t dh = int64_t(Height(i)) - desiredHeight;
        if (Height(i) < desiredHeight)
            dh *= 2;
        int64_t score = dw + dh + std::llabs(int64_t(icoBitDepth) - bitDepth(i));
        if (bitDepth(i) > 32)
            score = -10000;
        firstScore[size_t(i)] = score;
        if (score == 0)
            return i;
        // The strict comparison gives a tie to the earlier entry; the second pass runs backwards,
        // so there the later one wins.
        if (score > 0 && score < best) {
            best = score;
            chosen = i;
        }
    }
    if (chosen == 0) {
        // Every usable entry is smaller than wished (or deeper than 32 bits): the closest one,
        // preferring 32 bits. Unusable entries are not candidates.
        for (int i = count; i >= 1; --i) {
            if (bitDepth(i) == 0)
                continue;
            // For a wish of 64 × 64 × 32, entries of 16 × 16 and 48 × 48 at 32 bits scored -192
            // and -64, so the larger is taken as the closer.
            const int64_t score = std::llabs(32 - int64_t(bitDepth(i))) + std::llabs(firstScore[size_t(i)]);
            if (score < best) {
                best = score;
                chosen = i;
            }
        }
    }
    return chosen ? chosen : 1;
}

// Makes all its checks before asking the target for memory, so a refused entry costs no
// allocation. Then it writes the colours and, below 32 bits, applies the mask in a second pass.
bool IcoDecoder::ConvertBitmapEntry(int index, PixelTarget& target)
{
    const Entry& e = entries_[size_t(index - 1)];
    const int depth = e.bitDepth;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const uint64_t entryEnd = uint64_t(e.imageOffset) + e.bytesInRes;
    // At least 40 header bytes inside the entry also make the read at offset 16 below valid.
    if (e.headerSize < 40 || e.headerSize > e.bytesInRes)
        return false;
    const uint8_t* header = data_ + e.imageOffset;
    if (Le32(header + 16) != 0)
        return false; // only uncompressed colour bits

    const int32_t width = e.width;
    const int32_t height = e.height;
    const int64_t colorOffset = ColorByteOffset(index);
    const int64_t colorSize = ColorBitsSize(index);
    const int64_t maskSize = MaskBitsSize(index);
    // The mask is located back from the end of the entry, not forward from the colour bits, so
    // spare bytes between the two do no harm.
    const int64_t maskOffset = int64_t(entryEnd) - maskSize;
    // The colour table lies between header and colour bits, so this bounds it as well.
    if (colorOffset < 0 || uint64_t(colorOffset + colorSize) > entryEnd)
        return false;
    if (depth != 32 && maskOffset < int64_t(e.imageOffset))
        return false;

    // Colour table: as many entries as the header says are used (all 2^depth when none),
    // no more than lie before the colour bits.
    const uint8_t* table = header + e.headerSize;
    int64_t tableEntries = 0;
    if (depth <= 8) {
        tableEntries = int64_t(1) << depth;
        // A count of zero or less leaves the full 2^depth in place.
        const int32_t used = ColorCount(index);
        if (used > 0 && used < tableEntries)
            tableEntries = used;
        const int64_t room = (colorOffset - int64_t(e.imageOffset) - int64_t(e.headerSize)) / 4;
        tableEntries = std::min(tableEntries, std::max<int64_t>(room, 0));
    }

    uint8_t* bits = target.Create(width, height);
    if (!bits)
        return false;
    const uint8_t* src = data_ + colorOffset;
    const int64_t srcRow = RowBytes(width, depth);
    // Rows are written in the order they are stored, without a flip; the target's rows carry no
    // padding, unlike the source's.
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* s = src + row * srcRow;
        uint8_t* d = bits + size_t(row) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, d += 4) {
            switch (depth) {
            case 32: {
                const uint8_t* p = s + x * 4;
                const uint32_t a = p[3];
                // A fully transparent pixel is left as Create delivered it.
                if (a == 0)
                    break;
                // Colours are multiplied by alpha: 200 at alpha 128 becomes 200 * 128 / 255 = 100.
                d[0] = uint8_t(p[0] * a / 255);
                d[1] = uint8_t(p[1] * a / 255);
                d[2] = uint8_t(p[2] * a / 255);
                d[3] = uint8_t(a);
                break;
            }
            case 24:
                d[0] = s[x * 3];
                d[1] = s[x * 3 + 1];
                d[2] = s[x * 3 + 2];
                break;
            case 16: {
                // 5-5-5; five bits become the top of the byte, as the system bitmap
                // functions (and the BMP reader's loader) expand them.
                const uint16_t v = Le16(s + x * 2);
                d[0] = uint8_t((v & 0x1f) << 3);
                d[1] = uint8_t(((v >> 5) & 0x1f) << 3);
                d[2] = uint8_t(((v >> 10) & 0x1f) << 3);
                break;
            }
            default: {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 reads byte 1 with
                // shift 4 and x = 3 the same byte with shift 0.
                const int perByte = 8 / depth;
                const int shift = 8 - depth * (x % perByte + 1);
                const int64_t idx = (s[x / perByte] >> shift) & ((1 << depth) - 1);
                if (idx < tableEntries) { // an index past the table stays black
                    d[0] = table[idx * 4];
                    d[1] = table[idx * 4 + 1];
                    d[2] = table[idx * 4 + 2];
                }
                break;
            }
            }
        }
    }

    // These pixels carry their own alpha, so the mask is not read; that is why its offset was not
    // checked for this depth.
    if (depth == 32) {
        target.SetImageType(IsCursor() ? 12 : 8);
        target.SetAlpha(true);
        return true;
    }
    // The AND mask: a set bit makes the pixel transparent, a clear one opaque.
    const uint8_t* mask = data_ + maskOffset;
    const int64_t maskRow = RowBytes(width, 1);
    bool transparent = false;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* d = bits + size_t(row) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, d += 4) {
            // For x = 10 this tests bit 0x20 of the row's second byte.
            if (mask[row * maskRow + x / 8] & (0x80 >> (x % 8))) {
                // Colour is cleared along with alpha, as premultiplied pixels require.
                std::memset(d, 0, 4);
                transparent = true;
            } else {
                d[3] = 255;
            }
        }
    }
    target.SetImageType(IsCursor() ? 5 : 3);
    target.SetAlpha(transparent);
    return true;
}

} // namespace imaging
