# Browsing data: the tables, their files and the configuration form that shows them.
target_sources(veltrana_shell PRIVATE
  data/AnsiDecoder.cpp data/AnsiDecoder.h
  data/PairedList.cpp data/PairedList.h
  data/QuickLinks.cpp data/QuickLinks.h
  data/RecordFormat.cpp data/RecordFormat.h
  data/BrowsingData.cpp data/BrowsingDataFiles.cpp data/BrowsingData.h
  data/LastPages.cpp data/LastPages.h
  data/RunningApps.cpp data/RunningApps.h
  data/AppFolderList.cpp data/AppFolderList.h
  data/FrmLoadConfig.cpp data/FrmLoadConfig.h)

veltrana_test(shell_data_tests GUI
  SOURCES
    data/tests/AnsiDecoderTest.cpp
    data/tests/RecordFormatTest.cpp
    data/tests/BrowsingDataTest.cpp
    data/tests/BrowsingFilesTest.cpp
    data/tests/LastPagesTest.cpp
    data/tests/FrmLoadConfigTest.cpp
    data/tests/QuietTimersTest.cpp
    data/tests/DataTestSupport.h
  LIBS veltrana_shell Qt6::Test)
# Tests that may be skipped (root writes whatever its permissions say; a machine without Python):
# each is a ctest test of its own, so that its skip shows.
veltrana_tests_alone(shell_data_tests
  DataFolder.UnreadableFavouritesFileIsNeverOverwritten
  DataFolder.RunningAppsFindAScriptAppWhoseInterpreterALauncherStarted)

veltrana_benchmark(shell_data_bench
  SOURCES data/bench/BrowsingDataBench.cpp
  LIBS veltrana_shell)
