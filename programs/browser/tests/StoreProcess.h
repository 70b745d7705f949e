// The maker's app and theme stores in the running browser, with its real manager and download
// worker: a store link acts only when a person follows it on a page of the maker's own site, and
// then only asks, in the browser's own question, whose 安装 alone makes, fetches and runs anything;
// its installer comes over that site's own https, and an installer that came any other way is
// removed without running. The maker's site is a server of the test; over https it presents the
// tests' own certificate, which only the programs started here trust. The fixture here is shared
// by the stores' process tests.
#pragma once

#include "PagePictures.h"
#include "RunningBrowser.h"

#include "tests/support/ProgramCopy.h"
#include "tests/support/TestTls.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>

namespace storetest {

using namespace browsertest;

// An installer as a store would serve it: a script that leaves `marker` in its working folder.
inline QByteArray Installer(const QByteArray& marker)
{
    return "#!/bin/sh\nprintf 'type=URL\\r\\nurl=http://127.0.0.1/\\r\\n' > app.ini\ntouch " + marker + "\n";
}

// A page filling the view with one link; once drawn it asks for "/painted?<title>".
inline QByteArray LinkPage(const char* title, const QByteArray& link)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title + "</title></head>"
           "<body style='margin:0;height:100vh;overflow:hidden'>"
           "<a href='" + link + "' style='display:block;width:100vw;height:100vh;background:#2b6cb0'></a>"
           "<script>requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?" + title + "')));"
           "</script></body></html>";
}

// A page of the maker's site that puts one trick at a time around a button it draws itself ("play
// the video"), each when the test asks for it by "/stage": it polls that address and reports
// "/painted?stage<n>" once the trick stands.
inline QByteArray TrickPage(const QList<QByteArray>& stages, const QByteArray& ground = "#3fa34d")
{
    QByteArray list;
    for (const QByteArray& stage : stages)
        list += "  () => `" + stage + "`,\n";
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>tricks</title>"
           "<style>#after::after{content:'';position:fixed;left:0;top:0;width:100vw;height:100vh}</style></head>"
           "<body style='margin:0;height:100vh;overflow:hidden;background:" + ground + "'>"
           "<div id='play' style='position:absolute;left:40vw;top:40vh;width:20vw;height:20vh;background:#c53030;"
           "color:white;font:20px sans-serif'>▶ 播放视频</div><div id='stage'></div><script>"
           "const full = 'position:fixed;left:0;top:0;width:100vw;height:100vh;display:block;';\n"
           "const stages = [\n" + list + "];\n"
           "let shown = -1;"
           "function show(n) {"
           "  shown = n;"
           "  document.getElementById('stage').innerHTML = stages[n]();"
           "  const host = document.getElementById('host');"
           "  if (host) host.attachShadow({ mode: 'open' }).innerHTML = host.dataset.inner;"
           "  const focus = document.getElementById('focus');"
           "  if (focus) focus.focus();"
           "  const swap = document.getElementById('swap');"
           "  if (swap) swap.addEventListener('mouseover', () => { swap.outerHTML = swap.dataset.other;"
           "    fetch('/painted?hovered' + n); }, { once: true });"
           "  const help = document.getElementById('help');"
           "  if (help) help.addEventListener('mouseover', () => { help.href = help.dataset.other;"
           "    fetch('/painted?hovered' + n); }, { once: true });"
           "  requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?stage' + n)));"
           "}"
           // A click on the page gives the keys back to its focused link, as a page's own
           // keyboard handling might, and says so ("/painted?focused<n>").
           "addEventListener('click', () => { const focus = document.getElementById('focus');"
           "  if (focus) { focus.focus(); fetch('/painted?focused' + shown); } });"
           "addEventListener('mousemove', e => {"
           "  const tiny = document.getElementById('tiny');"
           "  if (tiny) { tiny.style.left = (e.clientX - 1) + 'px'; tiny.style.top = (e.clientY - 1) + 'px';"
           "    fetch('/painted?hovered' + shown); }"
           "}, true);"
           "setInterval(() => fetch('/stage').then(r => r.text()).then(t => {"
           "  const n = parseInt(t, 10);"
           "  if (n >= 0 && n !== shown && n < stages.length) show(n);"
           "}).catch(() => {}), 100);"
           "</script></body></html>";
}

class StoreProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        // The manager starts the download worker from the program folder.
        ASSERT_TRUE(QFile::copy(testsupport::ProgramFile(DOWNLOADER_BINARY), program.filePath("VeltranaDownloader")));
        QFile::setPermissions(program.filePath("VeltranaDownloader"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The maker's site, over https or plain http.
    void StartMaker(bool https)
    {
        if (https)
            maker.UseTls(testtls::ServerConfiguration());
        ASSERT_TRUE(maker.Start());
        maker.AddPage("/painted", "");
    }

    QString AppLink(const QString& name) const
    {
        return maker.Url("/veltrana4appstore/downloads/veltrana4appinstall_" + name + ".html");
    }
    QString AppFile(const QString& name, const QString& file) const
    {
        return program.filePath("Apps/" + name + "/" + file);
    }
    void ServeInstaller(const QString& name)
    {
        maker.AddPage("/veltrana4appstore/downloads/veltrana4appinstall_" + name + ".exe", Installer("ran"),
                      "application/octet-stream");
    }
    int InstallerRequests() const
    {
        int n = 0;
        for (const QString& path : maker.Requested())
            n += path.endsWith(QLatin1String(".exe")) ? 1 : 0;
        return n;
    }

    // The browser with the maker's site as its product home, the debug trace on its error output,
    // the engine letting the test certificate through and the download worker trusting it.
    QProcess* LaunchOn(const QString& address)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTRANA_ADDRESS_PRODUCTHOME", maker.Url("/"));
        TraceInto(p, env);
        env.insert("VELTRANA_TRUST_CA_FILE", testtls::CertificateFile());
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                   env.value("QTWEBENGINE_CHROMIUM_FLAGS") + " --ignore-certificate-errors");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(runtime.path());
        p->start(program.filePath("Veltrana4"), address.isEmpty() ? QStringList() : QStringList { address });
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // The traces of every browser started here, in the order of their starts (a line may come
    // from the browser a second start handed its link to).
    QString Trace(QProcess*)
    {
        QString text;
        for (const auto& p : processes)
            for (const QString& line : DebugTraceLines(p.get()))
                text += line + QLatin1Char('\n');
        return text;
    }

    // Starts on the maker's page with one link to the app's store entry, clicks it as a person and
    // waits for the question; `frame` takes the window's place.
    QProcess* ClickStoreLink(const QString& name, WindowPixels& pixels, QRect& frame)
    {
        maker.AddPage("/store", LinkPage("store", AppLink(name).toUtf8()));
        QProcess* browser = LaunchOn(maker.Url("/store"));
        EXPECT_TRUE(WaitPainted(maker, "store"));
        frame = SettledWindow(pixels, browser->processId());
        EXPECT_FALSE(frame.isEmpty());
        EXPECT_TRUE(ClickAt(frame.center() + QPoint(0, 60)));
        EXPECT_TRUE(Asked(browser, name)) << Trace(browser).toStdString();
        return browser;
    }

    // Waits until the browser has decided on the app's store link: refused with a trace, or its
    // folder made for the install. True when it was refused.
    bool Refused(QProcess* browser, const QString& name)
    {
        const QString refused = QStringLiteral("store link not followed on the maker's site: ") + AppLink(name);
        const bool decided = WaitUntil([&] {
            return Trace(browser).contains(refused) || QFileInfo::exists(program.filePath("Apps/" + name));
        }, 30000);
        return decided && !QFileInfo::exists(program.filePath("Apps/" + name)) && Trace(browser).contains(refused);
    }

    // A box card centred in the window, as the message box stands, in the window.
    static QRect QuestionCard(const QRect& frame)
    {
        return { qRound(frame.width() / 2.0 - 206), qRound(frame.height() / 2.0 - 115.5), 412, 231 };
    }
    // Where 安装 stood on that card, on the screen: the place a page would pace its clicks to.
    static QPoint CentredInstall(const QRect& frame)
    {
        return frame.topLeft() + QuestionCard(frame).topLeft() + QPoint(29 + 179 + 84, 20 + 131 + 18);
    }
    // The install question's face, 取消 and 安装 where the browser's trace says the latest card
    // was placed, in the window; on the centred card when it has placed none.
    struct CardPlace
    {
        QRect face, cancel, install;
    };
    CardPlace PlacedCard(const QRect& frame)
    {
        static const QRegularExpression placed(QStringLiteral(
            "store question placed: card (\\d+),(\\d+),(\\d+),(\\d+) 取消 (\\d+),(\\d+),(\\d+),(\\d+) 安装 (\\d+),(\\d+),(\\d+),(\\d+)"));
        QRegularExpressionMatch last;
        for (auto it = placed.globalMatch(Trace(nullptr)); it.hasNext();)
            last = it.next();
        if (!last.hasMatch()) {
            const QPoint face = QuestionCard(frame).topLeft() + QPoint(29, 20);
            return { QRect(face, QSize(354, 174)), QRect(face + QPoint(6, 131), QSize(169, 37)),
                QRect(face + QPoint(179, 131), QSize(169, 37)) };
        }
        const auto rect = [&](int first) {
            return QRect(last.captured(first).toInt(), last.captured(first + 1).toInt(), last.captured(first + 2).toInt(),
                last.captured(first + 3).toInt());
        };
        return { rect(1), rect(5), rect(9) };
    }
    QPoint CancelButton(const QRect& frame) { return frame.topLeft() + PlacedCard(frame).cancel.center(); }
    QRect InstallButtonArea(const QRect& frame) { return PlacedCard(frame).install; }
    QPoint InstallButton(const QRect& frame) { return frame.topLeft() + InstallButtonArea(frame).center(); }
    QPoint CloseGlyph(const QRect& frame) { return frame.topLeft() + PlacedCard(frame).face.topLeft() + QPoint(332, 22); }

    // Where the pages of these tests draw a red "play" button of their own, as a style.
    static QByteArray OnPlay() { return "position:absolute;left:40vw;top:40vh;width:20vw;height:20vh;"; }
    // That button's place in the window, the page's own red.
    static QRect PlayButton(WindowPixels& pixels, qint64 pid)
    {
        return AreaOf(FramePicture(pixels, pid), QColor(0xc5, 0x30, 0x30));
    }
    // The page stands bare: its button in its own colour, no card and no veil over it.
    static bool PageBare(WindowPixels& pixels, qint64 pid, const QRect& play)
    {
        return PixelsNear(FramePicture(pixels, pid), play, QColor(0xc5, 0x30, 0x30)) > play.width() * play.height() * 3 / 4;
    }
    // A box centred stands (its face is white), or the question's card where it was placed: its
    // face white and 取消's light violet edge there (a white page under a card that has gone has
    // no such edge).
    bool CardStands(WindowPixels& pixels, qint64 pid, const QRect& frame)
    {
        const QImage picture = FramePicture(pixels, pid).convertToFormat(QImage::Format_RGB32);
        if (PixelsNear(picture, QRect(QuestionCard(frame).topLeft() + QPoint(29, 20), QSize(354, 174)), Qt::white) > 40000)
            return true;
        const CardPlace placed = PlacedCard(frame);
        if (PixelsNear(picture, QRect(placed.face.topLeft(), QSize(354, 174)), Qt::white) <= 40000)
            return false;
        int edge = 0;
        const QRect cancel = placed.cancel & picture.rect();
        for (int y = cancel.top(); y <= cancel.bottom(); ++y) {
            for (int x = cancel.left(); x <= cancel.right(); ++x) {
                const QRgb p = picture.pixel(x, y);
                edge += qBlue(p) >= 0xf8 && qRed(p) == qGreen(p) && qRed(p) >= 0xa0 && qRed(p) <= 0xe8 ? 1 : 0;
            }
        }
        return edge > 200;
    }

    // How often the trace holds `line`.
    int TraceCount(QProcess* browser, const QString& line) { return Trace(browser).count(line); }
    static QString Asking(const QString& name, const char* kind = "app")
    {
        return QStringLiteral("store question: %1 %2 from ").arg(QLatin1String(kind), name);
    }
    static QString Cancelled(const QString& name) { return QStringLiteral("store question answered: cancel ") + name; }
    // Waits until the browser has put its `n`th question about `name` to the person.
    bool Asked(QProcess* browser, const QString& name, int n = 1, const char* kind = "app")
    {
        return WaitUntil([&] { return TraceCount(browser, Asking(name, kind)) >= n; }, 30000);
    }
    // Waits until 安装 counts: the trace says so after the latest question and whatever input the
    // card took since, and its "请稍候…" has gone from under 安装 on the screen.
    bool Armed(WindowPixels& pixels, qint64 pid, const QRect& frame)
    {
        return WaitUntil([&] {
            const QString trace = Trace(nullptr);
            const qsizetype armed = trace.lastIndexOf(QStringLiteral("store question armed on "));
            if (armed < trace.lastIndexOf(QStringLiteral("store question waits"))
                || armed < trace.lastIndexOf(QStringLiteral("store question: ")))
                return false;
            if (!trace.contains(QStringLiteral("store question placed: ")))
                return true;
            const QRect install = InstallButtonArea(frame);
            const QRect under(install.left(), install.bottom() + 6, install.width(), 14);
            return PixelsNear(FramePicture(pixels, pid), under, Qt::white) >= under.width() * under.height() - 4;
        }, 20000);
    }
    // 安装 counts, and the card had taken the input the display made at `inputAt` when it armed:
    // input still on its way to the browser as 安装 counted once is no longer on its way.
    bool ArmedAfterInput(unsigned long inputAt)
    {
        static const QRegularExpression armedAt(QStringLiteral("store question armed on \\S+ after input at (\\d+)"));
        const QString trace = Trace(nullptr);
        QRegularExpressionMatch last;
        for (auto it = armedAt.globalMatch(trace); it.hasNext();)
            last = it.next();
        // The input at `inputAt` is a click's release, 125 ms or more after the click before it.
        return last.hasMatch() && last.capturedStart() > trace.lastIndexOf(QStringLiteral("store question waits"))
               && last.captured(1).toULongLong() + 60 >= inputAt;
    }
    // How often the card has started its wait again (for each press, release and key it took).
    int Waits() { return TraceCount(nullptr, QStringLiteral("store question waits")); }
    // Types `address` into the address bar and enters it: the click on the bar opens the address
    // box over it, which takes the keys once it stands.
    bool EnterInAddressBar(WindowPixels& pixels, qint64 pid, const QRect& frame, const QByteArray& address)
    {
        const QPoint bar = frame.topLeft() + QPoint(420, 49);
        const QImage before = FramePicture(pixels, pid);
        if (!ClickAt(bar)
            || !WaitUntil([&] { return Changed(before, FramePicture(pixels, pid), QRect(130, 30, 600, 40)) > 0.05; }, 10000))
            return false;
        WaitStill(pixels, pid, frame.size());
        return Key(XK_a, { XK_Control_L }) && TypeAt(bar, address);
    }
    // The trace's line for 安装 counting, with the card's keys on `button` (取消 or 安装).
    static QString ArmedLine(const char* button)
    {
        return QStringLiteral("store question armed on ") + QString::fromUtf8(button);
    }
    // Waits until 安装 counts with the keys on `button` for at least the `n`th time.
    bool ArmedOn(QProcess* browser, const char* button, int n = 1)
    {
        return WaitUntil([&] { return TraceCount(browser, ArmedLine(button)) >= n; }, 20000);
    }
    // Tab, then the moment a person takes: the keys are on `button`, where they count.
    bool TabTo(QProcess* browser, const char* button)
    {
        const int before = TraceCount(browser, ArmedLine(button));
        return Key(XK_Tab) && ArmedOn(browser, button, before + 1);
    }
    // Nothing of an install: no folder, no request to the manager, no installer fetched.
    void ExpectNothingInstalled(QProcess* browser, const QString& name)
    {
        EXPECT_FALSE(QFileInfo::exists(program.filePath("Apps/" + name))) << name.toStdString();
        EXPECT_FALSE(Trace(browser).contains("ToManager>>>veltranainstallapp://")) << name.toStdString();
        EXPECT_EQ(InstallerRequests(), 0) << maker.Requested().join(' ').toStdString();
    }

    pageview::LocalPageServer maker;
};

} // namespace storetest
