// Damaged pictures never crash a reader: every fixture cut at many lengths and with bits
// flipped at random goes through every reader, and so do the inputs that once found faults
// (data/regressions). Run under AddressSanitizer or valgrind to see more than crashes.

#include "imaging/codecs/GifDecoder.h"
#include "imaging/codecs/IcoDecoder.h"
#include "imaging/codecs/PngDecoder.h"
#include "imaging/codecs/tests/BufferTarget.h"
#include "imaging/codecs/tests/CodecTestUtil.h"
#include "imaging/codecs/tests/LinkedZlib.h"

#include <QDir>

#include <gtest/gtest.h>

#include <random>

using namespace imaging;
using namespace codectest;

namespace {

// Every reader on the same bytes; pictures that come out must be consistent.
void ReadWithEveryReader(const Bytes& data)
{
    LinkedZlib zlib;
    {
        BufferTarget t;
        PngDecoder::Decode(data.data(), data.size(), t, &zlib);
        if (t.HasPicture()) {
            ASSERT_EQ(t.pixels.size(), size_t(t.w) * size_t(t.h) * 4);
        }
    }
    {
        BufferTarget t;
        PngDecoder::Decode(data.data(), data.size(), t, nullptr);
    }
    {
        BufferTarget t;
        GifDecoder::Decode(data.data(), data.size(), t);
    }
    {
        BufferTarget t;
        IcoDecoder d;
        int32_t depth = 32;
        d.Load(data.data(), data.size(), 16, 16, depth, &t, &zlib);
        Bytes copy = data;
        IcoDecoder big;
        depth = 32;
        big.Load(copy.data(), copy.size(), 256, 256, depth, &t, nullptr);
        ASSERT_EQ(copy, data); // the reader never writes into the caller's bytes
    }
}

std::vector<QString> Files(const QString& folder)
{
    std::vector<QString> out;
    const QDir dir(QStringLiteral(CODEC_TEST_DATA "/") + folder);
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name))
        out.push_back(folder + QLatin1Char('/') + f);
    return out;
}

} // namespace

TEST(Robustness, CutAndFlippedFixtures)
{
    std::vector<QString> files = Files(QStringLiteral("fixtures"));
    for (const char* png : {"basi0g01", "basi2c16", "basi3p02", "basi4a08", "basn6a16", "tbrn2c08", "z09n2c08", "s39i3p04"})
        files.push_back(QStringLiteral("pngsuite/%1.png").arg(QLatin1String(png)));
    std::mt19937 rng(2024);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const Bytes original = ReadFixture(name);
        ASSERT_FALSE(original.empty());
        const size_t step = std::max<size_t>(1, original.size() / 40);
        for (size_t cut = 0; cut < original.size(); cut += step)
            ReadWithEveryReader(Bytes(original.begin(), original.begin() + long(cut)));
        for (int round = 0; round < 60; ++round) {
            Bytes damaged = original;
            const int flips = 1 + int(rng() % 3);
            for (int f = 0; f < flips; ++f)
                damaged[rng() % damaged.size()] ^= uint8_t(1u << (rng() % 8));
            ReadWithEveryReader(damaged);
        }
    }
}

TEST(Robustness, InputsThatOnceFoundFaults)
{
    for (const QString& name : Files(QStringLiteral("regressions"))) {
        SCOPED_TRACE(name.toStdString());
        ReadWithEveryReader(ReadFixture(name));
    }
}
