target_sources(veltrana_lists PRIVATE
  history/kHisBox.cpp history/kHisBox.h)

veltrana_test(lists_history_tests GUI
  SOURCES history/tests/kHisBoxTest.cpp tests/ListFixture.h
  LIBS veltrana_lists Qt6::Test)
