target_sources(veltrana_platform PRIVATE
  process/ProcessList.cpp process/ProcessList.h
  process/SingleInstance.cpp process/SingleInstance.h
  process/WorkingSet.cpp process/WorkingSet.h)

veltrana_test(platform_process_tests
  SOURCES process/tests/ProcessListTest.cpp process/tests/SingleInstanceTest.cpp
    process/tests/WorkingSetTest.cpp process/tests/UserFoldersTest.cpp
  LIBS veltrana_platform)
# Tests that only root can run are skipped elsewhere: each is a ctest test of its own, so that
# its skip shows.
veltrana_tests_alone(platform_process_tests
  ProcessListTest.AnotherUsersCopyIsNotOurs
  SingleInstanceTest.NoteIsNotReadFromAFileOfAnotherUser)
# It changes the process's environment for good: a process of its own.
veltrana_tests_alone(platform_process_tests
  UserFolders.TheProcessKeepsItsScratchFoldersAndTheProgramsItStartsGetTheUsersOwn)
