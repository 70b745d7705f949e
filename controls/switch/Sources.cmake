target_sources(veltrana_skin_controls PRIVATE
  switch/SwitchGlide.cpp switch/SwitchGlide.h
  switch/oCheckBox.cpp switch/oCheckBox.h)

veltrana_test(controls_switch_tests GUI
  SOURCES switch/tests/SwitchTest.cpp
  LIBS veltrana_skin_controls Qt6::Test)
