/*
 * Checks the decision whether a fetched update may run, made from the configured address and the
 * list of addresses it came from, and the reading of such a list from a text file.
 */
#include "companions/manager/UpdateTrust.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using companions::UpdateMayRun;

TEST(UpdateTrust, RunsOnlyWhatCameOverHttpsFromTheUpdateHost)
{
    const QString home = QStringLiteral("https://update.example/Downloads/update_v4.exe");
    struct Case {
        const char* name;
        QString configured;
        // The addresses in the order they were visited. One bad entry is enough to refuse, even
        // when the last one is good again, as in "redirect away and back".
        QStringList fetchedFrom;
        bool runs;
    };
    // Hosts are compared whole and without regard to letter case, so evilupdate.example does not
    // pass for update.example. Port 443 is the https default and equals no port at all; 8443 does
    // not.
    const Case cases[] = {
        {"https from the update host", home, {home}, true},
        {"host in other letter case, port spelled out", home, {"https://UPDATE.example:443/Downloads/update_v4.exe"}, true},
        {"redirect within the update host", home, {home, "https://update.example/mirror/u.exe"}, true},
        {"http from the update host", home, {"http://update.example/Downloads/update_v4.exe"}, false},
        {"configured address is http", "http://update.example/Downloads/update_v4.exe",
         {"http://update.example/Downloads/update_v4.exe"}, false},
        {"https from another host", home, {"https://mirror.example/Downloads/update_v4.exe"}, false},
        {"https on another port", home, {"https://update.example:8443/Downloads/update_v4.exe"}, false},
        {"redirect to another host", home, {home, "https://elsewhere.example/u.exe"}, false},
        {"redirect away and back", home, {home, "https://elsewhere.example/u.exe", home}, false},
        {"redirect to a relative address", home, {home, "/u.exe"}, false},
        {"no record", home, {}, false},
        {"host that only ends like the update host", home, {"https://evilupdate.example/u.exe"}, false},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(UpdateMayRun(c.configured, c.fetchedFrom, &why), c.runs) << c.name;
        // A reason must be given exactly when the update is refused; `why` is new for each case,
        // so no older text can satisfy this.
        EXPECT_EQ(why.isEmpty(), c.runs) << c.name << ": " << why.toStdString();
    }
}

TEST(UpdateTrust, RecordIsReadLineByLine)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("veltranaupdate.from"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes a CRLF ending, an empty line and an LF ending: the "\r" must go and the empty line
    // must not become an entry.
    file.write("https://a.example/u\r\n\nhttps://a.example/v\n");
    file.close();
    EXPECT_EQ(companions::ReadUpdateSource(file.fileName()),
              (QStringList{"https://a.example/u", "https://a.example/v"}));
    // A missing file gives an empty list, which UpdateMayRun refuses in the "no record" case.
    EXPECT_TRUE(companions::ReadUpdateSource(dir.filePath("missing")).isEmpty());
}

} // namespace
