/*
 * Checks how one field is read out of a message that may open with a scheme and then holds
 * KEY=value fields, each ended by three backslashes. A table of messages, keys and expected values
 * drives a single parameterised test, and a separate test pins how much of the text counts as the
 * scheme. Together they fix where a key may begin: at the start of the fields or right after a
 * separator, nowhere else.
 */
#include "platform/dde/MessageFields.h"

#include <gtest/gtest.h>

using platform::dde::MessageField;
using platform::dde::SchemeLength;

namespace {

struct FieldCase
{
    const char* name;
    QString message;
    QString key;
    QString expected;
};

// Found by GoogleTest through the argument's namespace, so it must stay in the same one as
// FieldCase; without it a failing case is printed as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageFieldTest : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(MessageFieldTest, ReadsValue)
{
    const FieldCase& c = GetParam();
    // Compared as UTF-8 so a failure shows readable text. An absent key and an empty value both
    // come out as "", so the table cannot tell them apart.
    EXPECT_EQ(MessageField(c.message, c.key).toStdString(), c.expected.toStdString());
}

const QString kStart = QStringLiteral(
    "veltranadownload://ID=3\\\\\\URL=http://127.0.0.1/a.zip\\\\\\TYPE=start\\\\\\PATH=/home/u/下载"
    "\\\\\\NAME=a.zip\\\\\\");
// The address carries NAME=, PATH= and TYPE= after '?' or '&', ahead of the real fields, so a
// plain search for the key would return "evil" first.
const QString kInjected = QStringLiteral(
    "veltranadownload://ID=4\\\\\\URL=http://127.0.0.1/x?NAME=evil&PATH=/etc&TYPE=cancel"
    "\\\\\\TYPE=start\\\\\\PATH=/home/u\\\\\\NAME=good.zip\\\\\\");

// In ValueEndingInBackslashKeepsNextField four backslashes precede NAME: the first belongs to the
// path, the last three are the separator. Ending the value at the first three would leave "\NAME"
// and lose the field.
INSTANTIATE_TEST_SUITE_P(
    Fields, MessageFieldTest,
    ::testing::Values(
        FieldCase{"FirstField", kStart, "ID", "3"},
        FieldCase{"AddressWithSchemeInside", kStart, "URL", "http://127.0.0.1/a.zip"},
        FieldCase{"ChineseValue", kStart, "PATH", QStringLiteral("/home/u/下载")},
        FieldCase{"LastField", kStart, "NAME", "a.zip"},
        FieldCase{"AbsentKeyIsEmpty", kStart, "FILE", ""},
        FieldCase{"KeysAreCaseSensitive", kStart, "name", ""},
        FieldCase{"NoTerminatorRunsToEnd",
                  "veltranascreenshotback://ID=ql3\\\\\\FILE=/tmp/sc.jpg", "FILE", "/tmp/sc.jpg"},
        FieldCase{"CrLfPairsRemoved", "veltranaapp://APPNAME=a\\\\\\MSG=one\r\ntwo\r\n\\\\\\",
                  "MSG", "onetwo"},
        FieldCase{"LoneCrOrLfKept", "x://MSG=a\rb\nc", "MSG", "a\rb\nc"},
        FieldCase{"KeyInsideAddressCannotChooseName", kInjected, "NAME", "good.zip"},
        FieldCase{"KeyInsideAddressCannotChoosePath", kInjected, "PATH", "/home/u"},
        FieldCase{"KeyInsideAddressCannotChooseType", kInjected, "TYPE", "start"},
        FieldCase{"NameIsNotFoundInsideAppName",
                  "veltranasendtoapp://APPNAME=x\\\\\\NAME=real\\\\\\", "NAME", "real"},
        FieldCase{"OnlyAppNameGivesNoName", "veltranaapp://APPNAME=x\\\\\\MSG=m\\\\\\", "NAME",
                  ""},
        FieldCase{"TextWithoutSchemeStartsWithAField", "APPNAME=demo\\\\\\MSG=veltrana.re.url\\\\\\",
                  "APPNAME", "demo"},
        FieldCase{"SchemeInsideValueIsNoBoundary",
                  "APPNAME=a\\\\\\MSG=http://NAME=x\\\\\\", "NAME", ""},
        FieldCase{"ValueEndingInBackslashKeepsNextField",
                  "veltranainstallapp://PATH=C:\\dir\\\\\\\\NAME=installapp.exe\\\\\\", "NAME",
                  "installapp.exe"},
        FieldCase{"EmptyValue", "x://ID=\\\\\\URL=u\\\\\\", "ID", ""},
        FieldCase{"EmptyMessage", "", "ID", ""},
        FieldCase{"EmptyKey", kStart, "", ""},
        FieldCase{"FirstOfTwoWins", "x://ID=1\\\\\\ID=2\\\\\\", "ID", "1"}));

TEST(SchemeLengthTest, RecognisesOnlyLeadingSchemes)
{
    // The length includes the "://": 16 letters and 3 marks.
    EXPECT_EQ(SchemeLength("veltranadownload://ID=1"), 19);
    EXPECT_EQ(SchemeLength("veltrana.page.scroll:up"), 0);
    // This "://" lies inside a field's value, so the fields still start at 0.
    EXPECT_EQ(SchemeLength("APPNAME=a\\\\\\MSG=http://x"), 0);
    EXPECT_EQ(SchemeLength("://x"), 0);
    EXPECT_EQ(SchemeLength(""), 0);
}

} // namespace
