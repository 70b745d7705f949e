# The night and eye-care tint over the main window.
target_sources(veltrana_pageview PRIVATE
  tint/TintFade.cpp tint/TintFade.h
  tint/FrmBrowserMode.cpp tint/FrmBrowserMode.h)
