target_sources(veltrana_shell PRIVATE
  startup/BrowserInstance.cpp startup/BrowserInstance.h
  startup/CommandLine.cpp startup/CommandLine.h
  startup/ConfigFormAdapter.cpp startup/ConfigFormAdapter.h
  startup/FileNameFromPath.cpp startup/FileNameFromPath.h
  startup/LoggingRules.cpp startup/LoggingRules.h
  startup/ThemeRepair.cpp startup/ThemeRepair.h
  startup/WindowIcon.cpp startup/WindowIcon.h)

veltrana_test(shell_startup_tests GUI
  SOURCES startup/tests/StartupRulesTest.cpp startup/tests/WindowIconTest.cpp startup/tests/DrawnMarkTest.cpp startup/tests/LoggingRulesTest.cpp
  LIBS veltrana_shell veltrana_resources)
