/*
 * Checks how an address is parsed into a store link and how the two request messages are put
 * together. A table row holds one address with the kind, name verdict, name and installer address
 * expected of it, and a single parameterized test runs the rows against the same site. An address
 * that is not under the site comes back as None, while one under the site with an unusable name
 * keeps its kind and its decoded name but gets no installer address. The request messages are
 * compared as whole strings, so a changed field order or separator shows up.
 */
#include "pageview/StoreLinks.h"

#include <gtest/gtest.h>

using pageview::ParseStoreLink;
using pageview::StoreLink;

namespace {

const QString kSite = QStringLiteral("https://maker.test");

struct StoreCase {
    const char* name;
    const char* address;
    StoreLink::Kind kind;
    // False for a None row as well as for a recognised link whose name is refused; the kind tells
    // the two apart.
    bool nameOk;
    // The name after percent-decoding, in UTF-8: My%20Notes in the address gives "My Notes" here.
    const char* storeName;
    // The link's own spelling, escapes and letter case included, with the .html end turned into
    // .exe; empty whenever nameOk is false.
    const char* installer;
};

class StoreLinkTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreLinkTest, Parses)
{
    const StoreCase& c = GetParam();
    const StoreLink link = ParseStoreLink(QString::fromUtf8(c.address), kSite);
    EXPECT_EQ(link.kind, c.kind);
    EXPECT_EQ(link.nameOk, c.nameOk);
    // A refused name is compared too, since the parser still returns it; a None row makes no claim
    // about the name.
    if (c.kind != StoreLink::Kind::None) {
        EXPECT_EQ(link.name, QString::fromUtf8(c.storeName));
    }
    EXPECT_EQ(link.installerUrl, QString::fromUtf8(c.installer));
}

constexpr auto App = StoreLink::Kind::App;
constexpr auto Theme = StoreLink::Kind::Theme;
constexpr auto None = StoreLink::Kind::None;

// The name is what stands between the fixed prefix and the last .html, so "install_...html" yields
// ".." and "a.html?x=.html" yields "a.html?x=". Names are judged after decoding: a%2F..%2Fb
// becomes "a/../b" and is refused just like a plain slash.
const StoreCase kStoreCases[] = {
    {"AppLink", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_notes.html", App, true, "notes",
     "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_notes.exe"},
    {"AppLinkKeepsTheLinksSpelling", "HTTPS://Maker.test/Veltrana4AppStore/downloads/veltrana4appinstall_Notes.HTML", App,
     true, "Notes", "HTTPS://Maker.test/Veltrana4AppStore/downloads/veltrana4appinstall_Notes.exe"},
    {"InnerSpaceArrivesEncoded", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_My%20Notes.html", App,
     true, "My Notes", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_My%20Notes.exe"},
    {"ThemeLink", "https://maker.test/veltrana4theme/downloads/veltrana4theme_ocean.html", Theme, true, "ocean",
     "https://maker.test/veltrana4theme/downloads/veltrana4theme_ocean.exe"},
    {"ThemeNameArrivesEncoded",
     "https://maker.test/veltrana4theme/downloads/veltrana4theme_%E9%BB%98%E8%AE%A4%E8%93%9D%E9%9B%85.html", Theme, true,
     "默认蓝雅", "https://maker.test/veltrana4theme/downloads/veltrana4theme_%E9%BB%98%E8%AE%A4%E8%93%9D%E9%9B%85.exe"},
    {"PrefixInsideAnotherAddressIsNoLink",
     "http://evil.test/?u=https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_x.html", None, false, "",
     ""},
    {"PlainHttpOfTheHttpsSiteIsNoLink", "http://maker.test/veltrana4appstore/downloads/veltrana4appinstall_x.html",
     None, false, "", ""},
    {"OtherPortIsNoLink", "https://maker.test:8443/veltrana4appstore/downloads/veltrana4appinstall_x.html", None, false,
     "", ""},
    {"OtherHostIsNoLink", "https://other.test/veltrana4appstore/downloads/veltrana4appinstall_x.html", None, false, "", ""},
    {"ParentFolderRefused", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_...html", App, false,
     "..", ""},
    {"EncodedSeparatorRefused", "https://maker.test/veltrana4theme/downloads/veltrana4theme_a%2F..%2Fb.html", Theme, false,
     "a/../b", ""},
    {"SlashRefused", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_a/b.html", App, false, "a/b", ""},
    {"QueryRefused", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_a.html?x=.html", App, false,
     "a.html?x=", ""},
    {"EmptyNameRefused", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_.html", App, false, "", ""},
    {"ParentEscapeRefused", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_../../pwn.html", App,
     false, "../../pwn", ""},
    {"EncodedParentEscapeRefused",
     "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_%2E%2E%2F%2E%2E%2Fpwn.html", App, false,
     "../../pwn", ""},
    {"LineSeparatorRefused", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_notes%E2%80%A8.html",
     App, false, "notes\u2028", ""},
    {"RightToLeftOverrideRefused",
     "https://maker.test/veltrana4theme/downloads/veltrana4theme_sea%E2%80%AEexe.html", Theme, false, "sea\u202Eexe", ""},
    {"SixtyFourCharactersRefused",
     "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.html",
     App, false, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""},
    {"NoHtmlEndRefused", "https://maker.test/veltrana4appstore/downloads/veltrana4appinstall_notes", App, false, "notes",
     ""},
};

// The row's name becomes part of the test's name, so it has to be unique and consist of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Addresses, StoreLinkTest, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Three backslashes end each field, the last one included; in the literals they appear as six. The
// caller supplies only URL and PATH, while ID, TYPE and NAME are fixed for each kind of request.
TEST(StoreRequestTest, MessagesCarryTheirFields)
{
    EXPECT_EQ(pageview::AppInstallRequest(QStringLiteral("http://h/a.exe"), QStringLiteral("/p/Apps/a")),
              QStringLiteral("veltranainstallapp://ID=app\\\\\\URL=http://h/a.exe\\\\\\TYPE=start\\\\\\PATH=/p/Apps/a"
                             "\\\\\\NAME=installapp.exe\\\\\\"));
    EXPECT_EQ(pageview::ThemeDownloadRequest(QStringLiteral("http://h/t.exe"), QStringLiteral("/p/Theme/t")),
              QStringLiteral("veltranadownloadtheme://ID=theme\\\\\\URL=http://h/t.exe\\\\\\TYPE=start\\\\\\PATH=/p/"
                             "Theme/t\\\\\\NAME=installtheme.exe\\\\\\"));
}

} // namespace
