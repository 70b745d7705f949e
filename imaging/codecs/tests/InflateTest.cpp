/*
 * Checks the inflate decoder against streams that zlib writes, against streams built bit by bit,
 * and with randomly damaged input. Sample and Compress supply data and its zlib form, Unpack
 * decodes into a buffer of a chosen size, and BitWriter and DynamicBlock produce blocks with
 * exactly the codes a test needs. Good streams are compared byte for byte, some through both
 * InflateData and InflateStream; for bad ones the returned status is checked. The random test
 * looks at no result, only at whether the process survives.
 */
#include "imaging/codecs/Inflate.h"
#include "imaging/codecs/tests/CodecTestUtil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

using imaging::Inflate;

namespace {

// Makes a zlib stream with header and trailer (window bits 15). The buffer holds deflateBound plus
// 16 bytes, so a single deflate call with Z_FINISH has room to complete. Level 0 gives stored
// blocks and Z_FIXED gives fixed codes, which lets a test pick the block form.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, int level, int strategy = Z_DEFAULT_STRATEGY)
{
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, 15, 8, strategy);
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 16);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

int Unpack(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t outSize)
{
    out.assign(outSize, 0);
    return Inflate::InflateData(out.data(), out.size(), in.data(), in.size());
}

// LSB-first bit writer for hand-built streams.
struct BitWriter {
    std::vector<uint8_t> bytes;
    // Bits already taken in the last byte. Starting at 8 makes the first Put open a new byte after
    // the two header bytes instead of writing into 0x01.
    int used = 8;
    BitWriter()
    {
        bytes.push_back(0x78);
        bytes.push_back(0x01);
    }
    void Put(uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= uint8_t(((value >> i) & 1) << used);
            ++used;
        }
    }
    // Huffman codes go most significant bit first.
    void PutCode(uint32_t code, int len)
    {
        for (int i = len - 1; i >= 0; --i)
            Put((code >> i) & 1, 1);
    }
};

// Fixed-code literal (0..143: 8 bits from 0x30).
void FixedLiteral(BitWriter& w, int lit) { w.PutCode(0x30 + uint32_t(lit), 8); }

std::vector<uint8_t> Sample(size_t n, unsigned seed)
{
    // The seed fixes the noise, so a failing case repeats exactly. Of every three stretches of 700
    // bytes the first is noise of 16 values, the other two a slow ramp in which each value lasts
    // one or two bytes.
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(n);
    // Runs and noise, so every block form and long matches appear.
    for (size_t i = 0; i < n; ++i)
        data[i] = (i / 700) % 3 == 0 ? uint8_t(rng() & 0x0f) : uint8_t(i * 7 / 13);
    return data;
}

} // namespace

struct ZlibCase {
    const char* name;
    size_t size;
    int level;
    int strategy;
};

class InflateAgainstZlib : public ::testing::TestWithParam<ZlibCase> {};

TEST_P(InflateAgainstZlib, DecodesWhatZlibWrote)
{
    const auto& c = GetParam();
    const auto data = Sample(c.size, unsigned(c.size));
    const auto packed = Compress(data, c.level, c.strategy);
    std::vector<uint8_t> out;
    size_t written = 0;
    out.assign(data.size(), 0);
    ASSERT_EQ(Inflate::InflateData(out.data(), out.size(), packed.data(), packed.size(), false, &written),
              Inflate::Ok);
    EXPECT_EQ(written, data.size());
    EXPECT_EQ(out, data);

    // Piece by piece through the sliding window: the same bytes.
    std::vector<uint8_t> streamed;
    const int status = Inflate::InflateStream(packed.data(), packed.size(), data.size(),
                                              [&](const uint8_t* p, size_t n) {
                                                  streamed.insert(streamed.end(), p, p + n);
                                                  return true;
                                              });
    ASSERT_EQ(status, Inflate::Ok);
    EXPECT_EQ(streamed, data);
}

// A stored block holds at most 65535 bytes, so 70000 bytes need at least two of them and 900000 at
// least 14. The empty case covers a stream that ends its block without any data, where nothing may
// be written.
INSTANTIATE_TEST_SUITE_P(
    Blocks, InflateAgainstZlib,
    ::testing::Values(ZlibCase{"stored", 70000, 0, Z_DEFAULT_STRATEGY},
                      ZlibCase{"storedPastTheWindow", 900000, 0, Z_DEFAULT_STRATEGY},
                      ZlibCase{"dynamicPastTheWindow", 1500000, 6, Z_DEFAULT_STRATEGY},
                      ZlibCase{"fixed", 5000, 9, Z_FIXED},
                      ZlibCase{"dynamic", 200000, 9, Z_DEFAULT_STRATEGY},
                      ZlibCase{"huffmanOnly", 30000, 6, Z_HUFFMAN_ONLY},
                      ZlibCase{"runLength", 30000, 6, Z_RLE},
                      ZlibCase{"empty", 0, 9, Z_DEFAULT_STRATEGY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Inflate, StreamStopsWhenTheSinkSaysSoAndKeepsTheLimit)
{
    const auto data = Sample(600000, 9);
    const auto packed = Compress(data, 9);
    size_t seen = 0;
    EXPECT_EQ(Inflate::InflateStream(packed.data(), packed.size(), data.size(),
                                     [&](const uint8_t*, size_t n) {
                                         seen += n;
                                         return false;
                                     }),
              Inflate::Stopped);
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, data.size());
    EXPECT_EQ(Inflate::InflateStream(packed.data(), packed.size(), data.size() - 1,
                                     [](const uint8_t*, size_t) { return true; }),
              Inflate::OutputFull);
}

TEST(Inflate, StoredBlockAndDamagedNlen)
{
    // The third byte is the final bit with block type 0; then come LEN = 5 and NLEN = 0xfffa, its
    // complement, both low byte first. The Adler-32 trailer is left out, and the decoder still
    // returns Ok.
    std::vector<uint8_t> in = {0x78, 0x01, 0x01, 5, 0, 0xfa, 0xff, 'h', 'e', 'l', 'l', 'o'};
    std::vector<uint8_t> out;
    ASSERT_EQ(Unpack(in, out, 5), Inflate::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");

    in[5] ^= 0x10; // NLEN no longer the complement of LEN
    EXPECT_EQ(Unpack(in, out, 5), Inflate::BadStoredLength);
}

TEST(Inflate, BoundaryStatuses)
{
    std::vector<uint8_t> out;
    // Stored block whose data is cut short, and one that does not fit the output.
    EXPECT_EQ(Unpack({0x78, 0x01, 0x01, 5, 0, 0xfa, 0xff, 'h', 'e'}, out, 5), Inflate::BadBlock);
    EXPECT_EQ(Unpack({0x78, 0x01, 0x01, 5, 0, 0xfa, 0xff, 'h', 'e', 'l', 'l', 'o'}, out, 4), Inflate::BadBlock);
    EXPECT_EQ(Unpack({0x78, 0x01, 0x01, 5}, out, 5), Inflate::BadBlock);
    // Block type 3.
    EXPECT_EQ(Unpack({0x78, 0x01, 0x07}, out, 5), Inflate::BadBlock);
    // Nothing after the header.
    EXPECT_NE(Unpack({0x78, 0x01}, out, 5), Inflate::Ok);
    EXPECT_NE(Unpack({}, out, 5), Inflate::Ok);
}

TEST(Inflate, HeaderAndTrailerAreNotChecked)
{
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
    auto packed = Compress(data, 9);
    packed[0] = 0x00; // not a valid zlib header (FDICT clear)
    packed[1] = 0x00;
    packed.back() ^= 0xff; // wrong Adler-32
    std::vector<uint8_t> out;
    ASSERT_EQ(Unpack(packed, out, data.size()), Inflate::Ok);
    EXPECT_EQ(out, data);
}

TEST(Inflate, PresetDictionaryIsRefused)
{
    std::vector<uint8_t> out;
    // 0x78bb is a valid header with the dictionary bit (0x20) set. Four bytes of dictionary id and
    // an empty fixed block follow, so the refusal has to come from the dictionary bit and not from
    // the block.
    EXPECT_NE(Unpack({0x78, 0xbb, 0, 0, 0, 0, 0x03, 0x00}, out, 4), Inflate::Ok);
}

TEST(Inflate, OverlappingMatchRepeatsThePattern)
{
    // Fixed block: literal 65, then length 10 (code 264) at distance 1 (distance code 0).
    BitWriter w;
    // Final bit, then block type 1 in two bits, low bit first. In the fixed code the symbols 256
    // to 279 are 7 bits counted from 0, so 264 is sent as 8; distance codes are 5 bits.
    w.Put(1, 1);
    w.Put(1, 2);
    FixedLiteral(w, 65);
    w.PutCode(264 - 256, 7);
    w.PutCode(0, 5);
    w.PutCode(0, 7); // end of block
    std::vector<uint8_t> out;
    // One literal and ten copied bytes make 11. Nine of the ten are read from bytes the same match
    // has just written, so the copy must act as if it went forward byte by byte.
    ASSERT_EQ(Unpack(w.bytes, out, 11), Inflate::Ok);
    EXPECT_EQ(out, std::vector<uint8_t>(11, 65));
}

TEST(Inflate, Code285CopiesTwoHundredFiftyEightBytes)
{
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    FixedLiteral(w, 7);
    w.PutCode(0xc0 + (285 - 280), 8); // 280..287 are 8-bit codes from 0xc0
    w.PutCode(0, 5);
    w.PutCode(0, 7);
    std::vector<uint8_t> out;
    ASSERT_EQ(Unpack(w.bytes, out, 259), Inflate::Ok);
    EXPECT_EQ(out, std::vector<uint8_t>(259, 7));
}

TEST(Inflate, MatchFaultsEndTheCall)
{
    std::vector<uint8_t> out;
    {
        // Distance before the start of the output.
        BitWriter w;
        w.Put(1, 1);
        w.Put(1, 2);
        FixedLiteral(w, 1);
        w.PutCode(257 - 256, 7);
        w.PutCode(1, 5); // distance 2
        w.PutCode(0, 7);
        EXPECT_EQ(Unpack(w.bytes, out, 10), Inflate::DistanceTooFar);
    }
    {
        // Output full.
        BitWriter w;
        w.Put(1, 1);
        w.Put(1, 2);
        FixedLiteral(w, 1);
        w.PutCode(264 - 256, 7);
        w.PutCode(0, 5);
        w.PutCode(0, 7);
        EXPECT_EQ(Unpack(w.bytes, out, 5), Inflate::OutputFull);
    }
    {
        // Stream ends before its last block is complete.
        auto packed = Compress(Sample(3000, 3), 9);
        packed.resize(packed.size() / 2);
        EXPECT_NE(Unpack(packed, out, 3000), Inflate::Ok);
    }
}

namespace {

using codectest::DynamicBlock;
using codectest::LitLengths;
using Step = DynamicBlock::Step;

Step Lit(int byte) { return {Step::Literal, byte}; }
Step Match(int distanceSymbol) { return {Step::Match, distanceSymbol}; }
// Sends the length symbol 257 and then one bit as it stands, so a case can use a distance code
// that its lengths do not define.
Step DistanceBit(int bit) { return {Step::RawDistanceBits, bit}; }
const Step kEnd{Step::EndOfBlock, 0};

struct SparseCase {
    const char* name;
    std::vector<uint8_t> litLengths;
    std::vector<uint8_t> distLengths;
    std::vector<Step> steps;
    bool valid;
    std::string output; // when valid
};

std::ostream& operator<<(std::ostream& os, const SparseCase& c) { return os << c.name; }

// Four codes of length 2 fill the code space exactly (4 × 1/4 = 1): 0 is 00, 65 is 01, 256 is 10,
// and 257, a match of length 3, is 11.
const std::vector<uint8_t> kLit = LitLengths({{0, 2}, {65, 2}, {256, 2}, {257, 2}});

// A code is complete when the sum of 1/2^length is 1. Distance lengths {1, 2} give 3/4 and {1, 1,
// 1} give 3/2, and both are refused, while a lone one-bit code (1/2) is accepted. Matches copy 3
// bytes: distance symbol 3 means distance 4, so the four bytes A, 0, A, 0 grow by A, 0, A to 7.
// Strings holding a zero byte are given with their length, since construction from a plain literal
// would stop there.
const SparseCase kSparse[] = {
    // RFC 1951, 3.2.7: one distance code of one bit, or none when only literals are used.
    {"noDistanceCodes", kLit, {0}, {Lit(65), Lit(65), Lit(0), kEnd}, true, std::string("AA\0", 3)},
    {"oneDistanceCode", kLit, {1}, {Lit(65), Match(0), kEnd}, true, "AAAA"},
    {"oneDistanceCodeNotTheFirst", kLit, {0, 0, 0, 1}, {Lit(65), Lit(0), Lit(65), Lit(0), Match(3), kEnd}, true,
     std::string("A\0A\0A\0A", 7)},
    {"twoDistanceCodes", kLit, {1, 1}, {Lit(65), Lit(0), Match(1), kEnd}, true, std::string("A\0A\0A", 5)},
    {"endOfBlockTheOnlyLiteralCode", LitLengths({{256, 1}}), {0}, {kEnd}, true, ""},
    // Still refused, as zlib refuses them.
    {"incompleteDistanceCode", kLit, {1, 2}, {Lit(65), kEnd}, false, ""},
    {"overSubscribedDistanceCode", kLit, {1, 1, 1}, {Lit(65), kEnd}, false, ""},
    {"matchWithoutDistanceCodes", kLit, {0}, {Lit(65), DistanceBit(0), kEnd}, false, ""},
    {"unusedHalfOfOneBitCode", kLit, {1}, {Lit(65), DistanceBit(1), kEnd}, false, ""},
    {"noEndOfBlockCode", LitLengths({{0, 1}, {65, 1}}), {0}, {Lit(65)}, false, ""},
    {"incompleteLiteralCode", LitLengths({{65, 1}, {256, 2}}), {0}, {Lit(65), kEnd}, false, ""},
};

} // namespace

class InflateSparseCodes : public ::testing::TestWithParam<SparseCase> {};

TEST_P(InflateSparseCodes, AgreesWithZlib)
{
    const SparseCase& c = GetParam();
    DynamicBlock block{c.litLengths, c.distLengths, c.steps, {}};
    // zlib checks the trailer, so it needs the Adler-32 of the expected output; otherwise a good
    // stream would fail for its checksum and not for its codes.
    block.adlerOf.assign(c.output.begin(), c.output.end());
    const std::vector<uint8_t> stream = block.Stream();

    const size_t room = c.output.size() + 8;
    std::vector<uint8_t> reference(room, 0);
    uLongf referenceLength = uLongf(room);
    const int zlibStatus = uncompress(reference.data(), &referenceLength, stream.data(), uLong(stream.size()));
    EXPECT_EQ(zlibStatus == Z_OK, c.valid) << "zlib's verdict";

    std::vector<uint8_t> out(room, 0);
    size_t written = 0;
    const int status = Inflate::InflateData(out.data(), out.size(), stream.data(), stream.size(), false, &written);
    if (!c.valid) {
        EXPECT_NE(status, Inflate::Ok);
        return;
    }
    ASSERT_EQ(status, Inflate::Ok);
    // The length must come from `written`: the spare room is filled with zeros, and a zero byte is
    // also real output in some cases.
    EXPECT_EQ(std::string(out.begin(), out.begin() + long(written)), c.output);
    EXPECT_EQ(std::string(reference.begin(), reference.begin() + long(referenceLength)), c.output);
    std::string streamed;
    EXPECT_EQ(Inflate::InflateStream(stream.data(), stream.size(), room,
                                     [&](const uint8_t* p, size_t n) {
                                         streamed.append(reinterpret_cast<const char*>(p), n);
                                         return true;
                                     }),
              Inflate::Ok);
    EXPECT_EQ(streamed, c.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, InflateSparseCodes, ::testing::ValuesIn(kSparse),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Inflate, RandomDamageNeverEscapesTheBuffers)
{
    const auto data = Sample(20000, 11);
    const auto packed = Compress(data, 9);
    std::mt19937 rng(5);
    std::vector<uint8_t> out(data.size());
    for (int round = 0; round < 3000; ++round) {
        auto damaged = packed;
        // One to four single-bit flips; two can hit the same bit and cancel out. Every fifth round
        // also cuts the stream, possibly to nothing.
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f)
            damaged[rng() % damaged.size()] ^= uint8_t(1u << (rng() % 8));
        if (round % 5 == 0)
            damaged.resize(rng() % damaged.size());
        std::fill(out.begin(), out.end(), 0);
        // The status is ignored, since damage may leave a stream that still decodes. The output
        // buffer has exactly the size passed in, so a write beyond it can show up as a crash or in
        // a memory checker.
        Inflate::InflateData(out.data(), out.size(), damaged.data(), damaged.size());
    }
    SUCCEED();
}
