#pragma once

// What the tests of the browser as a process share: a real Veltrana4 (with its manager) copied
// into a temporary program folder, pages served on 127.0.0.1, and the ways a person or an
// extension reaches it: keys and clicks on the shared test display, and the documented messages.

#include "WindowPixels.h"
#include "pageview/tests/LocalPageServer.h"

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace browsertest {

// Asks `done` once a round (a condition may act as it asks) until it holds or `ms` pass.
bool WaitUntil(const std::function<bool()>& done, int ms);

// A page filling the view with one colour; once it has been drawn twice it asks for
// "/painted?<title>", so the test knows the renderer got that far.
QByteArray ColourPage(const char* title, const char* colour);

// How many requests went to `path` (with or without a query).
int Count(const QStringList& requests, const QString& path);

// Types `text` (printable ASCII), then Enter when `enter`, on the test's display with the pointer
// at `at`, as a person at the keyboard would: the window under the pointer takes the keys.
bool TypeAt(const QPoint& at, const QByteArray& text, bool enter = true);
// A key with modifiers (X keysyms), e.g. Key(XK_t, {XK_Control_L}).
bool Key(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
// A click of `button` (1 left, 3 right) at a screen point.
bool ClickAt(const QPoint& at, int button = 1);

// One message to the browser's endpoint through the message tool; its exit code (-1: no end).
int Send(const QString& text);
// An app command, as an extension sends it: "veltranaapp://APPNAME=<app>\\\MSG=<msg>\\\".
int SendAppCommand(const QString& message, const QString& app = QStringLiteral("test"));

bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Waits until the top-level window of `pid` has kept the same picture for a second (its opening
// animation is over and it takes input); its screen place, or an empty rectangle.
QRect SettledWindow(WindowPixels& pixels, qint64 pid, int ms = 60000);

class RunningBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program folder's Veltrana4 with `arguments`, working in the runtime folder.
    QProcess* Launch(const QStringList& arguments);

    QTemporaryDir program;
    QTemporaryDir runtime;
    pageview::LocalPageServer server;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace browsertest
