/*
 * Holds DecodeAnsiText to the text platform::FromAnsi gives for the same bytes. The converter is
 * the reference, so no case spells out an expected text: named cases cover the known edges, and
 * random byte strings search for differences nobody thought of.
 */
#include "shell/data/AnsiDecoder.h"

#include "platform/AnsiCodec.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char* name;
    QByteArray bytes;
};

class DecodeAnsiTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(DecodeAnsiTextTest, SameTextAsTheSystemConverter)
{
    EXPECT_EQ(shell::DecodeAnsiText(GetParam().bytes), platform::FromAnsi(GetParam().bytes));
}

// Some literals are split because a hex escape would swallow following letters such as "ab".
// NulBytes passes its length, 6, since the text would otherwise end at its first NUL.
INSTANTIATE_TEST_SUITE_P(Texts, DecodeAnsiTextTest,
    ::testing::Values(TextCase { "Empty", QByteArray() },
        TextCase { "Ascii", QByteArray("<name>a</name><url>b</url>\r\n") },
        TextCase { "Chinese", QByteArray("\xb0\xd9\xb6\xc8 \xd0\xc2\xce\xc5") },
        TextCase { "TrailByteInAsciiRange",
            QByteArray("\x81\x40\x81\x7e"
                       "ab") },
        TextCase { "BadLeadThenAscii",
            QByteArray("\xff"
                       "abc") },
        TextCase { "LeadWithBadTrail", QByteArray("\x81 x") },
        TextCase { "TruncatedAtEnd", QByteArray("ab\xb0") },
        TextCase { "LeadBeforeLineEnd", QByteArray("\xb0\r\n\xb0\xd9") },
        TextCase { "Euro",
            QByteArray("\x80"
                       "1") },
        TextCase { "NulBytes", QByteArray("a\0\xb0\xd9\0b", 6) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeAnsiText, RandomBytesGiveTheSameTextAsTheSystemConverter)
{
    // A fixed seed, so a failure comes back on the next run.
    QRandomGenerator random(20261212);
    // Two bytes in three come from this list of range edges, line ends and NUL, which makes broken
    // pairs far more frequent than evenly spread bytes would.
    const char likely[] = { '\x80', '\x81', '\xfe', '\xff', '\x40', '\x7e', '\x7f', 'a', '\r', '\n', '\xb0',
        '\xd9', '\xa1', '\0' };
    for (int k = 0; k < 5000; ++k) {
        QByteArray bytes;
        const int length = random.bounded(1, 24);
        for (int i = 0; i < length; ++i)
            bytes += random.bounded(3) == 0 ? static_cast<char>(random.bounded(256))
                                            : likely[random.bounded(static_cast<int>(sizeof likely))];
        ASSERT_EQ(shell::DecodeAnsiText(bytes), platform::FromAnsi(bytes)) << bytes.toHex().constData();
    }
}

} // namespace
