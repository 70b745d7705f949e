// A start made while the running browser ends: after a termination signal, and after the person's
// ✕ and 确认 in the exit question. The ending browser takes no address any more; the new start
// waits for it to be gone and is then the browser, its address in its one tab, and exactly one
// Veltrana4 runs afterwards. A real Veltrana4 in a temporary program folder, the pages served here
// on 127.0.0.1.
//
// With VELTRANA_SHOT_DIR set, the exit question and the new browser's window are saved there.

#include "RunningBrowser.h"

#include "platform/process/ProcessList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace browsertest;

namespace {

class EndingHandOverProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        traced = true;
    }

    // Starts Veltrana4 on a page of its own, titled `title` (its debug trace on).
    QProcess* StartOn(const QByteArray& title)
    {
        const QString path = "/" + QString::fromLatin1(title);
        server.AddPage(path, ColourPage(title.constData(), "#3182ce"));
        return Launch({ server.Url(path) });
    }

    static QByteArray Caption(const QByteArray& title) { return "<name>" + title + "</name>\r\n"; }

    // The lock the running browser holds beside its data.
    QString DataLock() const { return program.filePath(QStringLiteral("User/Veltrana4.lock")); }

    // A start, made while the running browser is held up in its end, has come to its decision:
    // it waits on the lock beside the data, or has connected to the browser's endpoint to hand
    // its address over (or has ended).
    bool WaitDecided(QProcess* start)
    {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(start->processId());
        const QByteArray lock = QFile::encodeName(DataLock());
        return WaitUntil([&] {
            for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
                char target[4096];
                const ssize_t n = ::readlink(QFile::encodeName(fds + '/' + fd).constData(), target, sizeof target);
                const QByteArray link(target, n > 0 ? n : 0);
                if (link == lock || link.startsWith("socket:"))
                    return true;
            }
            return start->state() == QProcess::NotRunning;
        }, 60000);
    }

    // The Veltrana4 processes of the program folder now.
    QList<qint64> Browsers() const { return platform::ProcessIdsOfProgramAt(program.filePath("Veltrana4")); }

    // `next`, started while `ending` ends, is the browser afterwards: `ending` is gone, `next` still
    // runs, alone, and shows its page `title` in its only tab.
    void ExpectOneBrowserWithItsPage(QProcess* ending, QProcess* next, const QByteArray& title)
    {
        EXPECT_TRUE(ending->state() == QProcess::NotRunning || ending->waitForFinished(60000))
            << "the ending browser did not end";
        // A start that could not hand over says so on its error output (the trace's file) and in a box.
        const auto saidLost = [&] {
            return DebugTraceLines(next).join('\n').contains(QStringLiteral("星澜浏览器已经在运行"));
        };
        EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/painted?" + QString::fromLatin1(title)) >= 1
                                           || next->state() == QProcess::NotRunning || saidLost(); }, 60000));
        ASSERT_EQ(next->state(), QProcess::Running)
            << "the new start ended (" << next->exitCode() << ") and its address opened nowhere";
        ASSERT_FALSE(saidLost()) << DebugTraceLines(next).join('\n').toStdString();
        ASSERT_TRUE(WaitPainted(server, QString::fromLatin1(title)))
            << "the address did not open: " << server.Requested().join(' ').toStdString();
        const QByteArray titles = TabTitlesOnce([&](const QByteArray& t) { return t == Caption(title); });
        EXPECT_EQ(titles, Caption(title));
        EXPECT_EQ(Browsers(), QList<qint64> { next->processId() });
    }
};

// Browser A gets SIGTERM; browser B starts with an address 0, 50, 100 and 300 ms later. Each
// round's B is the next round's A. How far A has got by then depends on the machine (a loaded one
// starts B late); the first round makes the moment sure: A is held in its end, its window gone,
// until B has come to its decision, as on a machine where the end takes long.
TEST_F(EndingHandOverProcessTest, AStartAfterSigtermOpensItsAddressInTheOneBrowserLeft)
{
    WindowPixels pixels;
    QProcess* browser = StartOn("first");
    ASSERT_TRUE(WaitPainted(server, "first"));
    ASSERT_EQ(TabTitlesOnce([&](const QByteArray& t) { return t == Caption("first"); }), Caption("first"));
    const struct
    {
        const char* name;
        int afterMs;
        bool held;
    } rounds[] = { { "while the end is held up", 0, true }, { "at once", 0, false }, { "50 ms later", 50, false },
        { "100 ms later", 100, false }, { "300 ms later", 300, false } };
    int round = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(std::string("started ") + r.name + " after SIGTERM");
        const QByteArray title = "round-" + QByteArray::number(++round);
        server.AddPage("/" + QString::fromLatin1(title), ColourPage(title.constData(), "#3182ce"));
        const pid_t ending = pid_t(browser->processId());
        if (r.held) {
            ASSERT_FALSE(SettledWindow(pixels, ending).isEmpty());
        }
        QElapsedTimer since;
        since.start();
        ASSERT_EQ(::kill(ending, SIGTERM), 0);
        if (r.held) {
            // Its window gone, the browser is past the start of its end: it is stopped there.
            ASSERT_TRUE(WaitUntil([&] { return pixels.Places(ending).isEmpty(); }, 30000));
            ASSERT_EQ(::kill(ending, SIGSTOP), 0);
            ASSERT_EQ(browser->state(), QProcess::Running) << "it ended before it could be held";
        } else {
            // The start's moment is this round's subject, not a wait for something.
            QThread::msleep(r.afterMs);
        }
        QProcess* next = Launch({ server.Url("/" + QString::fromLatin1(title)) });
        if (r.held) {
            const bool decided = WaitDecided(next);
            ::kill(ending, SIGCONT);
            ASSERT_TRUE(decided);
        }
        const bool ended = browser->waitForFinished(60000);
        std::printf("[ info ] %s: the ending browser ended after %lld ms, the new start %s\n", r.name,
            since.elapsed(), next->state() == QProcess::Running ? "runs" : "has ended");
        ASSERT_TRUE(ended) << "the ending browser did not end";
        ExpectOneBrowserWithItsPage(browser, next, title);
        if (HasFatalFailure() || next->state() != QProcess::Running)
            return;
        EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
        browser = next;
    }
}

// With two tabs, ✕ asks whether to end; a start made right after the person's 确认 (as a desktop
// entry started at once, or a moment later) opens its address in a browser of its own once the
// first has gone. The first round holds the first browser up as its question fades after 确认,
// until the start has come to its decision.
TEST_F(EndingHandOverProcessTest, AStartRightAfterConfirmingTheExitOpensItsAddress)
{
    WindowPixels pixels;
    QProcess* browser = StartOn("first");
    ASSERT_TRUE(WaitPainted(server, "first"));
    const struct
    {
        const char* name;
        int afterMs;
        bool held;
    } rounds[] = { { "while the end is held up", 0, true }, { "at once", 0, false }, { "100 ms later", 100, false } };
    int round = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(std::string("started ") + r.name + " after 确认");
        const QByteArray second = "second-" + QByteArray::number(++round);
        const QByteArray title = "confirmed-" + QByteArray::number(round);
        server.AddPage("/" + QString::fromLatin1(title), ColourPage(title.constData(), "#c53030"));
        // A second tab, handed over by a second start.
        QProcess* handing = StartOn(second);
        ASSERT_TRUE(handing->waitForFinished(60000));
        ASSERT_EQ(handing->exitCode(), 0);
        ASSERT_TRUE(WaitPainted(server, QString::fromLatin1(second)));
        const QByteArray tabs = TabTitlesOnce([&](const QByteArray& t) { return t.count("<name>") == 2; });
        ASSERT_EQ(tabs.count("<name>"), 2) << tabs.toStdString();
        const pid_t ending = pid_t(browser->processId());
        const QRect frame = SettledWindow(pixels, ending);
        ASSERT_FALSE(frame.isEmpty());
        const auto picture = [&] { return pixels.GrabSized(ending, frame.size()); };

        // ✕ in the title row; the exit question's card stands in the middle, its face white.
        const QImage before = picture();
        ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() - 15, 17)));
        const QRect card(qRound(frame.width() / 2.0 - 206), qRound(frame.height() / 2.0 - 115.5), 412, 231);
        const QRect face(card.topLeft() + QPoint(29 + 10, 20 + 50), QSize(179, 77));
        const QImage asked = WaitChangedPicture(picture, before, 0.05, card);
        ASSERT_FALSE(asked.isNull()) << "✕ asked nothing";
        ASSERT_GT(WindowPixels::Share(asked.copy(face), Qt::white), 0.8) << "no question card";
        Keep(asked, qPrintable("exit-question-" + QString::number(round)));

        ASSERT_TRUE(ClickAt(frame.topLeft() + card.topLeft() + QPoint(29 + 179 + 84, 20 + 131 + 18))); // 确认
        if (r.held) {
            // The question on its way out (more of the card changed than the button's own hover):
            // the browser has taken the 确认. It is stopped there.
            ASSERT_TRUE(WaitUntil([&] { return Changed(asked, picture(), card) > 0.3; }, 30000)) << "确认 was not taken";
            ASSERT_EQ(::kill(ending, SIGSTOP), 0);
        } else {
            QThread::msleep(r.afterMs); // the start's moment is this round's subject
        }
        QProcess* next = Launch({ server.Url("/" + QString::fromLatin1(title)) });
        if (r.held) {
            const bool decided = WaitDecided(next);
            ::kill(ending, SIGCONT);
            ASSERT_TRUE(decided);
        }
        ExpectOneBrowserWithItsPage(browser, next, title);
        if (HasFatalFailure() || next->state() != QProcess::Running)
            return;
        const QRect shown = SettledWindow(pixels, next->processId());
        EXPECT_FALSE(shown.isEmpty());
        Keep(pixels.GrabSized(next->processId(), shown.size()), qPrintable("after-confirm-" + QString::number(round)));
        browser = next;
    }
}

} // namespace
