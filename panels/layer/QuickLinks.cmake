# The quick-link editor with its pick list, the quick-link tile menu and the four-way menu.
target_sources(veltrana_panels PRIVATE
  layer/nMenuQlEdit.cpp
  layer/nMenuQuickMenus.cpp
  layer/LayerTicker.h
  layer/QuickLinkPictures.cpp layer/QuickLinkPictures.h)
# The pick list shows history rows and reads the browsing-data tables.
target_link_libraries(veltrana_panels PUBLIC veltrana_lists)

veltrana_test(panels_quicklinks_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/QuickLinkEditorTest.cpp
          layer/tests/QuickMenusTest.cpp
  LIBS veltrana_panels veltrana_imaging Qt6::Test)
