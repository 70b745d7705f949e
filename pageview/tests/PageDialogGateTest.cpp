#include "pageview/PageDialogGate.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest/QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pageview {
namespace {

// A page view that counts the presses it takes.
class PressCounter : public QWidget
{
public:
    PressCounter(QWidget* parent, int* presses)
        : QWidget(parent)
        , m_presses(presses)
    {
        resize(100, 100);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { ++*m_presses; }

private:
    int* m_presses;
};

// The program's quit ends every event loop, and each one started after it at once: a wait for
// the browser's question must end with it instead of starting loops for ever.
TEST(PageDialogGateTest, TheQuitEndsAWaitForTheQuestion)
{
    PageDialogGate::Hold(true);
    bool returned = false;
    bool comes = true;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        comes = PageDialogGate::WaitWhileHeld();
        returned = true;
    });
    QCoreApplication::exec(); // ends with the quit; the next exec runs afresh
    PageDialogGate::Hold(false);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(comes) << "the dialog came after the quit";
}

// A page that goes takes its dialogs and waits with it: each answers no, the other page's stays,
// and what was to follow the going runs only once the gone page's calls have returned.
TEST(PageDialogGateTest, APageThatGoesEndsItsOwnDialogsOnlyAndIsLetGoAfterThem)
{
    QWidget pageA, pageB;
    int viewPresses = 0;
    auto* viewA = new PressCounter(&pageA, &viewPresses);
    auto* viewB = new QWidget(&pageB);
    QDialog dialogA(viewA), dialogB(viewB);
    std::vector<std::string> order;
    int resultA = -1;

    QTimer::singleShot(0, [&] {
        // B's dialog stands under A's (their calls nest as the engine's would).
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(PageDialogGate::Busy(&pageA));
                EXPECT_TRUE(PageDialogGate::Busy(&pageB));
                // The page takes no input under its dialog; the dialog, its child, takes its own.
                QTest::mouseClick(viewA, Qt::LeftButton);
                EXPECT_EQ(viewPresses, 0) << "the page took a press under its dialog";
                EXPECT_TRUE(dialogA.isEnabled());
                PageDialogGate::Dismiss(&pageA, [&] { order.push_back("A let go"); });
                EXPECT_TRUE(order.empty()) << "let go while its dialog's call was on the stack";
            });
            resultA = PageDialogGate::Run(dialogA, viewA);
            order.push_back("A returned");
            EXPECT_TRUE(dialogB.isVisible()) << "the other page's dialog went with it";
            QTimer::singleShot(0, [&] { dialogB.accept(); });
        });
        const int resultB = PageDialogGate::Run(dialogB, viewB);
        order.push_back("B returned");
        EXPECT_EQ(resultB, int(QDialog::Accepted));
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_EQ(resultA, int(QDialog::Rejected));
    QTest::mouseClick(viewA, Qt::LeftButton);
    EXPECT_EQ(viewPresses, 1) << "the page takes no press once its dialog has gone";
    EXPECT_FALSE(PageDialogGate::Busy(&pageA));
    QCoreApplication::processEvents();
    // The going ran from the event loop below A's call: once A had returned, before B answered.
    EXPECT_EQ(order, (std::vector<std::string> { "A returned", "A let go", "B returned" }));
}

// A page without a dialog on the stack is let go at once.
TEST(PageDialogGateTest, APageWithoutADialogIsLetGoAtOnce)
{
    QWidget page;
    bool gone = false;
    PageDialogGate::Dismiss(&page, [&] { gone = true; });
    EXPECT_TRUE(gone);
}

} // namespace
} // namespace pageview
