#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace imaging {

// The toolkit's own DEFLATE decoder for the PNG reader, used when zlib is missing or refuses
// the data. It takes a whole zlib stream (header bytes passed over, Adler-32 not checked) and
// writes into a caller buffer that was zero-filled beforehand; bytes no block writes stay 0.
// Huffman code sets must be complete, but for the one-code and no-code literal/length and
// distance codes the format allows in a dynamic block. Every read and write is bounded by the
// buffers given, so damaged data ends in a status, never outside them.
class Inflate {
public:
    enum Status : int {
        Ok = 0,
        BadBlock = -1,      // block type 3, or a stored block cut short / not fitting
        BadStoredLength = -2, // NLEN is not the ones' complement of LEN
        BadCodes = 9,       // over-subscribed/incomplete code lengths, bad repeat
        InputExhausted = 2,
        OutputFull = 3,
        DistanceTooFar = 4,
        NoMatchingCode = 5,
        PresetDictionary = 6,
        BadSymbol = 7,
        Stopped = 8, // the sink asked to stop
    };

    // `extendedLength` gives code 285 extra bits (a deflate64-style length); always off here.
    static int InflateData(uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize,
                           bool extendedLength = false, size_t* written = nullptr);

    // The same decoding piece by piece: output goes to `sink` as it is made (a window of
    // history is kept for matches), so the whole result never has to be held. `limit` bounds
    // the total output like outSize above. Stopped when the sink returns false.
    using Sink = std::function<bool(const uint8_t* data, size_t length)>;
    static int InflateStream(const uint8_t* in, size_t inSize, size_t limit, const Sink& sink);
};

} // namespace imaging
