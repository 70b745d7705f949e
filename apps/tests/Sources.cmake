# The sample program app: the example for extension authors and the app of the end-to-end tests.
if(VELTRANA_BUILD_TESTS)
  add_executable(veltrana_sample_app tests/sampleapp/SampleApp.cpp)
  target_include_directories(veltrana_sample_app PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(veltrana_sample_app PRIVATE veltrana_platform Qt6::Core veltrana_warnings)
  set_target_properties(veltrana_sample_app PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/apps)
endif()

veltrana_test(apps_tests GUI
  SOURCES tests/AppFolders.h tests/AppLoaderTest.cpp tests/AppBoxTest.cpp tests/AppManagerTest.cpp tests/AppManagerFaceTest.cpp
  LIBS veltrana_apps veltrana_imaging veltrana_resources Qt6::Test)
