target_sources(veltrana_mainwindow_rules PRIVATE
  window/CloseDecision.cpp window/CloseDecision.h)

veltrana_test(mainwindow_window_tests
  SOURCES window/tests/CloseDecisionTest.cpp
  LIBS veltrana_mainwindow_rules)
