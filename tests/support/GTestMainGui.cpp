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
    // A display of the program's own: the pointer, the focus and the clipboard of a shared one
    // are moved and taken by the programs running beside it.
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
