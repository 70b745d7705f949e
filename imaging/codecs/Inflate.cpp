/*
 * Decompresses zlib-wrapped deflate data, either straight into a caller's buffer or through a
 * sliding window that hands finished output to a sink. Both entry points build a Decoder and call
 * Run, which reads block after block; compressed blocks go through Huffman tables into one shared
 * loop that writes literals and copies matches from earlier output. The blocks share one bit
 * buffer and one output position, so each must leave them exactly where the next begins. In
 * streaming mode the last part of the output reaches the sink only through a final Flush after a
 * successful Run.
 */
#include "imaging/codecs/Inflate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace imaging {

namespace {

// Longest code deflate allows; it also fits the four bits a table entry needs for its length.
constexpr int kMaxBits = 15;

// Indexed by length symbol minus 257. Symbol 266 gives index 9, base 13 and one extra bit, so
// lengths 13 and 14.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Codes 30 and 31 are never written by a deflate encoder; they continue the series so that a
// stream using them still decodes consistently instead of reading outside the tables.
const uint32_t kDistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
// Distance symbol 10 has base 33 and four extra bits, covering 33 to 48.
const uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block sends the lengths of its code length code; lengths left off
// at the end stay 0.
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code as one flat table indexed by the next maxLen input bits (least
// significant bit first). Entry = symbol | length << 9; length 0 means no code.
struct HuffmanTable {
    std::vector<uint16_t> entries;
    int maxLen = 0;

    // Only complete codes are taken, except where `sparse` allows what a dynamic block's
    // literal/length and distance codes may be (RFC 1951, 3.2.7): no codes at all, or a single
    // code of one bit. Reading an unused code then fails as "no matching code".
    bool Build(const uint8_t* lengths, int count, bool sparse = false)
    {
        // Each length must be at most 15, as it indexes this array; the callers pass fixed values,
        // 3-bit values or symbols below 16.
        int lengthCount[kMaxBits + 1] = {};
        for (int i = 0; i < count; ++i)
            ++lengthCount[lengths[i]];
        maxLen = 0;
        for (int len = 1; len <= kMaxBits; ++len)
            if (lengthCount[len])
                maxLen = len;
        if (maxLen == 0) {
            if (!sparse)
                return false; // an alphabet without codes
            // One entry of length 0 with maxLen 0 makes Decode report "no code matches" whatever
            // the input.
            entries.assign(1, 0);
            return true;
        }
        // Counts the codes still free at each length. Lengths 1, 2, 2 leave 1 and then 0, a
        // complete code; lengths 1, 1, 1 give -1.
        int left = 1;
        for (int len = 1; len <= maxLen; ++len) {
            left <<= 1;
            left -= lengthCount[len];
            if (left < 0)
                return false; // over-subscribed
        }
        if (left != 0 && !(sparse && maxLen == 1))
            return false; // incomplete

        // Canonical codes in symbol order (RFC 1951, 3.2.2).
        lengthCount[0] = 0;
        // Lengths 2, 1, 2 for symbols 0, 1, 2 give the first codes 0 for one bit and 10 for two
        // bits, so the symbols get 10, 0 and 11.
        int nextCode[kMaxBits + 1] = {};
        int code = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code = (code + lengthCount[len - 1]) << 1;
            nextCode[len] = code;
        }

        entries.assign(size_t(1) << maxLen, 0);
        for (int sym = 0; sym < count; ++sym) {
            const int len = lengths[sym];
            if (!len)
                continue;
            const int c = nextCode[len]++;
            // Huffman codes arrive with their top bit first, while the table is indexed from the
            // lowest bit, so the code is mirrored: 110 becomes 011.
            int reversed = 0;
            for (int b = 0; b < len; ++b)
                reversed |= ((c >> b) & 1) << (len - 1 - b);
            const uint16_t entry = uint16_t(sym | (len << 9));
            // A short code fills every slot whose low bits match it, whatever bits follow. With
            // maxLen 4, the mirrored code 011 fills slots 3 and 11.
            for (size_t idx = size_t(reversed); idx < entries.size(); idx += size_t(1) << len)
                entries[idx] = entry;
        }
        return true;
    }
};

// Holds the state of one run over one input. It owns neither the input nor the output memory, and
// both must outlive it.
class Decoder {
public:
    Decoder(uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize, bool extended)
        : out_(out), capacity_(outSize), limit_(outSize), in_(in), inSize_(inSize), extended_(extended)
    {
    }

    // Streaming: output goes through a window of `capacity` bytes that slides when full,
    // handing what was written to `sink`; `limit` bounds the whole output.
    Decoder(uint8_t* window, size_t capacity, size_t limit, const Inflate::Sink* sink,
            const uint8_t* in, size_t inSize)
        : out_(window), capacity_(capacity), limit_(limit), sink_(sink), in_(in), inSize_(inSize),
          extended_(false)
    {
    }

    // Hands the rest of the output to the sink (streaming only).
    bool Flush()
    {
        // False comes only from the sink and means stop; the mark moves on even then, so no byte
        // is handed over twice.
        if (!sink_ || outPos_ == flushed_)
            return true;
        const bool more = (*sink_)(out_ + flushed_, outPos_ - flushed_);
        flushed_ = outPos_;
        return more;
    }

    // Skips the two zlib header bytes, testing only the dictionary flag, then decodes blocks until
    // one is marked final. Whatever follows that block is not read.
    int Run()
    {
        if (inSize_ < 2)
            return Inflate::InputExhausted;
        if (in_[1] & 0x20)
            return Inflate::PresetDictionary; // PNG never uses one
        inPos_ = 2;
        for (;;) {
            uint32_t header;
            if (!Bits(3, header))
                return Inflate::InputExhausted;
            const bool final = header & 1;
            int status;
            switch (header >> 1) {
            case 0: status = Stored(); break;
            case 1:
                // The fixed tables are the same for every such block, so they are built at the
                // first one and kept.
                if (!fixedBuilt_) {
                    if (!BuildFixed())
                        return Inflate::BadCodes;
                    fixedBuilt_ = true;
                }
                status = Codes(fixedLit_, fixedDist_);
                break;
            case 2: status = Dynamic(); break;
            default: return Inflate::BadBlock;
            }
            if (status != Inflate::Ok)
                return status;
            if (final)
                return Inflate::Ok;
        }
    }

    // Total output so far, including what has already slid out of the window; limits and distances
    // are measured against this, not against the window position.
    size_t Written() const { return base_ + outPos_; }

private:
    void Fill()
    {
        // At 56 bits or fewer a whole byte still fits into the 64-bit buffer.
        while (bitCount_ <= 56 && inPos_ < inSize_) {
            bitBuf_ |= uint64_t(in_[inPos_++]) << bitCount_;
            bitCount_ += 8;
        }
    }

    // Takes n bits, lowest first. Zero bits is valid and yields 0, which the symbols without extra
    // bits rely on.
    bool Bits(int n, uint32_t& value)
    {
        if (bitCount_ < n) {
            Fill();
            if (bitCount_ < n)
                return false;
        }
        value = uint32_t(bitBuf_ & ((uint64_t(1) << n) - 1));
        bitBuf_ >>= n;
        bitCount_ -= n;
        return true;
    }

    // -1 input exhausted, -2 no code matches.
    int Decode(const HuffmanTable& table)
    {
        // Near the end fewer than maxLen bits may remain. The missing ones read as 0 in the
        // lookup, and the length check below then tells a real code from one completed by those
        // zeros.
        if (bitCount_ < table.maxLen)
            Fill();
        const uint16_t entry = table.entries[size_t(bitBuf_ & ((uint64_t(1) << table.maxLen) - 1))];
        const int len = entry >> 9;
        if (len == 0)
            return -2;
        if (len > bitCount_)
            return -1;
        bitBuf_ >>= len;
        bitCount_ -= len;
        return entry & 0x1ff;
    }

    // With 21 bits buffered, two bytes return to the input and five bits are dropped.
    int Stored()
    {
        // Whole bytes already pulled into the bit buffer go back to the input; the rest of a
        // partly used byte is dropped.
        inPos_ -= size_t(bitCount_ / 8);
        bitBuf_ = 0;
        bitCount_ = 0;
        if (inSize_ - inPos_ < 4)
            return Inflate::BadBlock;
        uint32_t len = in_[inPos_] | (in_[inPos_ + 1] << 8);
        const uint32_t nlen = in_[inPos_ + 2] | (in_[inPos_ + 3] << 8);
        inPos_ += 4;
        // The second length is the complement of the first: 5 goes with 0xFFFA.
        if (nlen != (~len & 0xffff))
            return Inflate::BadStoredLength;
        // The limits are compared by subtraction, which cannot overflow since neither position
        // passes its end.
        if (inSize_ - inPos_ < len || limit_ - Written() < len)
            return Inflate::BadBlock;
        // A stored block may be longer than the space left in the window, so it is copied in
        // pieces with a slide in between.
        while (len) {
            if (outPos_ == capacity_ && !Slide())
                return Inflate::Stopped;
            const size_t piece = std::min<size_t>(len, capacity_ - outPos_);
            std::memcpy(out_ + outPos_, in_ + inPos_, piece);
            inPos_ += piece;
            outPos_ += piece;
            len -= uint32_t(piece);
        }
        return Inflate::Ok;
    }

    bool BuildFixed()
    {
        // Symbols 286 and 287 and distances 30 and 31 get codes too; without them the codes would
        // be incomplete and Build would refuse them. Codes rejects those two length symbols if
        // they turn up.
        uint8_t lengths[288];
        for (int i = 0; i < 144; ++i)
            lengths[i] = 8;
        for (int i = 144; i < 256; ++i)
            lengths[i] = 9;
        for (int i = 256; i < 280; ++i)
            lengths[i] = 7;
        for (int i = 280; i < 288; ++i)
            lengths[i] = 8;
        uint8_t dist[32];
        std::memset(dist, 5, sizeof dist);
        return fixedLit_.Build(lengths, 288) && fixedDist_.Build(dist, 32);
    }

    int Dynamic()
    {
        uint32_t hlit, hdist, hclen;
        if (!Bits(5, hlit) || !Bits(5, hdist) || !Bits(4, hclen))
            return Inflate::InputExhausted;
        // The results range over 257 to 288, 1 to 32 and 4 to 19, which is what the arrays below
        // are sized for.
        hlit += 257;
        hdist += 1;
        hclen += 4;
        uint8_t clLengths[19] = {};
        for (uint32_t i = 0; i < hclen; ++i) {
            uint32_t v;
            if (!Bits(3, v))
                return Inflate::InputExhausted;
            clLengths[kCodeLengthOrder[i]] = uint8_t(v);
        }
        HuffmanTable clTable;
        if (!clTable.Build(clLengths, 19))
            return Inflate::BadCodes;

        uint8_t lengths[288 + 32] = {};
        const uint32_t total = hlit + hdist;
        uint32_t index = 0;
        // Literal and distance lengths form one sequence, so a repeat may run across the border
        // between them.
        while (index < total) {
            const int sym = Decode(clTable);
            if (sym == -1)
                return Inflate::InputExhausted;
            if (sym < 0)
                return Inflate::NoMatchingCode;
            if (sym < 16) {
                lengths[index++] = uint8_t(sym);
                continue;
            }
            uint32_t repeat, extra;
            uint8_t value = 0;
            // Symbol 16 repeats the previous length 3 to 6 times; 17 and 18 write 3 to 10 and 11
            // to 138 zeros.
            if (sym == 16) {
                if (index == 0)
                    return Inflate::BadCodes;
                value = lengths[index - 1];
                if (!Bits(2, extra))
                    return Inflate::InputExhausted;
                repeat = 3 + extra;
            } else if (sym == 17) {
                if (!Bits(3, extra))
                    return Inflate::InputExhausted;
                repeat = 3 + extra;
            } else {
                if (!Bits(7, extra))
                    return Inflate::InputExhausted;
                repeat = 11 + extra;
            }
            if (index + repeat > total)
                return Inflate::BadCodes;
            while (repeat--)
                lengths[index++] = value;
        }
        // A block without an end-of-block code could never end.
        if (lengths[256] == 0)
            return Inflate::BadCodes;
        HuffmanTable lit, dist;
        if (!lit.Build(lengths, int(hlit), true) || !dist.Build(lengths + hlit, int(hdist), true))
            return Inflate::BadCodes;
        return Codes(lit, dist);
    }

    // The loop shared by fixed and dynamic blocks; it returns Ok only at the end-of-block symbol
    // 256.
    int Codes(const HuffmanTable& lit, const HuffmanTable& dist)
    {
        for (;;) {
            int sym = Decode(lit);
            if (sym < 0)
                return sym == -1 ? Inflate::InputExhausted : Inflate::NoMatchingCode;
            if (sym < 256) {
                // The overall limit is tested before the window, so a full output is reported as
                // such and not as a stop.
                if (Written() >= limit_)
                    return Inflate::OutputFull;
                if (outPos_ == capacity_ && !Slide())
                    return Inflate::Stopped;
                out_[outPos_++] = uint8_t(sym);
                continue;
            }
            if (sym == 256)
                return Inflate::Ok;
            sym -= 257;
            if (sym >= 29)
                return Inflate::BadSymbol;
            uint32_t extra;
            size_t length;
            // In extended mode this symbol carries 16 extra bits on a base of 3, for lengths from
            // 3 to 65538, in place of the fixed 258.
            if (sym == 28 && extended_) {
                if (!Bits(16, extra))
                    return Inflate::InputExhausted;
                length = 3 + extra;
            } else {
                if (!Bits(kLengthExtra[sym], extra))
                    return Inflate::InputExhausted;
                length = kLengthBase[sym] + extra;
            }
            const int dsym = Decode(dist);
            if (dsym < 0)
                return dsym == -1 ? Inflate::InputExhausted : Inflate::NoMatchingCode;
            if (!Bits(kDistExtra[dsym], extra))
                return Inflate::InputExhausted;
            const size_t distance = kDistBase[dsym] + extra;
            // A match may not reach back before the first byte of output.
            if (distance > Written())
                return Inflate::DistanceTooFar;
            if (limit_ - Written() < length)
                return Inflate::OutputFull;
            // The whole match must fit, since it is written in one go. A slide frees at least half
            // the window, far more than the 258 bytes a streamed match can have.
            if (capacity_ - outPos_ < length && !Slide())
                return Inflate::Stopped;
            uint8_t* dst = out_ + outPos_;
            const uint8_t* src = dst - distance;
            if (distance >= length) {
                std::memcpy(dst, src, length);
            } else {
                // Overlapping copies repeat the pattern, so they go byte by byte.
                for (size_t i = 0; i < length; ++i)
                    dst[i] = src[i];
            }
            outPos_ += length;
        }
    }

    // Keeps the last kHistory bytes (the longest distance) at the window's start.
    bool Slide()
    {
        if (!sink_)
            return false; // whole-buffer mode: the caller's buffer is all there is
        // Must come before the move, which overwrites bytes the sink may not have seen yet.
        if (!Flush())
            return false;
        // With 131000 bytes in the window, 65536 are kept and base_ grows by 65464, so Written()
        // does not change. The two ranges can overlap, hence memmove.
        const size_t keep = std::min(outPos_, kHistory);
        std::memmove(out_, out_ + outPos_ - keep, keep);
        base_ += outPos_ - keep;
        outPos_ = keep;
        flushed_ = keep;
        return true;
    }

    // The last distance symbol reaches 49153 + 16383 = 65536, exactly this many bytes.
    static constexpr size_t kHistory = 65536;

public:
    static constexpr size_t kWindow = 2 * kHistory;

private:

    uint8_t* out_;
    size_t capacity_;
    size_t limit_;
    // Null means whole-buffer mode, where Slide refuses and base_ stays 0.
    const Inflate::Sink* sink_ = nullptr;
    size_t outPos_ = 0;
    size_t base_ = 0;
    // Window position up to which the sink has had the output; Slide sets it to the end of the
    // kept history.
    size_t flushed_ = 0;
    const uint8_t* in_;
    size_t inSize_;
    size_t inPos_ = 0;
    // The next input bit is the lowest one; bits above bitCount_ are zero, which lets Fill simply
    // OR new bytes in.
    uint64_t bitBuf_ = 0;
    int bitCount_ = 0;
    bool extended_;
    bool fixedBuilt_ = false;
    HuffmanTable fixedLit_, fixedDist_;
};

} // namespace

// The sink gets the output in order and in pieces, and its false ends the run with Stopped. On any
// other error, bytes still waiting in the window are not delivered.
int Inflate::InflateStream(const uint8_t* in, size_t inSize, size_t limit, const Sink& sink)
{
    // The window holds the history matches may reach back into plus room to write ahead; a
    // small picture needs no more than its own size. Only written bytes are ever read.
    const size_t capacity = std::max<size_t>(1, std::min(Decoder::kWindow, limit));
    std::unique_ptr<uint8_t[]> window(new uint8_t[capacity]);
    Decoder decoder(window.get(), capacity, limit, &sink, in, inSize);
    int status = decoder.Run();
    if (status == Ok && !decoder.Flush())
        status = Stopped;
    return status;
}

// Here the output buffer itself serves as the history. The written count is set on failure too, so
// a caller can use what was decoded before the error.
int Inflate::InflateData(uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize,
                         bool extendedLength, size_t* written)
{
    Decoder decoder(out, outSize, in, inSize, extendedLength);
    const int status = decoder.Run();
    if (written)
        *written = decoder.Written();
    return status;
}

} // namespace imaging
