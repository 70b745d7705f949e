#include "RunningBrowser.h"

#include "platform/process/ProcessList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <csignal>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace browsertest {

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    bool held = false;
    while (!(held = done()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return held;
}

QByteArray ColourPage(const char* title, const char* colour)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset='utf-8'><title>") + title
        + "</title></head><body style='margin:0;background:" + colour
        + ";height:100vh;overflow:hidden'><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
          " fetch('/painted?" + title + "').catch(() => {})));</script></body></html>";
}

int Count(const QStringList& requests, const QString& path)
{
    int n = 0;
    for (const QString& r : requests)
        n += r == path || r.startsWith(path + QLatin1Char('?')) ? 1 : 0;
    return n;
}

namespace {

void Press(Display* display, KeySym sym)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display, sym);
    const bool shifted = sym < 0x100 && XkbKeycodeToKeysym(display, code, 0, 0) != sym;
    if (shifted)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
    QThread::msleep(15);
}

} // namespace

bool TypeAt(const QPoint& at, const QByteArray& text, bool enter)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    for (char c : text)
        Press(display, static_cast<KeySym>(static_cast<unsigned char>(c)));
    if (enter)
        Press(display, XK_Return);
    XCloseDisplay(display);
    return true;
}

bool Key(unsigned long keysym, const std::vector<unsigned long>& modifiers)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    for (unsigned long m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *m), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    QThread::msleep(15);
    return true;
}

bool ClickAt(const QPoint& at, int button)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XSync(display, False);
    QThread::msleep(30);
    XTestFakeButtonEvent(display, unsigned(button), True, CurrentTime);
    XSync(display, False);
    QThread::msleep(30);
    XTestFakeButtonEvent(display, unsigned(button), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    QThread::msleep(15);
    return true;
}

int Send(const QString& text)
{
    QProcess send;
    send.start(SEND_BINARY, { "--timeout", "20000", "bravikVeltrana", "VeltranaConfig", "-" });
    send.write(text.toUtf8());
    send.closeWriteChannel();
    if (!send.waitForFinished(30000))
        return -1;
    return send.exitCode();
}

int SendAppCommand(const QString& message, const QString& app)
{
    return Send(QStringLiteral("veltranaapp://APPNAME=") + app + QStringLiteral("\\\\\\MSG=") + message
                + QStringLiteral("\\\\\\"));
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QRect SettledWindow(WindowPixels& pixels, qint64 pid, int ms)
{
    QImage last;
    int still = 0;
    const bool settled = WaitUntil([&] {
        const QList<QImage> pictures = pixels.Grab(pid);
        QImage now;
        for (const QImage& p : pictures)
            if (p.width() * p.height() > now.width() * now.height())
                now = p;
        still = !now.isNull() && now == last ? still + 1 : 0;
        last = now;
        QThread::msleep(250);
        return still >= 4;
    }, ms);
    if (!settled)
        return {};
    // The frame, not its (larger) shadow nor a small pop-up.
    QRect frame;
    for (const QRect& r : pixels.Places(pid))
        if (r.width() >= 400 && r.height() >= 300 && (frame.isEmpty() || r.width() * r.height() < frame.width() * frame.height()))
            frame = r;
    return frame;
}

void RunningBrowserTest::SetUp()
{
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(runtime.isValid());
    // A copy, not a link: the program folder is the folder of the executable itself.
    ASSERT_TRUE(QFile::copy(BROWSER_BINARY, program.filePath("Veltrana4")));
    QFile::setPermissions(program.filePath("Veltrana4"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The browser starts its manager and checks for it whenever its page form is shown.
    ASSERT_TRUE(QFile::copy(MANAGER_BINARY, program.filePath("VeltranaManager")));
    QFile::setPermissions(program.filePath("VeltranaManager"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VELTRANA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ASSERT_TRUE(server.Start());
    server.AddPage("/green", ColourPage("green", "#3fa34d"));
    server.AddPage("/red", ColourPage("red", "#c53030"));
    server.AddPage("/painted", "");
}

void RunningBrowserTest::TearDown()
{
    for (auto& p : processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    // The manager ends with its browser; one still there is ended here, with any worker.
    for (const char* name : { "VeltranaManager", "VeltranaDownloader", "VeltranaScreenshot", "VeltranaRepairNet" })
        for (qint64 pid : platform::ProcessIdsOfProgramAt(program.filePath(name)))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    qunsetenv("VELTRANA_RUNTIME_DIR");
}

QProcess* RunningBrowserTest::Launch(const QStringList& arguments)
{
    processes.push_back(std::make_unique<QProcess>());
    QProcess* p = processes.back().get();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setWorkingDirectory(runtime.path());
    p->start(program.filePath("Veltrana4"), arguments);
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
}

} // namespace browsertest
