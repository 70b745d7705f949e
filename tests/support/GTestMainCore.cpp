#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/GTestResult.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QCoreApplication app(argc, argv);
    return testsupport::RunResult(RUN_ALL_TESTS());
}
