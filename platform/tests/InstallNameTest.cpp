/*
 * Runs tables of names through the install name rules. The first table checks which texts
 * IsInstallName takes and, where it matters, whether IsPathElement accepts them as one element of
 * a path. The second checks that SameInstallName treats differently encoded forms of a name as
 * one, and that InstallNameSpelling gives a stable composed form. A new rule is usually covered by
 * adding a row, whose name becomes part of the test's name.
 */
#include "platform/InstallName.h"

#include <QChar>
#include <QString>

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    // GoogleTest allows only letters, digits and underscores here, and each name must be unique
    // within its table.
    const char* name;
    QString text;
    bool taken;
    // Whether it is one plain element of a path (every install name is one); unset: as `taken`
    // where that is true, not looked at otherwise.
    std::optional<bool> element = std::nullopt;
};
// GoogleTest finds this through the type's namespace and prints the short name in place of a dump
// of the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class InstallNameTest : public ::testing::TestWithParam<NameCase> {};

// The cases also take single inner dots, hyphens and underscores, as in "app-2.0_beta".
TEST_P(InstallNameTest, TakesOnlyVisibleLettersDigitsAndInnerSingleSpaces)
{
    EXPECT_EQ(platform::IsInstallName(GetParam().text), GetParam().taken) << GetParam().text.toStdString();
    // A taken name must always be a path element, so its row need not say so. A refused one is
    // checked only if its row gives a value: "a..b" is no install name but is a path element,
    // while " notes" leaves the question open.
    const std::optional<bool> element = GetParam().taken ? std::optional<bool>(true) : GetParam().element;
    if (element) {
        EXPECT_EQ(platform::IsPathElement(GetParam().text), *element) << GetParam().text.toStdString();
    }
}

// Decodes the literal up to its first zero byte, which is why the Nul case is put together from
// QChar instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Length is limited to 32 characters, and 33 are refused. A letter beyond the first plane takes
// two UTF-16 units, so "𠀀𠀁" is two characters in four units, and half of such a pair is refused.
// Combining marks are fine after a letter, as Thai and Devanagari need, but not at the start or
// after punctuation. Invisible characters are refused even between letters, since two names could
// then look alike and differ. As path elements, the empty text, "." and "..", and the listed texts
// with a slash, a backslash or a zero character fail.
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
        NameCase{"Empty", "", false, false},
        NameCase{"Dot", ".", false, false},
        NameCase{"DotDot", "..", false, false},
        NameCase{"LeadingDot", ".hidden", false, true},
        NameCase{"TwoDotsInside", "a..b", false, true},
        NameCase{"ParentEscape", "../../pwn", false, false},
        NameCase{"Slash", "a/b", false, false},
        NameCase{"Backslash", "a\\b", false, false},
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
        NameCase{"Nul", QString("a") + QChar(0) + "b", false, false},
        NameCase{"Delete", QString("a") + QChar(0x7f), false},
        NameCase{"Newline", "a\nb", false},
        NameCase{"HalfACharacter", QString("a") + QChar(0xD800), false},
        NameCase{"Emoji", U("app😀"), false},
        NameCase{"ReplacementCharacter", U("app\uFFFD"), false},
        NameCase{"PathAndFieldCharacters", "a:b*c?d", false},
        NameCase{"Percent", "a%2Fb", false},
        NameCase{"Quote", "a'b", false},
        NameCase{"Ampersand", "a&b", false},
        // Download file names: one element of a path, not always an install name.
        NameCase{"FileName", "setup.exe", true},
        NameCase{"ChineseFileName", U("星澜 说明.pdf"), true},
        NameCase{"QueryKeptInAFileName", "get.php?id=1", false, true},
        NameCase{"DotsInsideAFileName", "a..b.txt", false, true},
        NameCase{"ParentEscapeFromAFileName", "../x.txt", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpellingCase {
    const char* name;
    QString a;
    QString b;
    bool same;
};
void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }

class InstallNameSpellingTest : public ::testing::TestWithParam<SpellingCase> {};

// Names that look the same are one app: neither how a letter is composed, nor full-width
// letters, nor letter case make a second one. The spelling taken is the composed one.
TEST_P(InstallNameSpellingTest, LookAlikeNamesAreOneName)
{
    const SpellingCase& c = GetParam();
    EXPECT_EQ(platform::SameInstallName(c.a, c.b), c.same);
    // The answer must not depend on which name was there first.
    EXPECT_EQ(platform::SameInstallName(c.b, c.a), c.same);
    // The second name is the one spelt, because the rows put the unusual form there.
    const QString spelt = platform::InstallNameSpelling(c.b);
    EXPECT_EQ(spelt, spelt.normalized(QString::NormalizationForm_C)) << spelt.toStdString();
    // Spelling a name again must change nothing, so a name already spelt can be passed through
    // once more.
    EXPECT_EQ(platform::InstallNameSpelling(spelt), spelt);
}

// Jamo U+1112, U+1161 and U+11AB compose to the syllable U+D55C, so both count as one name.
// Folding stops short of dropping accents: "café" and "cafe" stay two names, as do names that
// differ in a digit.
INSTANTIATE_TEST_SUITE_P(
    Names, InstallNameSpellingTest,
    ::testing::Values(
        SpellingCase{"Same", "notes", "notes", true},
        SpellingCase{"ComposedAndDecomposed", U("caf\u00e9"), U("cafe\u0301"), true},
        SpellingCase{"CapitalsDecomposed", U("caf\u00e9"), U("CAFE\u0301"), true},
        SpellingCase{"FullWidth", "app", U("\uFF41\uFF50\uFF50"), true},
        SpellingCase{"FullWidthCapitals", "App", U("\uFF21\uFF30\uFF30"), true},
        SpellingCase{"HangulJamoAndSyllable", U("\uD55C"), U("\u1112\u1161\u11AB"), true},
        SpellingCase{"ChineseUnchanged", U("星澜天气"), U("星澜天气"), true},
        SpellingCase{"AccentIsALetterOfItsOwn", U("caf\u00e9"), "cafe", false},
        SpellingCase{"OtherDigit", "app1", "app2", false},
        SpellingCase{"OtherChinese", U("星澜天气"), U("星澜日历"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstallNameSpelling, TakesTheComposedForm)
{
    // The letter e and the accent U+0301 join into the single U+00E9, so five characters become
    // four. SameInstallName ignores width and case, but the spelling must keep them.
    EXPECT_EQ(platform::InstallNameSpelling(U("cafe\u0301")), U("caf\u00e9"));
    // Only the composition changes: width and case stay as written.
    EXPECT_EQ(platform::InstallNameSpelling(U("\uFF21pp")), U("\uFF21pp"));
}

} // namespace
