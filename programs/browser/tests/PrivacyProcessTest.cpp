// Privacy mode in the running browser, as a site would probe it: pages shown while the mask badge
// shows set cookies (by header and by script), local storage, an IndexedDB record and a favicon,
// each holding a marker of the run, and their source is viewed. Whether the browser then leaves
// privacy mode, is ended by SIGTERM or killed and started again, no file of the program folder
// keeps a marker, and the site's next normal page is sent none of the private cookies. Also: view
// source takes only its own fetch, never a download the page starts while it waits.

#include "RunningBrowser.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

using namespace browsertest;

namespace {

// A small picture served as the site's favicon.
QByteArray IconPng()
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(0x6b, 0x46, 0xc1));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return png;
}

class PrivacyProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        marker = QByteArray("vtp") + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // A page of the site from before privacy mode: it keeps a cookie of its own, and whenever
        // it loads it writes what /flag answers (nothing, at first) into its cookies and storage.
        server.AddPage("/pre",
            "<!DOCTYPE html><html><head><meta charset='utf-8'><title>pre</title></head>"
            "<body style='margin:0;background:#2b6cb0;height:100vh'><script>"
            "fetch('/flag').then(r => r.text()).then(flag => {"
            "  if (flag) { document.cookie = 'pre=' + flag + '; max-age=86400; path=/';"
            "              localStorage.setItem('pre', flag); fetch('/painted?prewritten'); }"
            "  fetch('/painted?preran');"
            "  requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?pre')));"
            "});</script></body></html>");
        server.SetHeaders("/pre", "Cache-Control: no-store\r\nSet-Cookie: normal=kept; Max-Age=86400; Path=/\r\n");
        server.AddPage("/flag", "", "text/plain");
        // The private page: a cookie by header and by script, local storage, an IndexedDB record
        // and a favicon, all with the marker; once all are written it asks for /painted?private.
        privateSource = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>private</title>"
                        "<link rel='icon' href='/icon-" + marker + ".png'></head>"
                        "<body style='margin:0;background:#6b46c1;height:100vh'><script>"
                        "document.cookie = 'js=" + marker + "; max-age=86400; path=/';"
                        "localStorage.setItem('ls', '" + marker + "');"
                        "const open = indexedDB.open('db', 1);"
                        "open.onupgradeneeded = () => open.result.createObjectStore('s');"
                        "open.onerror = () => fetch('/painted?noindexeddb');"
                        "open.onsuccess = () => {"
                        "  const tx = open.result.transaction('s', 'readwrite');"
                        "  tx.objectStore('s').put('" + marker + "', 'k');"
                        "  tx.oncomplete = () => requestAnimationFrame(() => requestAnimationFrame(() =>"
                        "    fetch('/painted?private')));"
                        "};</script></body></html>";
        server.AddPage("/private", privateSource);
        server.SetHeaders("/private", "Cache-Control: max-age=600\r\nSet-Cookie: hdr=" + marker
                + "; Max-Age=86400; Path=/\r\n");
        server.AddPage("/icon-" + marker + ".png", IconPng(), "image/png");
        server.AddPage("/after", ColourPage("after", "#3fa34d"));
    }

    // Files of the program folder (below `except` left out) holding the marker, as bytes or as
    // UTF-16 text.
    QStringList Holding(const QString& except = QString()) const
    {
        QStringList files;
        QByteArray wide;
        for (char c : marker)
            wide.append(c).append('\0');
        QDirIterator it(program.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = QDir(program.path()).relativeFilePath(file);
            if (!except.isEmpty() && relative.startsWith(except + QLatin1Char('/')))
                continue;
            const QByteArray bytes = ReadFile(file);
            if (bytes.contains(marker) || bytes.contains(wide))
                files << relative;
        }
        return files;
    }

    // The Cookie headers sent with /after so far.
    QString CookiesOfAfter() const { return server.CookiesSent("/after").join(QLatin1Char('|')); }

    int Painted(const char* title) const { return Count(server.Requested(), QStringLiteral("/painted?") + title); }

    // Privacy mode on over the page of before (the browser was started on /pre), the private page
    // open in a new tab with all it sets, and its source viewed.
    void BrowsePrivately(int preLoads)
    {
        ASSERT_TRUE(WaitPainted(server, "pre", preLoads + 1));
        // The page open when privacy mode begins is shown in private from then on: what it writes
        // now must stay in memory too. Its site sets the stored cookie no more.
        server.SetHeaders("/pre", "Cache-Control: no-store\r\n");
        server.AddPage("/flag", "pre" + marker, "text/plain");
        const int written = Painted("prewritten");
        ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
        ASSERT_TRUE(WaitPainted(server, "prewritten", written + 1)) << server.Requested().join(' ').toStdString();
        server.AddPage("/flag", "", "text/plain");
        const int privateLoads = Painted("private");
        const int icons = Count(server.Requested(), "/icon-" + marker + ".png");
        ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/private?" + marker)), 0);
        ASSERT_TRUE(WaitPainted(server, "private", privateLoads + 1)) << server.Requested().join(' ').toStdString();
        EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/icon-" + marker + ".png") > icons; }, 30000));
        // The private page sees nothing of the stored profile either.
        EXPECT_FALSE(server.CookiesSent("/private").join(' ').contains("normal=kept"))
            << server.CookiesSent("/private").join('|').toStdString();

        // Its source, in the private folder alone, and shown in a new tab.
        ASSERT_EQ(SendAppCommand("veltrana.do.viewcode"), 0);
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(program.filePath(privateCode)) == privateSource; }, 30000))
            << ReadFile(program.filePath(privateCode)).toStdString();
        EXPECT_FALSE(QFileInfo::exists(program.filePath("ViewCode.txt")));
        const QByteArray listed = TabTitlesOnce([](const QByteArray& titles) { return titles.count("<name>") == 3; });
        EXPECT_EQ(listed.count("<name>"), 3) << listed.toStdString();
        QFile::remove(program.filePath("Temp/pagetitle.tmp"));
        EXPECT_EQ(Holding("Temp/Private").join(' ').toStdString(), "");
    }

    QByteArray marker;
    QByteArray privateSource;
    const QString privateCode = QStringLiteral("Temp/Private/ViewCode.txt");
};

// Leaving privacy mode ends its pages and its files; the session then ends by SIGTERM.
TEST_F(PrivacyProcessTest, LeavingPrivacyModeAndSigtermKeepNothingOfItsPages)
{
    QProcess* browser = Launch({ server.Url("/pre") });
    BrowsePrivately(0);
    if (HasFatalFailure())
        return;

    const int preLoads = Painted("preran");
    ASSERT_EQ(SendAppCommand("veltrana.do.closeprivacymode"), 0);
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(program.filePath("Temp/Private")); }, 20000));
    // The tab of before shows its page again, as a normal page with its own cookie.
    EXPECT_TRUE(WaitPainted(server, "preran", preLoads + 1)) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(server.CookiesSent("/pre").last(), QStringLiteral("normal=kept"));

    // The site's next normal page: its own cookie, none of privacy mode's.
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/after")), 0);
    ASSERT_TRUE(WaitPainted(server, "after"));
    EXPECT_EQ(CookiesOfAfter(), QStringLiteral("normal=kept"));

    ::kill(pid_t(browser->processId()), SIGTERM);
    ASSERT_TRUE(browser->waitForFinished(30000));
    EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Holding().join(' ').toStdString(), "");
}

// SIGTERM in privacy mode, and SIGKILL in privacy mode with a start after it: nothing of the
// private pages is left, and the next start's page of the site gets no private cookie.
TEST_F(PrivacyProcessTest, EndedOrKilledInPrivacyModeKeepsNothingOfItsPages)
{
    for (const int signalNumber : { SIGTERM, SIGKILL }) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGKILL");
        server.SetHeaders("/pre", "Cache-Control: no-store\r\nSet-Cookie: normal=kept; Max-Age=86400; Path=/\r\n");
        const int preLoads = Painted("pre");
        QProcess* browser = Launch({ server.Url("/pre") });
        BrowsePrivately(preLoads);
        if (HasFatalFailure())
            return;
        ::kill(pid_t(browser->processId()), signalNumber);
        ASSERT_TRUE(browser->waitForFinished(30000));
        if (signalNumber == SIGTERM) {
            EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(Holding().join(' ').toStdString(), "");
        }

        // The next start: the site's page gets no private cookie, and the private folder a
        // killed run left is gone.
        const int afterLoads = Painted("after");
        browser = Launch({ server.Url("/after") });
        ASSERT_TRUE(WaitPainted(server, "after", afterLoads + 1));
        const QString sent = server.CookiesSent("/after").last();
        EXPECT_FALSE(sent.contains(QString::fromLatin1(marker))) << sent.toStdString();
        // A killed engine may not have written the stored cookie out yet; an ended one has.
        if (signalNumber == SIGTERM) {
            EXPECT_EQ(sent, QStringLiteral("normal=kept"));
        }
        EXPECT_FALSE(QFileInfo::exists(program.filePath("Temp/Private")));
        EXPECT_EQ(Holding().join(' ').toStdString(), "");
        ::kill(pid_t(browser->processId()), SIGTERM);
        ASSERT_TRUE(browser->waitForFinished(30000));
        EXPECT_EQ(Holding().join(' ').toStdString(), "");
        processes.clear();
    }
}

// A page that starts a download while its source is being fetched: the download goes its own way
// and the source viewed is the page's.
TEST_F(PrivacyProcessTest, ViewSourceTakesOnlyItsOwnFetch)
{
    const QByteArray source = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>poller</title></head>"
                              "<body style='margin:0;background:#c53030;height:100vh'><script>"
                              "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?poller')));"
                              "setInterval(() => fetch('/go').then(r => r.text()).then(go => {"
                              "  if (go === 'now') location.href = '/report.bin'; }), 200);"
                              "</script></body></html>";
    server.AddPage("/poller", source);
    server.AddPage("/go", "", "text/plain");
    server.AddPage("/report.bin", "REPORT-BYTES-NOT-THE-SOURCE", "application/octet-stream");
    server.SetHeaders("/report.bin", "Cache-Control: no-store\r\nContent-Disposition: attachment; filename=\"report.bin\"\r\n");
    QProcess* browser = Launch({ server.Url("/poller") });
    ASSERT_TRUE(WaitPainted(server, "poller"));

    // The source comes slowly; while it is on its way the page starts its download.
    server.AddPage("/poller", source, "text/html; charset=utf-8", 4000);
    const QString code = program.filePath("ViewCode.txt");
    ASSERT_EQ(SendAppCommand("veltrana.do.viewcode"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/poller") >= 2; }, 30000));
    server.AddPage("/go", "now", "text/plain");
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/report.bin") >= 1; }, 30000));
    server.AddPage("/go", "", "text/plain");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(code) == source; }, 30000)) << ReadFile(code).toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// The tab titles an extension asks for in privacy mode list the private pages' titles, one line
// per tab; once privacy mode is left, the browser has ended in it, or a start follows a run killed
// in it, the file keeps its lines but no private title.
TEST_F(PrivacyProcessTest, PrivateTabTitlesDoNotOutlivePrivacyMode)
{
    const QString titles = program.filePath("Temp/pagetitle.tmp");
    enum class End { Leave, Sigterm, Sigkill };
    for (const End end : { End::Leave, End::Sigterm, End::Sigkill }) {
        SCOPED_TRACE(int(end));
        const int afterLoads = Painted("after");
        QProcess* browser = Launch({ server.Url("/after") });
        ASSERT_TRUE(WaitPainted(server, "after", afterLoads + 1));
        ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
        const int privateLoads = Painted("private");
        ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/private?" + marker)), 0);
        ASSERT_TRUE(WaitPainted(server, "private", privateLoads + 1));
        const auto listsThePrivatePage = [](const QByteArray& listed) {
            return listed.endsWith("<name>private</name>\r\n") && listed.count("<name>") == 2;
        };
        const QByteArray listed = TabTitlesOnce(listsThePrivatePage);
        ASSERT_TRUE(listsThePrivatePage(listed)) << listed.toStdString();

        const QByteArray emptied = "<name></name>\r\n<name></name>\r\n";
        if (end == End::Leave) {
            ASSERT_EQ(SendAppCommand("veltrana.do.closeprivacymode"), 0);
            EXPECT_TRUE(WaitUntil([&] { return ReadFile(titles) == emptied; }, 20000)) << ReadFile(titles).toStdString();
            ::kill(pid_t(browser->processId()), SIGTERM);
            ASSERT_TRUE(browser->waitForFinished(30000));
        } else {
            ::kill(pid_t(browser->processId()), end == End::Sigterm ? SIGTERM : SIGKILL);
            ASSERT_TRUE(browser->waitForFinished(30000));
            if (end == End::Sigterm) {
                EXPECT_EQ(ReadFile(titles), emptied);
            } else {
                // The next start empties what the killed run left.
                browser = Launch({ server.Url("/after") });
                EXPECT_TRUE(WaitUntil([&] { return ReadFile(titles) == emptied; }, 30000)) << ReadFile(titles).toStdString();
                ::kill(pid_t(browser->processId()), SIGTERM);
                ASSERT_TRUE(browser->waitForFinished(30000));
            }
        }
        EXPECT_FALSE(ReadFile(titles).contains("private"));
        processes.clear();
        QFile::remove(titles);
    }
}

} // namespace
