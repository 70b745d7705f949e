target_sources(veltrana_controls PRIVATE
  window/WindowUtils.cpp window/WindowUtils.h
  window/PointerQuery.cpp
  window/CompositorWatch.cpp window/CompositorWatch.h
  window/FileListTexts.cpp window/FileListTexts.h
  window/FirstPictureHold.cpp window/FirstPictureHold.h)
# The pointer is read from the X display itself (also while the window manager holds it); the
# compositing manager is followed through the display's selection-owner reports (XFixes).
# A window's first picture is followed to the server on the toolkit's own connection (xcb).
pkg_check_modules(WINDOW_XFIXES REQUIRED IMPORTED_TARGET xfixes)
pkg_check_modules(WINDOW_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(veltrana_controls PUBLIC PkgConfig::XI PkgConfig::WINDOW_XFIXES PkgConfig::WINDOW_XCB)

veltrana_test(controls_window_tests GUI
  SOURCES window/tests/WindowUtilsTest.cpp window/tests/FileListTextsTest.cpp
          window/tests/FirstPictureHoldTest.cpp
  LIBS veltrana_controls Qt6::Test)
# Skipped where the display puts the window elsewhere: a ctest test of its own, so that its skip
# shows.
veltrana_tests_alone(controls_window_tests TouchRightClick.ClicksTheWidgetUnderThePoint)
