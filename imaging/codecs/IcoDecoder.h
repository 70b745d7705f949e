#pragma once

#include "imaging/codecs/PixelTarget.h"
#include "imaging/codecs/PngZlib.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace imaging {

// Icons and cursors (ICO/CUR): the directory check, the choice of the entry that best fits a
// wished size and depth, and the conversion of that entry, PNG entries through the PNG
// decoder, bitmap entries (1, 4, 8, 16, 24 and 32 bits) with their AND mask or own alpha.
//
// The caller's bytes are only read: what the reader settles about an entry (its depth, the
// corrected header) lives in the entry table, so a kept copy of the file stays as it was.
// Every offset of an entry is checked against the data; an entry whose data lie outside is
// unusable (depth 0).
class IcoDecoder
{
public:
    struct Entry {
        int32_t width = 0;       // 0 in the directory reads as 256
        int32_t height = 0;
        bool png = false;
        int32_t bitDepth = 0;    // as settled; 0 = unusable
        uint32_t bytesInRes = 0;
        uint32_t imageOffset = 0;
        uint32_t headerSize = 0; // first 32-bit value of the entry's data (bitmap entries)
    };

    // Reads the directory of `data` (all `size` bytes belong to the file). True when it is a
    // valid icon or cursor file. With a target, the best entry for desiredWidth × desiredHeight
    // × bitDepth (sizes below 1 mean 32) is converted into it; `bitDepth` then becomes the
    // chosen entry's depth. For a PNG entry the result is the PNG reader's: `pngReader` when
    // given (it fills the target itself), else PngDecoder with `zlib`.
    using PngEntryReader = std::function<bool(const uint8_t* data, size_t size)>;
    bool Load(const uint8_t* data, size_t size, int32_t desiredWidth, int32_t desiredHeight,
              int32_t& bitDepth, PixelTarget* target, PngZlib* zlib,
              const PngEntryReader& pngReader = PngEntryReader());

    // Entry number (1-based) that best fits, 0 for none.
    int ChooseBestIcon(int32_t desiredWidth, int32_t desiredHeight, int32_t icoBitDepth) const;

    int32_t IconCount() const { return int32_t(entries_.size()); }
    bool IsCursor() const { return fileType_ == 2; }
    // 1-based like the directory; out-of-range indexes give zeros.
    int32_t Width(int index) const { return Valid(index) ? entries_[size_t(index - 1)].width : 0; }
    int32_t Height(int index) const { return Valid(index) ? entries_[size_t(index - 1)].height : 0; }
    bool IsIconPNG(int index) const { return Valid(index) && entries_[size_t(index - 1)].png; }
    int32_t bitDepth(int index) const { return Valid(index) ? entries_[size_t(index - 1)].bitDepth : 0; }
    int32_t ColorCount(int index) const;
    int64_t ColorByteOffset(int index) const;
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    bool Valid(int index) const { return index >= 1 && index <= int(entries_.size()); }
    bool CheckPngEntry(Entry& entry);
    bool ConvertBitmapEntry(int index, PixelTarget& target);
    int64_t ColorBitsSize(int index) const;
    int64_t MaskBitsSize(int index) const;

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int fileType_ = 0;
    std::vector<Entry> entries_;
};

} // namespace imaging
