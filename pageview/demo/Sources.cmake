# A small program that shows the container with a local page (for looking at it, and for
# taking a picture of it under Xvfb). Not part of the program folder.
veltrana_program(pageview_demo
  SOURCES demo/PageViewDemo.cpp
  LIBS veltrana_pageview)
set_target_properties(pageview_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/demo)
