# The screenshot worker: a page picture for the browser's quick-link and history tiles.
veltrana_library(veltrana_screenshot
  SOURCES
    screenshot/FrmMain.cpp screenshot/FrmMain.h
    screenshot/ScreenshotPage.cpp screenshot/ScreenshotPage.h
    screenshot/ScreenshotRequest.cpp screenshot/ScreenshotRequest.h
  LIBS veltrana_platform Qt6::WebEngineWidgets)

veltrana_test(companions_screenshot_tests GUI GROUP_SIZE 3
  SOURCES
    screenshot/tests/ScreenshotRequestTest.cpp
    screenshot/tests/ScreenshotWorkerTest.cpp
    screenshot/tests/PageServer.cpp screenshot/tests/PageServer.h
  LIBS veltrana_screenshot Qt6::Network Qt6::Test)

veltrana_program(VeltranaScreenshot
  SOURCES screenshot/main.cpp
  LIBS veltrana_screenshot veltrana_companions_common)

veltrana_test(companions_screenshot_road_tests
  SOURCES
    screenshot/tests/ScreenshotRoadTest.cpp
    screenshot/tests/PageServer.cpp screenshot/tests/PageServer.h
  LIBS veltrana_companions_common veltrana_companions_testkit Qt6::Network Qt6::Gui)
if(TARGET companions_screenshot_road_tests)
  add_dependencies(companions_screenshot_road_tests VeltranaManager VeltranaScreenshot)
endif()

if(TARGET veltrana_companions_testkit)
  veltrana_benchmark(companions_screenshot_bench
    SOURCES
      screenshot/bench/ScreenshotBench.cpp
      screenshot/tests/PageServer.cpp screenshot/tests/PageServer.h
    LIBS veltrana_companions_common veltrana_companions_testkit Qt6::Network)
  if(TARGET companions_screenshot_bench)
    target_include_directories(companions_screenshot_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/screenshot/tests)
    add_dependencies(companions_screenshot_bench VeltranaManager VeltranaScreenshot)
  endif()
endif()

# Tests that end the manager watch the whole machine's process list: they run alone, so that no
# other test's manager keeps the worker alive.
veltrana_tests_serial(companions_screenshot_road_tests ScreenshotRoad.WorkerEndsWithTheManagerBeforeThePageSettles)
