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
