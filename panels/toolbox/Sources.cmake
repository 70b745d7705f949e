# The tool box with its zoom slider, find bar and browse-mode strip, and the search-engine
# chooser: cards of the panel layer.
target_sources(veltrana_panels PRIVATE
  toolbox/nMenuToolBox.cpp
  toolbox/nMenuFindBar.cpp
  toolbox/nMenuSearchChooser.cpp
  toolbox/ToolPictures.cpp toolbox/ToolPictures.h
  toolbox/PlainImage.cpp toolbox/PlainImage.h
  toolbox/HotLabel.cpp toolbox/HotLabel.h)

veltrana_test(panels_toolbox_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h toolbox/tests/ToolBoxTest.cpp
  LIBS veltrana_panels veltrana_imaging Qt6::Test)

# The cards over a real page container showing pages served on 127.0.0.1.
veltrana_test(panels_toolbox_web_tests GUI
  SOURCES toolbox/tests/ToolBoxWebTest.cpp
          ${PROJECT_SOURCE_DIR}/pageview/tests/LocalPageServer.cpp
          ${PROJECT_SOURCE_DIR}/pageview/tests/LocalPageServer.h
  LIBS veltrana_panels veltrana_pageview veltrana_imaging veltrana_resources
       Qt6::Network Qt6::Test Qt6::WebEngineWidgets)

# The tool box follows the real pointer on the shared test display (its hover watch reads the
# cursor): no other test may move the pointer meanwhile.
if(TARGET panels_toolbox_web_tests)
  set(toolbox_serial_file ${CMAKE_CURRENT_BINARY_DIR}/toolbox_serial_tests.cmake)
  file(WRITE ${toolbox_serial_file}
    "set_tests_properties([=[ToolBoxWebTest.ZoomFindAndBrowseModeReachTheServedPage]=] [=[ToolBoxWebTest.ChooserNamesTheClickedEngine]=] PROPERTIES RUN_SERIAL TRUE)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${toolbox_serial_file})
endif()
