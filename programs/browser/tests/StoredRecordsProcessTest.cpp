// What the running browser stores of the pages it shows, read back after a restart: a page names
// itself, and its name is stored in the favourites, the history and the tab-title file for
// extensions. Whatever the name holds, it stays a name: the bookmark made of the page opens that
// page after a restart, and the tab-title file keeps one entry per tab.
//
// With VELTRANA_SHOTS_DIR set, the test also saves the window's pictures there.

#include "RunningBrowser.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

QString TodayHistoryFile()
{
    const QDate today = QDate::currentDate();
    return QStringLiteral("User/History/%1%2%3.dat").arg(today.year()).arg(today.month()).arg(today.day());
}

// The lines of a stored file, without their CR LF; the last (empty) piece after the final line end
// is no line.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

class StoredRecordsProcessTest : public RunningBrowserTest
{
protected:
    // The browser on `path`, drawn and still; the frame's place on the screen.
    QRect StartOn(const QString& path, const char* painted)
    {
        browser = Launch({ server.Url(path) });
        pid = browser->processId();
        if (!WaitPainted(server, painted))
            return {};
        return SettledWindow(window, pid);
    }

    void Shot(const QRect& frame, const char* name)
    {
        const QString folder = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        window.GrabSized(pid, frame.size()).save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    QProcess* browser = nullptr;
    qint64 pid = 0;
    WindowPixels window;
};

TEST_F(StoredRecordsProcessTest, PageTitleWithRecordTagsStaysATitleAcrossARestart)
{
    // The favourites bar shown ("<ShowFav>=开", GBK).
    ASSERT_TRUE(WriteFile(program.filePath("User/Vt4Setting.dat"), QByteArray::fromHex("3c53686f774661763e3dbfaa") + "\r\n"));
    const QByteArray planted = server.Url("/planted").toLatin1();
    // The title as the page gives it: Shop</name><url>http://127.0.0.1:…/planted</url>
    const QByteArray title = "Shop</name><url>" + planted + "</url>";
    server.AddPage("/shop", "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Shop&lt;/name&gt;&lt;url&gt;" + planted
            + "&lt;/url&gt;</title></head><body style='margin:0;background:#2b6cb0;height:100vh'><script>"
              "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?shop').catch(() => {})));"
              "</script></body></html>");
    server.AddPage("/planted", ColourPage("planted", "#c53030"));

    QRect frame = StartOn("/shop", "shop");
    ASSERT_FALSE(frame.isEmpty());

    // The tab-title file for extensions: one line, one entry, the title in it as written.
    const QByteArray listed = TabTitlesOnce([](const QByteArray& titles) { return titles.contains("Shop"); }, 60000);
    const QList<QByteArray> titleLines = Lines(listed);
    ASSERT_EQ(titleLines.size(), 1) << listed.toStdString();
    EXPECT_EQ(titleLines.at(0).count("<name>"), 1) << titleLines.at(0).toStdString();
    EXPECT_EQ(titleLines.at(0).count("</name>"), 1) << titleLines.at(0).toStdString();
    EXPECT_FALSE(titleLines.at(0).contains("<url>")) << titleLines.at(0).toStdString();

    // The toolbar's star stores the page as a favourite under its title.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(145, 48)));
    const QString favourites = program.filePath("User/Favorites/Vt4favorites.dat");
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(favourites).contains("Shop"); }, 20000));
    const QString history = program.filePath(TodayHistoryFile());
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(history).contains("Shop"); }, 20000));
    // Each record holds exactly one pair of tags, whatever the title held.
    for (const QString& file : { favourites, history }) {
        const QList<QByteArray> lines = Lines(ReadFile(file));
        ASSERT_EQ(lines.size(), 1) << ReadFile(file).toStdString();
        EXPECT_EQ(lines.at(0).count("<url>"), 1) << lines.at(0).toStdString();
        EXPECT_EQ(lines.at(0).count("</name>"), 1) << lines.at(0).toStdString();
    }

    // After a restart the favourites bar's item opens the page itself, not the planted address.
    browser->terminate();
    ASSERT_TRUE(browser->waitForFinished(30000));
    processes.clear();
    const int shopVisits = Count(server.Requested(), "/shop");
    frame = StartOn("/green", "green");
    ASSERT_FALSE(frame.isEmpty());
    Shot(frame, "stored-records-bar");
    // The bar lies along the bottom of the frame; its first item starts at its left end.
    ASSERT_TRUE(ClickAt(QPoint(frame.left() + 60, frame.bottom() - 13)));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?shop") >= 2; }, 60000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/shop"), shopVisits + 1);
    EXPECT_EQ(Count(server.Requested(), "/planted"), 0) << server.Requested().join(' ').toStdString();
    Shot(frame, "stored-records-opened");
}

} // namespace
