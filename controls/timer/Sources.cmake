target_sources(veltrana_controls PRIVATE
  timer/mTimer.cpp timer/mTimer.h)

veltrana_test(controls_timer_tests
  SOURCES timer/tests/mTimerTest.cpp
  LIBS veltrana_controls Qt6::Test)
