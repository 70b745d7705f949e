# The look sheet: every control in its states on one picture, built with the benchmarks.
if(VELTRANA_BUILD_BENCHMARKS)
  add_executable(control_sheet sheet/ControlSheet.cpp)
  target_include_directories(control_sheet PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(control_sheet PRIVATE veltrana_quicklink veltrana_resources veltrana_warnings)
  set_target_properties(control_sheet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
