target_sources(veltrana_mainwindow_rules PRIVATE
  tabs/TabStripLayout.cpp tabs/TabStripLayout.h
  tabs/TabModel.cpp tabs/TabModel.h)

veltrana_test(mainwindow_tabs_tests
  SOURCES tabs/tests/TabStripLayoutTest.cpp tabs/tests/TabModelTest.cpp
  LIBS veltrana_mainwindow_rules)
