#include "platform/InstallName.h"

#include <QChar>
#include <QString>

#include <string>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    QString text;
    bool taken;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class InstallNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(InstallNameTest, TakesOnlyVisibleLettersDigitsAndInnerSingleSpaces)
{
    EXPECT_EQ(platform::IsInstallName(GetParam().text), GetParam().taken) << GetParam().text.toStdString();
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

INSTANTIATE_TEST_SUITE_P(
    Names, InstallNameTest,
    ::testing::Values(
        NameCase{"Latin", "notes", true},
        NameCase{"LettersKeepTheirCase", "WeatherNow", true},
        NameCase{"Chinese", U("星澜天气"), true},
        NameCase{"InnerSingleSpaces", "my new app", true},
        NameCase{"Punctuation", "app-2.0_beta", true},
        NameCase{"ThaiWithItsMarks", U("สวัสดี"), true},
        NameCase{"DevanagariWithItsMarks", U("हिन्दी"), true},
        NameCase{"JapaneseLengthMark", U("テーマ"), true},
        NameCase{"LetterBeyondTheFirstPlane", U("𠀀𠀁"), true},
        NameCase{"ThirtyTwoCharacters", QString(32, QLatin1Char('a')), true},
        NameCase{"ThirtyTwoChineseCharacters", QString(32, QChar(0x661F)), true},
        NameCase{"ThirtyThreeCharacters", QString(33, QLatin1Char('a')), false},
        NameCase{"SixtyFourCharacters", QString(64, QLatin1Char('a')), false},
        NameCase{"ThirtyThreeLettersBeyondTheFirstPlane", QString::fromUcs4(std::u32string(33, U'\U00020000').c_str()), false},
        NameCase{"Empty", "", false},
        NameCase{"Dot", ".", false},
        NameCase{"DotDot", "..", false},
        NameCase{"LeadingDot", ".hidden", false},
        NameCase{"TwoDotsInside", "a..b", false},
        NameCase{"ParentEscape", "../../pwn", false},
        NameCase{"Slash", "a/b", false},
        NameCase{"Backslash", "a\\b", false},
        NameCase{"LeadingSpace", " notes", false},
        NameCase{"TrailingSpace", "notes ", false},
        NameCase{"TwoSpaces", "my  app", false},
        NameCase{"Tab", "my\tapp", false},
        NameCase{"NoBreakSpace", U("my\u00A0app"), false},
        NameCase{"IdeographicSpace", U("星澜\u3000天气"), false},
        NameCase{"LineSeparator", U("notes\u2028"), false},
        NameCase{"ParagraphSeparator", U("no\u2029tes"), false},
        NameCase{"RightToLeftOverride", U("app\u202Eexe.txt"), false},
        NameCase{"RightToLeftIsolate", U("app\u2067x"), false},
        NameCase{"ZeroWidthSpace", U("no\u200Btes"), false},
        NameCase{"ZeroWidthJoiner", U("no\u200Dtes"), false},
        NameCase{"ByteOrderMark", U("no\uFEFFtes"), false},
        NameCase{"SoftHyphen", U("no\u00ADtes"), false},
        NameCase{"HangulFiller", U("app\u3164"), false},
        NameCase{"VariationSelector", U("a\uFE0F"), false},
        NameCase{"GraphemeJoiner", U("a\u034Fb"), false},
        NameCase{"MarkFirst", U("\u0301a"), false},
        NameCase{"MarkAfterPunctuation", U("a-\u0301"), false},
        NameCase{"Nul", QString("a") + QChar(0) + "b", false},
        NameCase{"Delete", QString("a") + QChar(0x7f), false},
        NameCase{"Newline", "a\nb", false},
        NameCase{"HalfACharacter", QString("a") + QChar(0xD800), false},
        NameCase{"Emoji", U("app😀"), false},
        NameCase{"ReplacementCharacter", U("app\uFFFD"), false},
        NameCase{"PathAndFieldCharacters", "a:b*c?d", false},
        NameCase{"Percent", "a%2Fb", false},
        NameCase{"Quote", "a'b", false},
        NameCase{"Ampersand", "a&b", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
