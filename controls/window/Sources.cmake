target_sources(veltrana_controls PRIVATE
  window/WindowUtils.cpp window/WindowUtils.h
  window/PointerQuery.cpp)
# The pointer is read from the X display itself (also while the window manager holds it).
target_link_libraries(veltrana_controls PUBLIC PkgConfig::XI)

veltrana_test(controls_window_tests GUI
  SOURCES window/tests/WindowUtilsTest.cpp
  LIBS veltrana_controls)
