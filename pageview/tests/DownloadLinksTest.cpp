#include "pageview/DownloadLinks.h"

#include <gtest/gtest.h>

using pageview::MatchDownloadType;

namespace {

struct LinkCase {
    const char* name;
    const char* address;
    bool download;
    const char* link; // the cut address when it is a download
};

class DownloadLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DownloadLinkTest, Detects)
{
    const LinkCase& c = GetParam();
    QString link = QStringLiteral("unchanged");
    EXPECT_EQ(MatchDownloadType(QString::fromUtf8(c.address), &link), c.download);
    EXPECT_EQ(link, c.download ? QString::fromUtf8(c.link) : QStringLiteral("unchanged"));
}

const LinkCase kLinkCases[] = {
    {"PlainArchive", "http://example.com/files/tool.zip", true, "http://example.com/files/tool.zip"},
    {"QueryCutAfterExtension", "http://example.com/setup.exe?version=2&lang=cn", true, "http://example.com/setup.exe"},
    {"FragmentCut", "http://example.com/a.rar#part", true, "http://example.com/a.rar"},
    {"ListOrderWinsOverPosition", "http://example.com/a.exe/b.zip", true, "http://example.com/a.exe/b.zip"},
    {"RmvbIsNotCutToRm", "http://example.com/film.rmvb", true, "http://example.com/film.rmvb"},
    {"RmStillMatches", "http://example.com/clip.rm?x=1", true, "http://example.com/clip.rm"},
    {"DocxIsNotDoc", "http://example.com/report.docx", false, ""},
    {"DocFollowedByDigitIsNot", "http://example.com/a.doc2", false, ""},
    {"LaterPlainOccurrenceCounts", "http://example.com/a.docx/b.doc", true, "http://example.com/a.docx/b.doc"},
    {"CapitalsAreNotDownloads", "http://example.com/TOOL.ZIP", false, ""},
    {"ExtensionInHostIsNot", "http://www.target.com/index.html", false, ""},
    {"ExtensionAtHostEndIsNot", "http://downloads.rar/", false, ""},
    {"ExtensionInHostWithPortIsNot", "http://www.exeter.ac.uk:8080/", false, ""},
    {"BareHostIsNot", "www.docusign.com", false, ""},
    {"BareHostWithFile", "www.target.com/pkg.tar", true, "www.target.com/pkg.tar"},
    {"ExtensionInQueryValue", "http://example.com/get?file=a.7z", true, "http://example.com/get?file=a.7z"},
    {"TarFollowedByDotGz", "http://example.com/src.tar.gz", true, "http://example.com/src.tar"},
    {"OrdinaryPage", "http://example.com/news/today.html", false, ""},
    {"Empty", "", false, ""},
    {"LastEntryMsu", "file:///home/u/update.msu", true, "file:///home/u/update.msu"},
};

INSTANTIATE_TEST_SUITE_P(Addresses, DownloadLinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadExtensionsTest, NineteenInTheirOrder)
{
    const QStringList& list = pageview::DownloadExtensions();
    ASSERT_EQ(list.size(), 19);
    EXPECT_EQ(list.first(), QStringLiteral(".rar"));
    EXPECT_LT(list.indexOf(QStringLiteral(".rm")), list.indexOf(QStringLiteral(".rmvb")));
    EXPECT_EQ(list.last(), QStringLiteral(".msu"));
}

} // namespace
