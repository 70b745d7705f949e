target_sources(veltrana_controls PRIVATE
  textbox/mTextBox.cpp textbox/mTextBox.h)

veltrana_test(controls_textbox_tests GUI
  SOURCES textbox/tests/mTextBoxTest.cpp
  LIBS veltrana_controls Qt6::Test)
