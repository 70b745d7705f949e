veltrana_test(pageview_tests GUI
  SOURCES
    tests/FakePageEngine.h
    tests/DownloadLinksTest.cpp
    tests/StoreLinksTest.cpp
    tests/mWNTest.cpp
    tests/mWBTest.cpp
  LIBS veltrana_pageview Qt6::Test)
