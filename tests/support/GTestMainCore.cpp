/*
 * Runs the tests with a QCoreApplication alive, except when they are only listed.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/GTestResult.h"
#include "tests/support/TeardownWatch.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QCoreApplication app(argc, argv);
    const int result = testsupport::RunResult(RUN_ALL_TESTS());
    // Called before the return, so app's destructor runs after it.
    testsupport::WatchTeardown(result, argv[0]);
    return result;
}
