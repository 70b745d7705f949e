# The tile's site table takes its hosts from the shell's table of outside addresses, and the
# shell builds on the other controls: so the tile is a library of its own above both.
veltrana_library(veltrana_quicklink
  SOURCES
    quicklink/QuickLinkSites.cpp quicklink/QuickLinkSites.h
    quicklink/mQuickLink.cpp quicklink/mQuickLink.h
  LIBS veltrana_controls veltrana_shell veltrana_imaging_control)

veltrana_test(controls_quicklink_rules_tests
  SOURCES quicklink/tests/QuickLinkSitesTest.cpp
  LIBS veltrana_quicklink)

veltrana_test(controls_quicklink_tests GUI
  SOURCES quicklink/tests/mQuickLinkTest.cpp
  LIBS veltrana_quicklink veltrana_resources Qt6::Test)
