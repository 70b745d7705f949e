// A site behind a login (HTTP Basic) in the running browser, served on 127.0.0.1: the browser's
// login box asks for the name and password, typed as a person types them; no answer (Esc, three
// refusals) shows the site's own page for it; a password written into a typed address shows
// nowhere and is kept in no file; in privacy mode nothing of a login reaches the disk. What the
// box does is read in the browser's debug trace.

#include "PagePictures.h"
#include "RunningBrowser.h"

#include "platform/dde/DdeEndpoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <X11/keysym.h>

using namespace browsertest;

namespace {

const QByteArray kUser = "anna";
// Looked for byte by byte in every file of the program folder: a word nothing else holds.
const QByteArray kPassword = "Qv7pw3Zx";
const QByteArray kRealm = "Staff only";

class LoginProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        traced = true;
        server.AddPage("/start", ColourPage("start", "#2b6cb0"));
        server.AddPage("/inside", ColourPage("inside", "#3fa34d"));
        server.GuardPage("/inside", kRealm, kUser + ':' + kPassword, ColourPage("refused", "#c53030"));
        // The extension "test": the answers to its questions come here through the manager.
        app = std::make_unique<platform::dde::DdeServer>("test", "veltranaapp");
        ASSERT_TRUE(app->Listen());
        QObject::connect(app.get(), &platform::dde::DdeServer::Execute, app.get(),
            [this](const QString& text) { answers << text; });
    }

    // The browser on the start page, drawn and still.
    void Start()
    {
        frame = StartSettled("/start", "start", pixels, &browser);
        ASSERT_FALSE(frame.isEmpty());
        pid = browser->processId();
    }

    // Types `address` into the address bar and enters it: the click on the bar opens the address
    // box over it, which takes the keys once it stands.
    bool EnterAddress(const QString& address)
    {
        const QPoint bar = frame.topLeft() + QPoint(420, 49);
        const QImage before = FramePicture(pixels, pid);
        if (!ClickAt(bar)
            || !WaitUntil([&] { return Changed(before, FramePicture(pixels, pid), QRect(130, 30, 600, 40)) > 0.05; }, 10000))
            return false;
        WaitStill(pixels, pid, frame.size());
        return Key(XK_a, { XK_Control_L }) && TypeAt(bar, address.toLatin1());
    }

    int TraceCount(const QString& line) { return DebugTraceLines(browser).filter(line).size(); }
    QString Trace() { return DebugTraceLines(browser).join('\n'); }
    int BoxesStood() { return TraceCount(QStringLiteral("login box stands for 127.0.0.1:")); }

    // Waits until the login box has stood `count` times in all and the window holds still with
    // it: it takes the keys. When it did not come, what the browser showed in its place is kept
    // as "login-no-box" and the requests the site saw are told.
    ::testing::AssertionResult BoxStands(int count)
    {
        if (!WaitUntil([&] { return BoxesStood() >= count; }, 60000)) {
            KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "login-no-box");
            return ::testing::AssertionFailure() << "the box stood " << BoxesStood() << " times; the site saw "
                                                 << server.Requested().join(' ').toStdString() << "; the trace: "
                                                 << Trace().toStdString();
        }
        WaitStill(pixels, pid, frame.size());
        if (BoxesStood() != count)
            return ::testing::AssertionFailure() << "the box stood " << BoxesStood() << " times";
        return ::testing::AssertionSuccess();
    }

    int Painted(const char* title) const { return Count(server.Requested(), QStringLiteral("/painted?") + title); }

    // What `veltrana.re.url` (the address bar's text) answers once it answers `expected`, or the
    // last answer seen.
    QString AddressUntil(const QString& expected)
    {
        QString last;
        WaitUntil([&] {
            answers.clear();
            SendAppCommand("veltrana.re.url");
            WaitUntil([&] { return !answers.isEmpty(); }, 10000);
            if (!answers.isEmpty())
                last = answers.last();
            return last == "url=" + expected;
        }, 60000);
        return last;
    }

    // Files of the program folder holding `word`, as bytes or as UTF-16 text.
    QStringList Holding(const QByteArray& word) const
    {
        QByteArray wide;
        for (char c : word)
            wide.append(c).append('\0');
        QStringList files;
        QDirIterator it(program.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QByteArray bytes = ReadFile(file);
            if (bytes.contains(word) || bytes.contains(wide))
                files << QDir(program.path()).relativeFilePath(file);
        }
        return files;
    }

    // Ends the browser as the desktop does at log-out: all it keeps is written by then.
    void End()
    {
        ::kill(pid_t(browser->processId()), SIGTERM);
        ASSERT_TRUE(browser->waitForFinished(30000));
        EXPECT_EQ(browser->exitStatus(), QProcess::NormalExit);
    }

    QString Authorization() const
    {
        const QStringList sent = server.HeaderSent("/inside", "Authorization");
        return sent.isEmpty() ? QString() : sent.last();
    }
    static QString Basic(const QByteArray& password)
    {
        return QStringLiteral("Basic ") + QString::fromLatin1((kUser + ':' + password).toBase64());
    }

    WindowPixels pixels;
    QProcess* browser = nullptr;
    qint64 pid = 0;
    QRect frame;
    std::unique_ptr<platform::dde::DdeServer> app;
    QStringList answers;
};

// The box asks for the site by its host and realm; a wrong password brings it again, and the
// right one opens the page.
TEST_F(LoginProcessTest, APageBehindALoginOpensThroughTheLoginBox)
{
    Start();
    ASSERT_TRUE(EnterAddress(server.Url("/inside")));
    ASSERT_TRUE(BoxStands(1));
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "login-box");
    EXPECT_EQ(Painted("refused"), 0) << "the site's refusal showed under the box";

    ASSERT_TRUE(TypePaced(kUser + "\twrong\n", 40));
    ASSERT_TRUE(BoxStands(2));
    EXPECT_EQ(Authorization(), Basic("wrong"));
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "login-box-again");

    ASSERT_TRUE(TypePaced(kUser + '\t' + kPassword + '\n', 40));
    ASSERT_TRUE(WaitPainted(server, "inside")) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Authorization(), Basic(kPassword));
    EXPECT_EQ(BoxesStood(), 2);
    EXPECT_EQ(Painted("refused"), 0);
    EXPECT_EQ(TraceCount("login box answered 登录"), 2);
}

// No answer lets the site speak for itself: its own page for a refused login shows, never the
// browser's page for a network failure. Esc and 取消 answer no; so do three refused answers in a
// row.
TEST_F(LoginProcessTest, NoLoginShowsTheSitesOwnPage)
{
    Start();
    enum class Answer { Esc, CancelButton, Refused };
    struct Row {
        const char* name;
        Answer answer;
        int boxes;
    } rows[] = {
        { "Esc", Answer::Esc, 1 },
        { "取消", Answer::CancelButton, 1 },
        { "refused three times", Answer::Refused, 3 },
    };
    int stood = 0;
    int refused = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(EnterAddress(server.Url(QStringLiteral("/inside?") + QString::number(stood))));
        for (int box = 1; box <= row.boxes; ++box) {
            ASSERT_TRUE(BoxStands(stood + box));
            if (row.answer == Answer::Esc) {
                ASSERT_TRUE(Key(XK_Escape));
            } else if (row.answer == Answer::CancelButton) {
                // The card's white face, the only white over the veiled page; 取消 is its left button.
                const QRect face = AreaOf(FramePicture(pixels, pid), Qt::white, 4,
                    QRect(0, 100, frame.width(), frame.height() - 100));
                ASSERT_GT(face.width(), 300) << face.width() << "x" << face.height();
                const int answered = TraceCount("login box answered 取消");
                ASSERT_TRUE(ClickAt(frame.topLeft() + face.topLeft() + QPoint(105, 217)));
                if (!WaitUntil([&] { return TraceCount("login box answered 取消") > answered; }, 20000)) {
                    FramePicture(pixels, pid).save(qEnvironmentVariable("VELTRANA_SHOT_DIR") + "/login-cancel-missed.png");
                    FAIL() << "取消 clicked at " << face.x() + 105 << "," << face.y() + 217 << " of a face "
                           << face.width() << "x" << face.height() << "; the trace: " << Trace().toStdString();
                }
            } else {
                ASSERT_TRUE(TypePaced(kUser + "\tnope\n", 40));
            }
        }
        stood += row.boxes;
        ASSERT_TRUE(WaitPainted(server, "refused", ++refused)) << Trace().toStdString();
        EXPECT_EQ(BoxesStood(), stood) << "the box came once more";
        EXPECT_EQ(Painted("inside"), 0);
    }
    EXPECT_EQ(TraceCount("login box answered 取消"), 2);
    EXPECT_EQ(browser->state(), QProcess::Running);
}

// "name:password@" typed in the address opens the page without a box, and the password shows
// nowhere: not in the address bar, the tab's title, the history (and so the quick-link editor's
// list), nor any file the browser writes.
TEST_F(LoginProcessTest, APasswordTypedIntoTheAddressShowsNowhere)
{
    Start();
    const QString typed = server.Url("/inside").replace(QStringLiteral("://"),
        QStringLiteral("://") + QString::fromLatin1(kUser + ':' + kPassword) + QLatin1Char('@'));
    ASSERT_TRUE(EnterAddress(typed));
    // The page's own requests may not carry the password (the engine refuses them), so its
    // title tells that it came.
    ASSERT_TRUE(WaitUntil([&] { return Authorization() == Basic(kPassword); }, 60000))
        << server.Requested().join(' ').toStdString();
    const QByteArray titles = TabTitlesOnce([](const QByteArray& t) { return t.contains("<name>inside</name>"); });
    ASSERT_TRUE(titles.contains("<name>inside</name>")) << titles.toStdString();
    EXPECT_FALSE(titles.contains(kPassword)) << titles.toStdString();
    EXPECT_EQ(BoxesStood(), 0);
    WaitStill(pixels, pid, frame.size());
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "login-typed-address");

    const QString shown = server.Url("/inside").replace(QStringLiteral("://"), QStringLiteral("://anna@"));
    EXPECT_EQ(AddressUntil(shown), "url=" + shown);

    // The quick-link editor over a new tab's start panel lists today's history.
    const QImage page = FramePicture(pixels, pid);
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(352, 18)));
    const QImage panel = WaitChangedPicture([&] { return FramePicture(pixels, pid); }, page, 0.5,
        QRect(0, 70, frame.width(), frame.height() - 70));
    ASSERT_FALSE(panel.isNull()) << "no start panel";
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(239, 242)));
    ASSERT_FALSE(WaitChangedPicture([&] { return FramePicture(pixels, pid); }, panel, 0.05).isNull())
        << "no quick-link editor";
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "login-quick-link-editor");

    End();
    const QString site = server.Url("/inside").mid(QStringLiteral("http://").size());
    EXPECT_FALSE(Holding(site.toLatin1()).filter(QStringLiteral("User/History/")).isEmpty()) << "no history kept";
    EXPECT_EQ(Holding(kPassword).join(' ').toStdString(), "");
}

// A login in privacy mode: the box asks as ever, and no file keeps the password, also after the
// browser has ended.
TEST_F(LoginProcessTest, InPrivacyModeNothingOfALoginIsWritten)
{
    Start();
    const int starts = Painted("start");
    ASSERT_EQ(SendAppCommand("veltrana.do.privacymode"), 0);
    // The page on view is shown again in the private profile.
    ASSERT_TRUE(WaitPainted(server, "start", starts + 1));
    // The privacy banner stands over the page until a click beside it.
    WaitStill(pixels, pid, frame.size());
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 40)));
    WaitStill(pixels, pid, frame.size());
    ASSERT_TRUE(EnterAddress(server.Url("/inside")));
    ASSERT_TRUE(BoxStands(1));
    KeepWindows(pixels, pid, frame, "VELTRANA_SHOT_DIR", "login-box-private");
    ASSERT_TRUE(TypePaced(kUser + '\t' + kPassword + '\n', 40));
    ASSERT_TRUE(WaitPainted(server, "inside")) << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Authorization(), Basic(kPassword));
    EXPECT_EQ(Holding(kPassword).join(' ').toStdString(), "");
    End();
    EXPECT_EQ(Holding(kPassword).join(' ').toStdString(), "");
}

// The box is its tab's: Ctrl+W closes the tab under it, which answers no; the browser goes on.
TEST_F(LoginProcessTest, ClosingTheTabOfTheBoxAnswersNo)
{
    Start();
    ASSERT_EQ(SendAppCommand("veltrana.do.openurl=" + server.Url("/inside")), 0);
    ASSERT_TRUE(BoxStands(1));
    // A click on the veil beside the card, as a hand comes to the window, changes nothing.
    ASSERT_TRUE(ClickAt(frame.topLeft() + QPoint(frame.width() / 2, frame.height() - 40)));
    ASSERT_TRUE(Key(XK_w, { XK_Control_L }));
    ASSERT_TRUE(WaitUntil([&] { return TraceCount("login box gone with its page") == 1; }, 30000))
        << Trace().toStdString();
    const QByteArray titles = TabTitlesOnce([](const QByteArray& t) { return t.count("<name>") == 1; });
    EXPECT_EQ(titles.count("<name>"), 1) << titles.toStdString();
    EXPECT_EQ(browser->state(), QProcess::Running);
}

} // namespace
