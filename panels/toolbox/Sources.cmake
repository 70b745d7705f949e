# The pictures and small controls of the tool box and the search-engine chooser (the cards
# themselves are under layer/).
target_sources(veltrana_panels PRIVATE
  toolbox/ToolPictures.cpp toolbox/ToolPictures.h
  toolbox/PlainImage.cpp toolbox/PlainImage.h
  toolbox/HotLabel.cpp toolbox/HotLabel.h)

veltrana_test(panels_toolbox_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/ToolBoxTest.cpp
  LIBS veltrana_panels veltrana_imaging Qt6::Test)

# The cards over a real page container showing pages served on 127.0.0.1.
# The tool box follows the real pointer (its hover watch reads the cursor): the tests run on an X
# display of their own, where no other test moves the pointer.
veltrana_test(panels_toolbox_web_tests OWN_DISPLAY
  SOURCES layer/tests/ToolBoxWebTest.cpp
  LIBS veltrana_page_server veltrana_panels veltrana_pageview veltrana_imaging veltrana_resources
       Qt6::Network Qt6::Test Qt6::WebEngineWidgets)

