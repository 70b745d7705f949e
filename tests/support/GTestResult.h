#pragma once

#include <gtest/gtest.h>

#include <cstdio>

namespace testsupport {

// The exit code of a test program's run, as ctest reads it. A run whose filter chose no test
// fails: gtest ends such a run with 0, so a test renamed under a ctest name that still runs it
// by its old name would pass for ever. A run in which a test was skipped and none failed ends
// with 77, which ctest counts as skipped: a case that could not run here never hides behind the
// passes of the other cases of its group. Else the framework's own result.
inline int RunResult(int result)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() == 0) {
        std::fprintf(stderr, "[  FAILED  ] no test of this program matches the filter \"%s\" (renamed or removed?)\n",
            GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    if (result == 0 && unit.skipped_test_count() > 0)
        return 77;
    return result;
}

} // namespace testsupport
