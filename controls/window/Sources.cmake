target_sources(veltrana_controls PRIVATE
  window/WindowUtils.cpp window/WindowUtils.h
  window/PointerQuery.cpp
  window/CompositorWatch.cpp window/CompositorWatch.h
  window/FileListTexts.cpp window/FileListTexts.h)
# The pointer is read from the X display itself (also while the window manager holds it); the
# compositing manager is followed through the display's selection-owner reports (XFixes).
pkg_check_modules(WINDOW_XFIXES REQUIRED IMPORTED_TARGET xfixes)
target_link_libraries(veltrana_controls PUBLIC PkgConfig::XI PkgConfig::WINDOW_XFIXES)

veltrana_test(controls_window_tests GUI
  SOURCES window/tests/WindowUtilsTest.cpp window/tests/FileListTextsTest.cpp
  LIBS veltrana_controls)
