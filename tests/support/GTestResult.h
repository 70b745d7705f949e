#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// The exit code of a test program's run: 77 when every test it ran was skipped (ctest then counts
// it as skipped, not passed), else the framework's own.
inline int RunResult(int result)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return 77;
    return result;
}

} // namespace testsupport
