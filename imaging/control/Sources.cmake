# The skinned image control and its design-time page: widgets, so a library of their own beside
# the GUI-free toolkit.
add_library(veltrana_imaging_control STATIC
  control/GdiKeeper.cpp control/GdiKeeper.h
  control/InputCodes.cpp control/InputCodes.h
  control/ICrossComm.h
  control/PngImage.cpp control/PngImage.h
  control/ScreenPaint.cpp control/ScreenPaint.h
  control/PngImageClock.h
  control/PngImageDraw.cpp
  control/PngImageLive.cpp
  control/PngImagePersist.cpp
  control/PngImagePropertyBag.h
  control/PngImageSettings.cpp control/PngImageSettings.h
  control/SkinResource.cpp control/SkinResource.h
  control/SystemClock.cpp control/SystemClock.h
  control/TranslateColor.cpp control/TranslateColor.h
  control/cCrossComm.cpp control/cCrossComm.h
  control/ppgSourceImage.cpp control/ppgSourceImage.h)
target_include_directories(veltrana_imaging_control PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(veltrana_imaging_control PUBLIC veltrana_imaging Qt6::Widgets
                                               PRIVATE veltrana_warnings)

veltrana_test(imaging_control_tests GUI
  SOURCES
    control/tests/SteppedClock.h
    control/tests/ControlFixture.h
    control/tests/PropertiesTest.cpp
    control/tests/DrawTest.cpp
    control/tests/HitTest.cpp
    control/tests/FadeHoverTest.cpp
    control/tests/CrossCommTest.cpp
    control/tests/SettingsTest.cpp
    control/tests/PropertyPageTest.cpp
    control/tests/PictureSourceTest.cpp
    control/tests/ScreenPaintTest.cpp
  LIBS veltrana_imaging_control veltrana_resources Qt6::Test)
# Skipped while the drawing layer is switched off: a ctest test of its own, so that its skip shows.
veltrana_tests_alone(imaging_control_tests CrossCommTest.OneKeeperPerTopLevelWindowEndsTheLayerLater)

veltrana_benchmark(imaging_control_bench
  SOURCES control/tests/ControlBenchmark.cpp
  LIBS veltrana_imaging_control)
