# Image toolkit core: the alpha bitmap, its rendering and effects, zlib and "GDI+" access.
target_sources(veltrana_imaging PRIVATE
  core/c32bppDIB.cpp core/c32bppDIB.h
  core/c32bppDIBEffects.cpp
  core/c32bppDIBPixels.cpp
  core/c32bppDIBRender.cpp
  core/c32bppDIBTransfer.cpp
  core/cCDECL.cpp core/cCDECL.h
  core/cGDIPlus.cpp core/cGDIPlus.h
  core/DeviceContext.h
  core/ImageReaders.cpp core/ImageReaders.h
  core/ImageRoutines.cpp core/ImageRoutines.h
  core/ExactDivide255.h
  core/OwnRenderer.cpp core/OwnRenderer.h core/PreparedCopy.h
  core/ZlibAccess.cpp core/ZlibAccess.h)
target_link_libraries(veltrana_imaging PUBLIC ${CMAKE_DL_LIBS})

veltrana_test(imaging_core_tests
  SOURCES
    core/tests/PixelFixtures.h
    core/tests/EffectsTest.cpp
    core/tests/LoadTest.cpp
    core/tests/PixelsTest.cpp
    core/tests/RenderTest.cpp
    core/tests/RoutinesTest.cpp
    core/tests/StorageTest.cpp
    core/tests/ZlibAndGdiPlusTest.cpp
    core/tests/data/core_tests.qrc
  LIBS veltrana_imaging)
# Skipped on a processor without AVX2: a ctest test of its own, so that its skip shows.
veltrana_tests_alone(imaging_core_tests Blend.VectorDivisionBy255IsExactForEverySixteenBitValue)

veltrana_benchmark(imaging_core_bench
  SOURCES core/tests/RenderBenchmark.cpp
  LIBS veltrana_imaging)
