target_sources(veltrana_shell PRIVATE
  startup/BrowserInstance.cpp startup/BrowserInstance.h
  startup/CommandLine.cpp startup/CommandLine.h
  startup/ConfigFormAdapter.cpp startup/ConfigFormAdapter.h
  startup/FileNameFromPath.cpp startup/FileNameFromPath.h
  startup/ThemeRepair.cpp startup/ThemeRepair.h
  startup/WindowIcon.cpp startup/WindowIcon.h)

# The browser's assembly joins the shell with the page container, which itself builds on the
# shell; so it is a library of its own.
veltrana_library(veltrana_browser
  SOURCES
    startup/Browser.cpp startup/Browser.h
    startup/PageContainerAdapter.cpp startup/PageContainerAdapter.h
    startup/StandInPageForm.h
  LIBS veltrana_shell veltrana_pageview)

veltrana_test(shell_startup_tests GUI
  SOURCES startup/tests/StartupRulesTest.cpp startup/tests/WindowIconTest.cpp
          startup/tests/BrowserTest.cpp startup/tests/PageContainerAdapterTest.cpp
          ../pageview/tests/LocalPageServer.cpp ../pageview/tests/LocalPageServer.h
  LIBS veltrana_browser Qt6::Network)
