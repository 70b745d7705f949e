# Image toolkit core: the alpha bitmap, its rendering and effects, zlib and "GDI+" access.
target_sources(veltrana_imaging PRIVATE
  core/c32bppDIB.cpp core/c32bppDIB.h
  core/c32bppDIBTransfer.cpp
  core/cGDIPlus.cpp core/cGDIPlus.h
  core/DeviceContext.h
  core/ImageReaders.cpp core/ImageReaders.h
  core/ImageRoutines.cpp core/ImageRoutines.h
  core/ZlibAccess.cpp core/ZlibAccess.h)
target_link_libraries(veltrana_imaging PUBLIC ${CMAKE_DL_LIBS})

veltrana_test(imaging_core_tests
  SOURCES
    core/tests/StorageTest.cpp
  LIBS veltrana_imaging)
