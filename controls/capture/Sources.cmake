target_sources(veltrana_controls PRIVATE
  capture/mScreenshot.cpp capture/mScreenshot.h)

veltrana_test(controls_capture_tests GUI
  SOURCES capture/tests/mScreenshotTest.cpp
  LIBS veltrana_controls)
