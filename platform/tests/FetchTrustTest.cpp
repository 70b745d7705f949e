/*
 * Checks when a fetched program may run: each address it came through must be https on the
 * configured host, and its bytes must match the digest in the record beside it. The tests write a
 * small shell script, let WriteFetchRecord note its origin and digest, then change one thing at a
 * time and expect a refusal. The last test goes through to the start itself, where
 * OpenFetchedFileToRun hands over a descriptor and SpawnOpenProgram runs from it, so the checked
 * file and the started one are the same.
 */
#include "platform/FetchTrust.h"

#include "platform/process/ProcessList.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::FetchedFileMayRun;
using platform::FetchedFromHostOverHttps;

TEST(FetchTrust, TrustsOnlyWhatCameOverHttpsFromTheConfiguredHost)
{
    const QString home = QStringLiteral("https://update.example/Downloads/update_v4.exe");
    struct Case {
        const char* name;
        QString configured;
        // The addresses in the order they were visited, redirects included. Each one counts, not
        // just the last: going away and back ends at the right host and is still refused.
        QStringList fetchedFrom;
        bool trusted;
    };
    // The host is compared whole and without regard to letter case, together with the port: a
    // spelled-out 443 equals the https default, while 8443 does not. The path plays no part, so a
    // site's home page can stand for any file on its host. An empty list proves nothing and is
    // refused.
    const Case cases[] = {
        {"https from the host", home, {home}, true},
        {"host in other letter case, port spelled out", home, {"https://UPDATE.example:443/Downloads/update_v4.exe"}, true},
        {"redirect within the host", home, {home, "https://update.example/mirror/u.exe"}, true},
        {"http from the host", home, {"http://update.example/Downloads/update_v4.exe"}, false},
        {"configured address is http", "http://update.example/Downloads/update_v4.exe",
         {"http://update.example/Downloads/update_v4.exe"}, false},
        {"https from another host", home, {"https://mirror.example/Downloads/update_v4.exe"}, false},
        {"https on another port", home, {"https://update.example:8443/Downloads/update_v4.exe"}, false},
        {"redirect to another host", home, {home, "https://elsewhere.example/u.exe"}, false},
        {"redirect away and back", home, {home, "https://elsewhere.example/u.exe", home}, false},
        {"redirect to a relative address", home, {home, "/u.exe"}, false},
        {"no record", home, {}, false},
        {"host that only ends like the configured host", home, {"https://evilupdate.example/u.exe"}, false},
        {"a site's home page stands for its host", "https://update.example/", {home}, true},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a reason left by an earlier refusal cannot make an accepted
        // case fail the check that it gave none.
        QString why;
        EXPECT_EQ(FetchedFromHostOverHttps(c.configured, c.fetchedFrom, &why), c.trusted) << c.name;
        EXPECT_EQ(why.isEmpty(), c.trusted) << c.name << ": " << why.toStdString();
    }
}

// True only when all the bytes were taken. The file closes on return, so the content is in place
// before the next step reads or runs it.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The record names the bytes: the same name with other bytes in it never runs.
TEST(FetchTrust, FileRunsOnlyWithTheBytesItsRecordNames)
{
    QTemporaryDir dir;
    const QString home = QStringLiteral("https://site.example/");
    const QString file = dir.filePath("installapp.exe");
    ASSERT_TRUE(Write(file, "#!/bin/sh\necho fetched\n"));
    ASSERT_TRUE(platform::WriteFetchRecord(file, {"https://site.example/a/installapp.exe"}));
    EXPECT_EQ(platform::FetchRecordPath(file), dir.filePath("installapp.from"));
    const platform::FetchRecord record = platform::ReadFetchRecord(dir.filePath("installapp.from"));
    EXPECT_EQ(record.fetchedFrom, QStringList{"https://site.example/a/installapp.exe"});
    // A SHA-256 digest is 32 bytes, written as 64 hex digits.
    EXPECT_EQ(record.sha256.size(), 64);

    QString why;
    EXPECT_TRUE(FetchedFileMayRun(home, file, &why)) << why.toStdString();
    // File and record still agree here; the configured host alone causes the refusal.
    EXPECT_FALSE(FetchedFileMayRun(QStringLiteral("https://other.example/"), file, &why));

    // Replaced after the fetch (same length, other bytes).
    ASSERT_TRUE(Write(file, "#!/bin/sh\necho replace\n"));
    EXPECT_FALSE(FetchedFileMayRun(home, file, &why));
    // The earlier refusal may have left its text in why, so the wording is checked and not merely
    // that there is some.
    EXPECT_TRUE(why.contains("not the file that was fetched")) << why.toStdString();

    // A link in the file's place is never followed.
    ASSERT_TRUE(Write(dir.filePath("real.exe"), "#!/bin/sh\necho fetched\n"));
    // The link's target holds exactly the fetched bytes, so the digest would match and only the
    // link itself can be the cause of the refusal.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(dir.filePath("real.exe"), file));
    EXPECT_FALSE(FetchedFileMayRun(home, file));

    // A record without a digest (as older workers wrote it) is no record of these bytes.
    ASSERT_TRUE(QFile::remove(file));
    // The original bytes are put back, which leaves the record as the only thing wrong.
    ASSERT_TRUE(Write(file, "#!/bin/sh\necho fetched\n"));
    ASSERT_TRUE(Write(dir.filePath("installapp.from"), "https://site.example/a/installapp.exe\n"));
    EXPECT_FALSE(FetchedFileMayRun(home, file));
    // Nor is a missing record.
    ASSERT_TRUE(QFile::remove(dir.filePath("installapp.from")));
    EXPECT_FALSE(FetchedFileMayRun(home, file));
}

// A record reached through a link is no record, whatever it says.
TEST(FetchTrust, RecordReachedThroughALinkIsRefused)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString home = QStringLiteral("https://site.example/");
    const QString file = dir.filePath("veltranaupdate.exe");
    ASSERT_TRUE(Write(file, "#!/bin/sh\necho fetched\n"));
    ASSERT_TRUE(platform::WriteFetchRecord(file, {"https://site.example/u.exe"}));
    // The record is moved unchanged and linked back under its old name, so its content would still
    // pass if the link were followed.
    ASSERT_TRUE(QFile::rename(dir.filePath("veltranaupdate.from"), elsewhere.filePath("record")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("record"), dir.filePath("veltranaupdate.from")));
    QString why;
    EXPECT_FALSE(FetchedFileMayRun(home, file, &why));
    EXPECT_TRUE(platform::ReadFetchRecord(dir.filePath("veltranaupdate.from")).fetchedFrom.isEmpty());
    EXPECT_EQ(platform::OpenFetchedFileToRun(home, file, &why), -1);
    EXPECT_FALSE(why.isEmpty());
}

// The bytes checked are the bytes that run: a file that takes the name after the check never runs.
TEST(FetchTrust, TheCheckedOpenFileRunsWhateverTakesItsNameAfterwards)
{
    QTemporaryDir dir;
    const QString home = QStringLiteral("https://site.example/");
    const QString file = dir.filePath("veltranaupdate.exe");
    ASSERT_TRUE(Write(file, "#!/bin/sh\necho fetched > ran.txt\n"));
    // Starts without the execute bit, so the later check shows that OpenFetchedFileToRun sets it.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(platform::WriteFetchRecord(file, {"https://site.example/u.exe"}));
    QString why;
    const int fd = platform::OpenFetchedFileToRun(home, file, &why);
    ASSERT_GE(fd, 0) << why.toStdString();
    EXPECT_TRUE(QFileInfo(file).isExecutable());

    ASSERT_TRUE(Write(dir.filePath("other"), "#!/bin/sh\necho replaced > ran.txt\n"));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("other"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The plain system call replaces an existing name in one step, whereas QFile::rename refuses
    // to overwrite. The descriptor keeps referring to the first file.
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("other")).constData(), QFile::encodeName(file).constData()), 0);
    ASSERT_TRUE(platform::SpawnOpenProgram(fd, file, {}, dir.path()));
    ::close(fd);
    QByteArray ran;
    QDeadlineTimer deadline(10000);
    // The shell creates ran.txt before echo fills it, so the file can be seen empty; the closing
    // newline marks it complete. Had the name been used to start the program, the text would be
    // "replaced".
    while (!ran.endsWith('\n') && !deadline.hasExpired()) {
        QThread::msleep(10);
        QFile f(dir.filePath("ran.txt"));
        if (f.open(QIODevice::ReadOnly))
            ran = f.readAll();
    }
    EXPECT_EQ(ran, QByteArray("fetched\n"));
}

} // namespace
