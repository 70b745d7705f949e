target_sources(veltrana_controls PRIVATE
  frame/FrameComposer.cpp frame/FrameComposer.h
  frame/FrmAppManager_Shadow.cpp frame/FrmAppManager_Shadow.h
  frame/LayeredFrame.cpp frame/LayeredFrame.h)

veltrana_test(controls_frame_tests GUI
  SOURCES frame/tests/FrameComposerTest.cpp frame/tests/FrmAppManagerShadowTest.cpp
  LIBS veltrana_controls veltrana_resources)

veltrana_benchmark(frame_compose_bench
  SOURCES frame/bench/FrameComposeBench.cpp
  LIBS veltrana_controls veltrana_resources)

# The move and size loops driven by synthetic pointer input, on an X display of the test program's
# own: no other test moves its pointer meanwhile.
pkg_check_modules(FRAME_XTST IMPORTED_TARGET xtst)
if(FRAME_XTST_FOUND)
  veltrana_test(controls_frame_loop_tests OWN_DISPLAY
    SOURCES frame/tests/FrameLoopsTest.cpp
    LIBS veltrana_controls veltrana_resources PkgConfig::FRAME_XTST)
endif()

# Minimising the app manager's frame on an X display of the test program's own, with and
# without a window manager.
pkg_check_modules(FRAME_X11 IMPORTED_TARGET x11)
if(FRAME_X11_FOUND)
  veltrana_test(controls_frame_minimise_tests OWN_DISPLAY
    SOURCES frame/tests/AppManagerMinimiseTest.cpp
    LIBS veltrana_controls veltrana_resources PkgConfig::FRAME_X11)
endif()
