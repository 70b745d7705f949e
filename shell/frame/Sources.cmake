target_sources(veltrana_shell PRIVATE
  frame/MainFramePages.h
  frame/frmMain.cpp frame/frmMain.h
  frame/frmMain_Shadow.cpp frame/frmMain_Shadow.h)
target_link_libraries(veltrana_shell PUBLIC veltrana_controls veltrana_imaging_control)

veltrana_test(shell_frame_tests GUI
  SOURCES frame/tests/frmMainTest.cpp frame/tests/frmMainShadowTest.cpp frame/tests/QuietFrameTest.cpp
    frame/tests/StandInPage.cpp frame/tests/StandInPages.cpp
  LIBS veltrana_shell veltrana_resources Qt6::Test)

# The frame on an X display of the tests' own (started by the test program), where they run a
# compositing manager and a window manager without disturbing the tests that share a display.
if(VELTRANA_BUILD_TESTS)
  pkg_check_modules(FRAME_DISPLAY_X11 REQUIRED IMPORTED_TARGET x11 xtst)
endif()
veltrana_test(shell_frame_display_tests OWN_DISPLAY
  SOURCES frame/tests/FrameOnItsOwnDisplayTest.cpp frame/tests/StandInPage.cpp frame/tests/StandInPages.cpp
  LIBS veltrana_shell veltrana_resources PkgConfig::FRAME_DISPLAY_X11)
