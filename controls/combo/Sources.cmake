target_sources(veltrana_controls PRIVATE
  combo/ComboModel.cpp combo/ComboModel.h
  combo/Combo.cpp combo/Combo.h
  combo/DropBelow.cpp combo/DropBelow.h)

veltrana_test(controls_combo_rules_tests
  SOURCES combo/tests/ComboModelTest.cpp
  LIBS veltrana_controls)

veltrana_test(controls_combo_tests GUI
  SOURCES combo/tests/ComboTest.cpp
  LIBS veltrana_controls Qt6::Test)
