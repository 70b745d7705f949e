# The welcome page: rules without widgets, the Home, History and Navigation sub-pages, the form.
veltrana_library(veltrana_welcome_rules
  SOURCES welcome/WelcomeRules.cpp welcome/WelcomeRules.h
  LIBS Qt6::Core)

veltrana_library(veltrana_welcome
  SOURCES welcome/FrmWelPage.cpp welcome/FrmWelPage.h welcome/mWelpage.cpp welcome/mWelpage.h
          welcome/WelcomeSubPage.cpp welcome/WelcomeSubPage.h
          welcome/mWelHistory.cpp welcome/mWelHistory.h
          welcome/mWelNavigate.cpp welcome/mWelNavigate.h
          welcome/mWelNavigateCmd.cpp welcome/mWelNavigateCmd.h
          welcome/WelcomePictures.cpp welcome/WelcomePictures.h
          welcome/WeatherSource.cpp welcome/WeatherSource.h
          welcome/WelcomeFrameLink.cpp welcome/WelcomeFrameLink.h
  LIBS veltrana_welcome_rules veltrana_shell veltrana_imaging_control veltrana_resources
       veltrana_quicklink Qt6::Widgets Qt6::Network Qt6::WebEngineCore)
set_target_properties(veltrana_welcome PROPERTIES AUTOMOC ON)

veltrana_test(welcome_rules_tests
  SOURCES welcome/tests/WelcomeRulesTest.cpp
  LIBS veltrana_welcome_rules)

veltrana_test(welcome_page_tests GUI GROUP_SIZE 3
  SOURCES welcome/tests/FrmWelPageTest.cpp welcome/tests/HomePageTest.cpp welcome/tests/WeatherTest.cpp
          welcome/tests/WelcomeInFrameTest.cpp welcome/tests/WelcomeFixture.h
          welcome/tests/HistoryPageTest.cpp welcome/tests/NavigatePageTest.cpp welcome/tests/ProductLogoTest.cpp
  LIBS veltrana_welcome veltrana_resources Qt6::Test)

# Pictures of the welcome page, for looking at it (not part of the suite).
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(welcome_shots welcome/tests/WelcomeShots.cpp)
  target_include_directories(welcome_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(welcome_shots PRIVATE veltrana_welcome veltrana_resources veltrana_warnings)
  set_target_properties(welcome_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(welcome_shots PRIVATE VELTRANA_PROGRAM_DIR="${VELTRANA_PROGRAM_DIR}")
endif()

# Start-up figures of the welcome page (prints milliseconds and memory; not part of the suite).
if(VELTRANA_BUILD_BENCHMARKS)
  add_executable(welcome_start_timing welcome/bench/WelcomeStartTiming.cpp)
  target_include_directories(welcome_start_timing PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(welcome_start_timing PRIVATE veltrana_welcome veltrana_resources veltrana_warnings)
  target_compile_definitions(welcome_start_timing PRIVATE VELTRANA_PROGRAM_DIR="${VELTRANA_PROGRAM_DIR}")
  set_target_properties(welcome_start_timing PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
