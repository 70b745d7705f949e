#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/GTestResult.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest asks every program for its list before a run) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return testsupport::RunResult(RUN_ALL_TESTS());
}
