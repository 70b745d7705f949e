veltrana_library(veltrana_mainwindow
  SOURCES form/frmPage.cpp form/frmPageTabs.cpp form/frmPageRouting.cpp form/frmPageDownloads.cpp form/frmPage.h form/FormLooks.h form/Easing.cpp form/Easing.h form/FavouriteStar.cpp form/FavouriteStar.h
          form/SearchRule.cpp form/SearchRule.h
  LIBS veltrana_mainwindow_rules veltrana_pageview veltrana_panels veltrana_lists veltrana_shell veltrana_platform veltrana_controls
       veltrana_imaging_control Qt6::Core Qt6::Gui Qt6::Widgets)
set_target_properties(veltrana_mainwindow PROPERTIES AUTOMOC ON)

veltrana_test(mainwindow_form_tests GUI
  SOURCES form/tests/frmPageTest.cpp form/tests/EasingTest.cpp form/tests/FavouriteStarTest.cpp form/tests/SearchRuleTest.cpp ${PROJECT_SOURCE_DIR}/pageview/tests/FakePageEngine.h
  LIBS veltrana_mainwindow Qt6::Test)

# Pictures of the form with one, five and twenty tabs, for looking at it (not part of the suite).
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(mainwindow_form_shots form/tests/FormShots.cpp)
  target_include_directories(mainwindow_form_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(mainwindow_form_shots PRIVATE veltrana_mainwindow veltrana_resources veltrana_page_server veltrana_warnings
                                                      Qt6::Network)
  set_target_properties(mainwindow_form_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

veltrana_test(mainwindow_form_web_tests GUI GROUP_SIZE 1
  SOURCES form/tests/frmPageWebTest.cpp
  LIBS veltrana_mainwindow veltrana_page_server Qt6::Network Qt6::Test)
