veltrana_library(veltrana_mainwindow
  SOURCES form/frmPage.cpp form/frmPage.h
  LIBS veltrana_mainwindow_rules veltrana_pageview veltrana_panels veltrana_controls
       veltrana_imaging_control Qt6::Core Qt6::Gui Qt6::Widgets)
set_target_properties(veltrana_mainwindow PROPERTIES AUTOMOC ON)

veltrana_test(mainwindow_form_tests GUI
  SOURCES form/tests/frmPageTest.cpp ${PROJECT_SOURCE_DIR}/pageview/tests/FakePageEngine.h
  LIBS veltrana_mainwindow Qt6::Test)
