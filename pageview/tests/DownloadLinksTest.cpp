/*
 * Checks which addresses MatchDownloadType takes for downloads and what link it hands back, and
 * pins down the extension list behind it. Each row of the table runs as a test of its own through
 * the one parameterized body, so a new case needs only a new row.
 */
#include "pageview/DownloadLinks.h"

#include <gtest/gtest.h>

using pageview::MatchDownloadType;

namespace {

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct LinkCase {
    const char* name;
    const char* address;
    bool download;
    const char* link; // the download's address when it is one
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LinkCase. Without it a failure would print the struct as raw bytes instead of the address.
void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.address;
}

// The fixture has no set-up; it only gives the tests their parameter type.
class DownloadLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DownloadLinkTest, Detects)
{
    const LinkCase& c = GetParam();
    // A marker that no row expects as a link: when it is still there after a refusal, the function
    // has left the output alone.
    QString link = QStringLiteral("unchanged");
    EXPECT_EQ(MatchDownloadType(QString::fromUtf8(c.address), &link), c.download);
    // The row's link is read only for downloads, so the empty links in the other rows are never
    // compared.
    EXPECT_EQ(link, c.download ? QString::fromUtf8(c.link) : QStringLiteral("unchanged"));
}

// A link is a download when its path ends with a listed extension; the address is taken whole,
// its query included, without the fragment (which never goes to a server).
const LinkCase kLinkCases[] = {
    {"PlainArchive", "http://example.com/files/tool.zip", true, "http://example.com/files/tool.zip"},
    {"QueryKept", "http://example.com/setup.exe?version=2&lang=cn", true,
     "http://example.com/setup.exe?version=2&lang=cn"},
    {"TokenQueryKept", "http://example.com/files/medium.zip?token=abc123", true,
     "http://example.com/files/medium.zip?token=abc123"},
    {"FragmentLeftOut", "http://example.com/a.rar#part", true, "http://example.com/a.rar"},
    {"QueryKeptFragmentLeftOut", "http://example.com/a.iso?m=1#x?y=.zip", true, "http://example.com/a.iso?m=1"},
    {"ExtensionInsideThePathIsNot", "http://example.com/wiki/file.doc/history", false, ""},
    {"ExtensionBeforeASlashIsNot", "http://example.com/files/tool.zip/", false, ""},
    {"EarlierExtensionInThePath", "http://example.com/a.exe/b.zip", true, "http://example.com/a.exe/b.zip"},
    {"RmvbIsWhole", "http://example.com/film.rmvb", true, "http://example.com/film.rmvb"},
    {"RmWithQuery", "http://example.com/clip.rm?x=1", true, "http://example.com/clip.rm?x=1"},
    {"DocxIsNotDoc", "http://example.com/report.docx", false, ""},
    {"DocFollowedByDigitIsNot", "http://example.com/a.doc2", false, ""},
    {"LaterPlainOccurrenceCounts", "http://example.com/a.docx/b.doc", true, "http://example.com/a.docx/b.doc"},
    {"CapitalsAreNotDownloads", "http://example.com/TOOL.ZIP", false, ""},
    {"CompressedTar", "http://example.com/files/fast.tar.gz", true, "http://example.com/files/fast.tar.gz"},
    {"CompressedTarWithQuery", "http://example.com/src.tar.xz?mirror=2", true,
     "http://example.com/src.tar.xz?mirror=2"},
    {"OtherCompressedTar", "http://example.com/src.tar.bz2", true, "http://example.com/src.tar.bz2"},
    {"CompressedFileAloneIsNot", "http://example.com/log.gz", false, ""},
    {"PageAboutATarIsNot", "http://example.com/docs/pkg.tar.html", false, ""},
    {"ExtensionInHostIsNot", "http://www.target.com/index.html", false, ""},
    {"ExtensionAtHostEndIsNot", "http://downloads.rar/", false, ""},
    {"HostAloneIsNot", "http://downloads.rar", false, ""},
    {"ExtensionInHostWithPortIsNot", "http://www.exeter.ac.uk:8080/", false, ""},
    {"BareHostIsNot", "www.docusign.com", false, ""},
    {"BareHostWithFile", "www.target.com/pkg.tar", true, "www.target.com/pkg.tar"},
    {"ExtensionInQueryIsNot", "http://example.com/get?file=a.7z", false, ""},
    {"ExtensionInFragmentIsNot", "http://example.com/page#a.zip", false, ""},
    {"OrdinaryPage", "http://example.com/news/today.html", false, ""},
    {"Empty", "", false, ""},
    {"LastEntryMsu", "file:///home/u/update.msu", true, "file:///home/u/update.msu"},
};

// The generator makes names such as Addresses/DownloadLinkTest.Detects/PlainArchive; without it
// the rows would be numbered, and a failure would be harder to trace to its row.
INSTANTIATE_TEST_SUITE_P(Addresses, DownloadLinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadExtensionsTest, NineteenInTheirOrder)
{
    const QStringList& list = pageview::DownloadExtensions();
    // An assertion that ends the test, because first() and last() below must not be called on an
    // empty list.
    ASSERT_EQ(list.size(), 19);
    EXPECT_EQ(list.first(), QStringLiteral(".rar"));
    // A missing .rmvb fails here as well, since indexOf then gives -1 and no index is below that.
    EXPECT_LT(list.indexOf(QStringLiteral(".rm")), list.indexOf(QStringLiteral(".rmvb")));
    EXPECT_EQ(list.last(), QStringLiteral(".msu"));
}

} // namespace
