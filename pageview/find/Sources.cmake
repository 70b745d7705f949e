# Find in the page (highlight every match).
target_sources(veltrana_pageview PRIVATE
  find/PageFind.cpp find/PageFind.h)
