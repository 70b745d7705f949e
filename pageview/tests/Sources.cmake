# The tests' page server on 127.0.0.1, compiled once for the test and benchmark programs that
# serve pages (it is built only for those).
add_library(veltrana_page_server STATIC EXCLUDE_FROM_ALL tests/LocalPageServer.cpp tests/LocalPageServer.h)
target_include_directories(veltrana_page_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(veltrana_page_server PUBLIC Qt6::Network PRIVATE veltrana_warnings)

veltrana_test(pageview_tests GUI
  SOURCES
    tests/FakePageEngine.h
    tests/DownloadLinksTest.cpp
    tests/PageDownloadGateTest.cpp
    tests/StoreLinksTest.cpp
    tests/mWNTest.cpp
    tests/mWBTest.cpp
    tests/SlidePictureTest.cpp
    tests/ShelvedPictureTest.cpp
    tests/PageFeaturesTest.cpp
    tests/RepairProgressTest.cpp
    tests/PageDialogGateTest.cpp
  LIBS veltrana_pageview Qt6::Test)
# Skipped where the display names no active window: a ctest test of its own, so that its skip
# shows.
veltrana_tests_alone(pageview_tests PageViewTest.TabOnViewTakesTheKeyboardBack)

veltrana_test(pageview_web_tests GUI GROUP_SIZE 3
  SOURCES
    tests/WebPagesTest.cpp
    tests/ProfileDataTest.cpp
    tests/PageFeaturesWebTest.cpp
    tests/EarlyLoadWebTest.cpp
    tests/EngineFoldersWebTest.cpp
  LIBS veltrana_pageview veltrana_page_server Qt6::Network Qt6::Test)
# It watches the web engine start in its process and changes the process's environment for good:
# a process of its own.
veltrana_tests_alone(pageview_web_tests EngineFolders.PointIntoTheProgramFolderBeforeTheEngineStartsAndStaySo)
