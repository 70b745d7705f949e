/*
 * Computes row and image sizes for decompressed PNG data, fills in the grey ramp and hands the
 * data to PngRowStream. The stream looks grey samples of up to 8 bits up in paletteBytes, so
 * CompletePalette has to run before ConvertScanlines; with an empty palette the first such sample
 * fails.
 */
#include "imaging/codecs/PngScanlines.h"

#include "imaging/codecs/PngRowStream.h"

#include <cstring>

namespace imaging {

namespace {

int ScanlineBitsPerPixel(const PngImageState& s)
{
    switch (s.colorType) {
    case 2: return 3 * s.sampleDepth;
    case 4: return 2 * s.sampleDepth;
    case 6: return 4 * s.sampleDepth;
    default: return s.sampleDepth;
    }
}

} // namespace

uint64_t PngScanlines::RowBytes(const PngImageState& state, uint64_t pixels)
{
    // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
    return (pixels * uint64_t(ScanlineBitsPerPixel(state)) + 7) / 8;
}

uint64_t PngScanlines::ExpectedSize(const PngImageState& state)
{
    if (state.interlaceMethod != 1)
        return (RowBytes(state, uint64_t(state.imageWidth)) + 1) * uint64_t(state.imageHeight);
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        const PngRowStream::Pass& pass = PngRowStream::kPasses[p];
        const uint64_t cols = PngRowStream::PassCount(state.imageWidth, pass.colStart, pass.colStep);
        const uint64_t rows = PngRowStream::PassCount(state.imageHeight, pass.rowStart, pass.rowStep);
        total += rows * (RowBytes(state, cols) + 1);
    }
    return total;
}

void PngScanlines::CompletePalette(PngImageState& state)
{
    if (state.colorType != 0 || state.hasPalette)
        return;
    state.paletteBytes.assign(768, 0);
    state.hasPalette = true;
    if (state.sampleDepth <= 8) {
        const int n = (1 << state.sampleDepth) - 1;
        // 255 / n is exact for n = 1, 3, 15 and 255; depth 2 gives steps of 85, so greys 0, 85,
        // 170 and 255.
        for (int i = 1; i <= n; ++i)
            std::memset(&state.paletteBytes[size_t(i) * 3], (255 / n) * i, 3);
    }
}

bool PngScanlines::ConvertScanlines(const PngImageState& state, const uint8_t* data, size_t size,
                                    uint8_t* bits)
{
    PngRowStream stream(state, bits);
    return stream.Feed(data, size) && stream.Finish();
}

} // namespace imaging
