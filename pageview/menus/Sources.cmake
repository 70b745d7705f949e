# The page view's own context menus, the copy history and the page commands.
target_sources(veltrana_pageview PRIVATE
  menus/CopyHistory.h
  menus/PageMenus.cpp menus/PageMenus.h
  menus/mWNMenus.cpp)
target_link_libraries(veltrana_pageview PUBLIC Qt6::Network)
# Printing through the system's print dialog when a printer is there.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(veltrana_pageview PUBLIC Qt6::PrintSupport)
