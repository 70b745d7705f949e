target_sources(veltrana_skin_controls PRIVATE
  button/ButtonSkin.cpp button/ButtonSkin.h
  button/mButton.cpp button/mButton.h)

veltrana_test(controls_button_rules_tests
  SOURCES button/tests/ButtonSkinTest.cpp
  LIBS veltrana_skin_controls)

veltrana_test(controls_button_tests GUI
  SOURCES button/tests/mButtonTest.cpp
  LIBS veltrana_skin_controls Qt6::Test)
