target_sources(veltrana_shell PRIVATE
  frame/MainFramePages.h
  frame/StandInPage.cpp frame/StandInPage.h
  frame/StandInPages.cpp frame/StandInPages.h
  frame/frmMain.cpp frame/frmMain.h
  frame/frmMain_Shadow.cpp frame/frmMain_Shadow.h)
target_link_libraries(veltrana_shell PUBLIC veltrana_controls veltrana_imaging_control)

veltrana_test(shell_frame_tests GUI
  SOURCES frame/tests/frmMainTest.cpp frame/tests/frmMainShadowTest.cpp
  LIBS veltrana_shell veltrana_resources)
