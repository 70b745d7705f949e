#pragma once

#include "imaging/codecs/PngImageState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// Decompressed PNG image data in, pixels out, row by row: each row is unfiltered against the
// row before it in its pass and converted straight into the picture, so the whole
// decompressed image never has to be held. Plain pictures are one pass; Adam7 pictures run
// through their seven passes in order, passes without pixels taking no data.
class PngRowStream
{
public:
    struct Pass {
        int rowStart, colStart, rowStep, colStep;
    };
    // Adam7's seven passes, then the whole picture as the plain layout's one pass.
    static const Pass kPasses[8];
    static uint64_t PassCount(int32_t size, int start, int step);

    // `bits`: the zero-filled picture (bottom-up BGRA, width × 4 bytes per row).
    PngRowStream(const PngImageState& state, uint8_t* bits);

    // False once the conversion failed (a palette index past the palette, or a filter type
    // above 4 in an interlaced picture). Data past the last row is ignored.
    bool Feed(const uint8_t* data, size_t length);
    // True when the data reached the last row and every row converted.
    bool Finish();

private:
    bool NextPass();
    bool EmitRow();
    void PrepareColours();

    const PngImageState& state_;
    uint8_t* bits_;
    size_t step_;
    int pass_ = 0;
    uint64_t cols_ = 0, rows_ = 0, row_ = 0;
    size_t stride_ = 1;
    size_t filled_ = 0;
    std::vector<uint8_t> cur_, prev_;
    std::vector<uint8_t> colours_; // palette and grey pictures: each entry's 4 bytes
    bool done_ = false;
    bool failed_ = false;
};

} // namespace imaging
