target_sources(veltrana_lists PRIVATE
  rows/ListRow.cpp rows/ListRow.h
  rows/kHisList.cpp rows/kHisList.h
  rows/mURLList.cpp rows/mURLList.h)

veltrana_test(lists_rows_tests GUI
  SOURCES rows/tests/ListRowTest.cpp tests/ListFixture.h
  LIBS veltrana_lists Qt6::Test)
