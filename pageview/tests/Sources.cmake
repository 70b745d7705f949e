veltrana_test(pageview_tests GUI
  SOURCES
    tests/FakePageEngine.h
    tests/DownloadLinksTest.cpp
    tests/StoreLinksTest.cpp
    tests/mWNTest.cpp
    tests/mWBTest.cpp
    tests/SlidePictureTest.cpp
    tests/ShelvedPictureTest.cpp
    tests/PageFeaturesTest.cpp
    tests/RepairProgressTest.cpp
  LIBS veltrana_pageview Qt6::Test)

veltrana_test(pageview_web_tests GUI
  SOURCES
    tests/LocalPageServer.cpp tests/LocalPageServer.h
    tests/WebPagesTest.cpp
    tests/ProfileDataTest.cpp
    tests/PageFeaturesWebTest.cpp
    tests/EarlyLoadWebTest.cpp
  LIBS veltrana_pageview Qt6::Network Qt6::Test)
