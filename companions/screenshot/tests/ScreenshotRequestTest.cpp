/*
 * Runs a table of message texts through ParseScreenshotRequest, then checks the path and report
 * built for one ID. Rows that are taken compare both fields; refused rows check only that no
 * request came back.
 */
#include "companions/screenshot/ScreenshotRequest.h"

#include <gtest/gtest.h>

using namespace companions::screenshot;

namespace {

// The id and url of a row are read only when taken is true, so refused rows leave them empty.
struct RequestCase
{
    const char* name;
    const char* text;
    bool taken;
    const char* id;
    const char* url;
};

class ScreenshotRequestTable : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(ScreenshotRequestTable, TakesOnlyPlainIdsOfItsScheme)
{
    const RequestCase& c = GetParam();
    const auto request = ParseScreenshotRequest(QString::fromUtf8(c.text));
    // An assertion that stops the test: going on after a mismatch could read fields from an empty
    // optional.
    ASSERT_EQ(request.has_value(), c.taken);
    if (c.taken) {
        EXPECT_EQ(request->id, QString::fromUtf8(c.id));
        EXPECT_EQ(request->url, QString::fromUtf8(c.url));
    }
}

// In the raw strings a backslash stands for itself; the last row needs byte escapes for its
// non-ASCII character, so its backslashes are doubled. The OtherScheme row shares its first 18
// characters with the right scheme and differs only where "://" should follow. UrlWithQuery shows
// that "ID=" inside the address does not replace the real ID. Each row's name becomes part of the
// test's name, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Requests, ScreenshotRequestTable,
    ::testing::Values(
        RequestCase{"QuickLink", R"(veltranascreenshot://ID=ql3\\\URL=http://a.example/\\\)", true,
                    "ql3", "http://a.example/"},
        RequestCase{"SchemeInCapitals", R"(VELTRANASCREENSHOT://ID=qh12\\\URL=http://b/\\\)",
                    true, "qh12", "http://b/"},
        RequestCase{"UrlWithQuery", R"(veltranascreenshot://ID=ql0\\\URL=http://c/?a=1&ID=x\\\)",
                    true, "ql0", "http://c/?a=1&ID=x"},
        RequestCase{"MissingUrlStillTaken", R"(veltranascreenshot://ID=ql1\\\)", true, "ql1", ""},
        RequestCase{"OtherScheme", R"(veltranascreenshotback://ID=ql3\\\FILE=x\\\)", false, "",
                    ""},
        RequestCase{"DownloadRequest", R"(veltranadownload://ID=1\\\URL=http://d/\\\)", false, "",
                    ""},
        RequestCase{"EmptyText", "", false, "", ""},
        RequestCase{"MissingId", R"(veltranascreenshot://URL=http://e/\\\)", false, "", ""},
        RequestCase{"IdClimbsOut", R"(veltranascreenshot://ID=../../x\\\URL=http://f/\\\)", false,
                    "", ""},
        RequestCase{"IdWithSlash", R"(veltranascreenshot://ID=a/b\\\URL=http://f/\\\)", false, "",
                    ""},
        RequestCase{"IdWithBlank", R"(veltranascreenshot://ID=ql 1\\\URL=http://f/\\\)", false, "",
                    ""},
        RequestCase{"IdWithDot", R"(veltranascreenshot://ID=ql1.bmp\\\URL=http://f/\\\)", false,
                    "", ""},
        RequestCase{"IdNotAscii", "veltranascreenshot://ID=ql\xE4\xB8\x80\\\\\\URL=http://f/\\\\\\",
                    false, "", ""}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST(ScreenshotRequest, ReportNamesTheIdAndTheFile)
{
    // The folder is given with its closing slash because PictureFilePath adds none.
    const QString file = PictureFilePath(QStringLiteral("/opt/v/Temp/"), QStringLiteral("ql3"));
    EXPECT_EQ(file, QStringLiteral("/opt/v/Temp/scql3.jpg"));
    EXPECT_EQ(ScreenshotReport(QStringLiteral("ql3"), file),
              QStringLiteral(R"(veltranascreenshotback://ID=ql3\\\FILE=/opt/v/Temp/scql3.jpg\\\)"));
}

} // namespace
