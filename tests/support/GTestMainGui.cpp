// The main of every test program with windows: the tests run on an X display of their own,
// started here, so that what they type, click and focus, and the managers some of them start,
// never reach another test program's windows, and such programs can run side by side.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/GTestResult.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/TeardownWatch.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest asks every program for its list before a run) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    const pid_t server = testsupport::UseOwnDisplay();
    if (!server)
        return 1;
    int result = 1;
    {
        QApplication app(argc, argv);
        result = testsupport::RunResult(RUN_ALL_TESTS());
        testsupport::WatchTeardown(result, argv[0]);
    }
    testsupport::EndOwnDisplay(server);
    return result;
}
