target_sources(veltrana_platform PRIVATE
  process/ProcessList.cpp process/ProcessList.h
  process/SingleInstance.cpp process/SingleInstance.h
  process/WorkingSet.cpp process/WorkingSet.h)

veltrana_test(platform_process_tests
  SOURCES process/tests/ProcessListTest.cpp process/tests/SingleInstanceTest.cpp
    process/tests/WorkingSetTest.cpp
  LIBS veltrana_platform)
