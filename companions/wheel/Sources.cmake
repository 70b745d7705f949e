# The manager's mouse-wheel relay (XInput2 raw button events on the root window).
veltrana_library(veltrana_wheel
  SOURCES wheel/WheelRelay.cpp wheel/WheelRelay.h
  LIBS Qt6::Core PkgConfig::XI)

# The tests inject wheel clicks through XTest.
pkg_check_modules(XTST IMPORTED_TARGET xtst)
if(XTST_FOUND)
  veltrana_test(companions_wheel_tests
    SOURCES wheel/tests/WheelRelayTest.cpp
    LIBS veltrana_wheel veltrana_platform Qt6::Test PkgConfig::XTST)
endif()
