# The start panel (quick-link tiles) and the error panel (reload, network repair).
target_sources(veltrana_pageview PRIVATE
  panels/StartPanelLayout.cpp panels/StartPanelLayout.h
  panels/StartPanel.cpp panels/StartPanel.h
  panels/ErrorPanel.cpp panels/ErrorPanel.h
  panels/RepairProgress.cpp panels/RepairProgress.h
  panels/mWNPanels.cpp)
target_link_libraries(veltrana_pageview PUBLIC veltrana_quicklink)
