target_sources(veltrana_controls PRIVATE
  option/OptionLayout.cpp option/OptionLayout.h
  option/mOptBtn.cpp option/mOptBtn.h)

veltrana_test(controls_option_rules_tests
  SOURCES option/tests/OptionLayoutTest.cpp
  LIBS veltrana_controls)

veltrana_test(controls_option_tests GUI
  SOURCES option/tests/mOptBtnTest.cpp option/tests/OptionDropDownTest.cpp
  LIBS veltrana_controls veltrana_resources Qt6::Test)
