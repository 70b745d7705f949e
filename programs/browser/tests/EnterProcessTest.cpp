// Enter in the address box of the running browser: a real Veltrana4 in a temporary program
// folder, pages served here on 127.0.0.1, the address typed by the keys a person types. The box
// closes, the page loads in the tab, and the keys typed next go to that page.
//
// With VELTRANA_SHOTS_DIR set, the window's picture once the page has come is saved there.

#include "RunningBrowser.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace browsertest;

namespace {

// A page that reports each key it gets as "/key?<name>-<key>" and asks for "/painted?<name>"
// once it has been drawn.
QByteArray KeyPage(const QByteArray& name, const char* colour)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + name + "</title></head>"
           "<body style='margin:0;background:" + colour + "'><h1 style='color:#fff;padding:30px'>" + name
        + "</h1><script>addEventListener('keydown', e => fetch('/key?" + name + "-' + e.key).catch(() => {}));"
          "requestAnimationFrame(() => requestAnimationFrame(() => fetch('/painted?" + name
        + "').catch(() => {})));</script></body></html>";
}

class EnterProcessTest : public RunningBrowserTest
{
protected:
    void SetUp() override
    {
        RunningBrowserTest::SetUp();
        server.AddPage(QStringLiteral("/first"), KeyPage("first", "#2f7fd6"));
        server.AddPage(QStringLiteral("/second"), KeyPage("second", "#3fa34d"));
    }

    QImage Frame()
    {
        return window.GrabSized(pid, frame.size());
    }

    static double Differing(const QImage& a, const QImage& b, const QRect& area = {})
    {
        return WindowPixels::Differing(a, b, area);
    }

    WindowPixels window;
    qint64 pid = 0;
    QRect frame;
};

// The address typed into the box opens in the tab with Enter; the box is gone and the page that
// came has the keyboard: a key typed next reaches it, not the box nor the bar.
TEST_F(EnterProcessTest, AddressOpenedByEnterTakesTheKeysThatFollow)
{
    QProcess* browser = nullptr;
    frame = StartSettled("/first", "first", window, &browser);
    pid = browser->processId();
    ASSERT_FALSE(frame.isEmpty());

    const QPoint bar = frame.topLeft() + QPoint(420, 49);
    const QRect barArea(130, 30, 600, 40);
    const QImage closed = Frame();
    ASSERT_TRUE(ClickAt(bar));
    // The box opens over the bar with the address chosen: typing replaces it.
    ASSERT_TRUE(WaitUntil([&] { return Differing(Frame(), closed, barArea) > 0.05; }, 10000));
    WaitStill(window, pid, frame.size()); // its fade is over: it takes the keys
    ASSERT_TRUE(Key(XK_a, { XK_Control_L }));
    ASSERT_TRUE(TypeAt(bar, server.Url("/second").toLatin1()));
    ASSERT_TRUE(WaitUntil([&] { return server.Requested().contains("/painted?second"); }, 30000))
        << server.Requested().join(' ').toStdString();

    if (const QString dir = qEnvironmentVariable("VELTRANA_SHOTS_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        SettlePicture([&] { return Frame(); }, 0); // fades settle
        Frame().save(dir + QStringLiteral("/enter-page-opened.png"));
    }

    // The pointer still rests on the bar; the key goes to the page on view.
    ASSERT_TRUE(Key(XK_k));
    EXPECT_TRUE(WaitUntil([&] { return server.Requested().contains("/key?second-k"); }, 10000))
        << server.Requested().join(' ').toStdString();
    EXPECT_EQ(Count(server.Requested(), "/first"), 1);
    EXPECT_EQ(Count(server.Requested(), "/second"), 1);
    EXPECT_EQ(Count(server.Requested(), "/key"), 1) << server.Requested().join(' ').toStdString();
}

} // namespace
