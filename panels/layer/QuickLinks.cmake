# The quick-link editor with its pick list, the quick-link tile menu and the four-way menu.
target_sources(veltrana_panels PRIVATE
  layer/LayerTicker.h
  layer/QuickLinkPictures.cpp layer/QuickLinkPictures.h
  layer/QuickLinkSlots.cpp layer/QuickLinkSlots.h)
# The pick list shows history rows and reads the browsing-data tables.
target_link_libraries(veltrana_panels PUBLIC veltrana_lists)

veltrana_test(panels_quicklinks_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/QuickLinkEditorTest.cpp
          layer/tests/QuickMenusTest.cpp
  LIBS veltrana_panels veltrana_imaging Qt6::Test)

# Pictures of the quick-link cards over the stand-in host, for looking at them (not part of the suite).
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(panels_quicklinks_shots layer/tests/QuickLinkShots.cpp layer/tests/StandInHost.h)
  target_include_directories(panels_quicklinks_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(panels_quicklinks_shots PRIVATE veltrana_panels veltrana_imaging veltrana_warnings)
  set_target_properties(panels_quicklinks_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

# End to end: a quick link set in the editor gets its picture from the real screenshot worker,
# started by the real manager, for a page served on 127.0.0.1, and the start panel's tile shows it.
if(VELTRANA_BUILD_TESTS)
  veltrana_test(panels_quicklinks_road_tests GUI
    SOURCES layer/tests/QuickLinkRoadTest.cpp layer/tests/StandInHost.h layer/tests/LayerFixture.h
            ${PROJECT_SOURCE_DIR}/companions/screenshot/tests/PageServer.cpp
            ${PROJECT_SOURCE_DIR}/companions/screenshot/tests/PageServer.h
    LIBS veltrana_panels veltrana_imaging veltrana_quicklink veltrana_companions_common veltrana_companions_testkit
         Qt6::Network Qt6::Test)
  if(TARGET panels_quicklinks_road_tests)
    target_include_directories(panels_quicklinks_road_tests PRIVATE ${PROJECT_SOURCE_DIR}/companions/screenshot/tests)
    add_dependencies(panels_quicklinks_road_tests VeltranaManager VeltranaScreenshot)
  endif()
endif()
