// The running browser on the person's desktop: the language it speaks to pages and in its dialogs,
// and a start that cannot work, said in words.
//
// With VELTRANA_SHOTS_DIR set, the pictures of the windows the tests look at are saved there.

#include "RunningBrowser.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace browsertest;

namespace {

void KeepPictures(const QList<QImage>& pictures, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (int i = 0; i < pictures.size(); ++i)
        pictures.at(i).save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(i));
}

// The title of a window of `pid` other than the browser's own frame titles, or "".
QString DialogTitle(WindowPixels& pixels, qint64 pid, const QString& containing)
{
    for (const QString& title : pixels.Titles(pid))
        if (title.contains(containing))
            return title;
    return {};
}

class DesktopProcessTest : public RunningBrowserTest
{
};

// Pages are asked for in Chinese (the engine's language and the Accept-Language header), so the
// engine's own form controls are Chinese too; a page's alert comes in a dialog with a Chinese
// title, and Enter closes it and lets the page go on.
TEST_F(DesktopProcessTest, PagesAreAskedForInChineseAndTheirAlertIsChinese)
{
    server.AddPage("/speak",
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>speak</title></head>"
        "<body style='margin:0;background:#3fa34d;height:100vh'><p><input type='file' style='font-size:20px'></p>"
        "<p><input type='date' style='font-size:20px'></p><script>"
        "fetch('/language?' + navigator.languages.join(',')).catch(() => {});"
        "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?speak').then(() => {"
        " alert('你好'); fetch('/alerted').catch(() => {}); })));</script></body></html>");
    server.AddPage("/language", "");
    server.AddPage("/alerted", "");
    WindowPixels pixels;
    const qint64 pid = Launch({ server.Url("/speak") })->processId();
    ASSERT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/language") == 1; }, 60000));

    const QStringList asked = server.HeaderSent("/speak", "Accept-Language");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().startsWith("zh-CN")) << asked.first().toStdString();
    QString languages;
    for (const QString& r : server.Requested())
        if (r.startsWith("/language?"))
            languages = r.mid(10);
    EXPECT_TRUE(languages.startsWith("zh-CN")) << languages.toStdString();

    QString title;
    ASSERT_TRUE(WaitUntil([&] { return !(title = DialogTitle(pixels, pid, "127.0.0.1")).isEmpty(); }, 30000))
        << pixels.Titles(pid).join(" | ").toStdString();
    KeepPictures(pixels.Grab(pid), "javascript-alert");
    // The title names the page's host and is otherwise Chinese.
    EXPECT_FALSE(title.contains(QRegularExpression("[A-Za-z]{2,}"))) << title.toStdString();
    EXPECT_EQ(Count(server.Requested(), "/alerted"), 0);
    ASSERT_TRUE(Key(XK_Return));
    EXPECT_TRUE(WaitUntil([&] { return Count(server.Requested(), "/alerted") == 1; }, 20000));
}

// Run as root with the engine's sandbox on, the engine cannot start: the browser says so on
// stderr and in a message box, and ends once the box is closed; with no display, stderr alone,
// and it ends at once.
TEST_F(DesktopProcessTest, RootWithoutTheSandboxVariableSaysWhatIsWrong)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a start as root meets the engine's sandbox rule";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    {
        SCOPED_TRACE("on the display");
        QProcess browser;
        browser.setProcessEnvironment(environment);
        browser.setWorkingDirectory(runtime.path());
        browser.start(program.filePath("Veltrana4"), {});
        ASSERT_TRUE(browser.waitForStarted(5000));
        WindowPixels pixels;
        QString title;
        EXPECT_TRUE(WaitUntil([&] {
            return !(title = DialogTitle(pixels, browser.processId(), QStringLiteral("星澜浏览器"))).isEmpty()
                || browser.state() == QProcess::NotRunning;
        }, 30000));
        ASSERT_FALSE(title.isEmpty()) << "ended with: " << browser.readAllStandardError().toStdString();
        QThread::msleep(300);
        KeepPictures(pixels.Grab(browser.processId()), "root-without-sandbox");
        ASSERT_TRUE(Key(XK_Return));
        ASSERT_TRUE(browser.waitForFinished(20000));
        EXPECT_EQ(browser.exitCode(), 1);
        EXPECT_TRUE(browser.readAllStandardError().contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
    }
    {
        SCOPED_TRACE("no display");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        QProcess browser;
        browser.setProcessEnvironment(environment);
        browser.setWorkingDirectory(runtime.path());
        browser.start(program.filePath("Veltrana4"), {});
        ASSERT_TRUE(browser.waitForFinished(30000));
        EXPECT_EQ(browser.exitCode(), 1);
        EXPECT_TRUE(browser.readAllStandardError().contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
    }
}

} // namespace
