# Right-button gesture, touch long press and smooth scrolling.
target_sources(veltrana_pageview PRIVATE
  gestures/SmoothScroll.cpp gestures/SmoothScroll.h
  gestures/mWNPointer.cpp)
