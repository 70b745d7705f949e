# The picture codecs: PNG reader and writer with the own inflate, GIF, ICO/CUR and BMP readers.
target_sources(veltrana_imaging PRIVATE
  codecs/CodecRegistration.cpp
  codecs/DibPixelTarget.cpp
  codecs/GifDecoder.cpp
  codecs/IcoDecoder.cpp
  codecs/Inflate.cpp
  codecs/PngDecoder.cpp
  codecs/PngEncoder.cpp
  codecs/PngRowStream.cpp
  codecs/PngScanlines.cpp
  codecs/SystemZlib.cpp
  codecs/ZlibInflateStream.cpp codecs/ZlibInflateStream.h
  codecs/cBMPparser.cpp
  codecs/cGIFparser.cpp
  codecs/cICOparser.cpp
  codecs/cPNGparser.cpp
  codecs/cPNGwriter.cpp
)

veltrana_test(imaging_codec_tests
  SOURCES
    codecs/tests/InflateTest.cpp
    codecs/tests/PngSuiteTest.cpp
    codecs/tests/PngReaderTest.cpp
    codecs/tests/PngWriterTest.cpp
    codecs/tests/GifReaderTest.cpp
    codecs/tests/IcoReaderTest.cpp
    codecs/tests/CodecDispatchTest.cpp
    codecs/tests/RobustnessTest.cpp
  LIBS veltrana_imaging)
if(TARGET imaging_codec_tests)
  # libpng is the reference decoder of the PngSuite comparison (tests only).
  find_package(PNG REQUIRED)
  target_link_libraries(imaging_codec_tests PRIVATE PNG::PNG)
  target_compile_definitions(imaging_codec_tests PRIVATE
    CODEC_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/codecs/tests/data")
endif()

veltrana_benchmark(imaging_codec_bench
  SOURCES codecs/bench/PngDecodeBench.cpp
  LIBS veltrana_imaging)
if(TARGET imaging_codec_bench)
  find_package(PNG REQUIRED)
  target_link_libraries(imaging_codec_bench PRIVATE PNG::PNG)
  # libspng is a second yardstick when installed (Debian's libspng-dev).
  find_path(SPNG_INCLUDE_DIR spng.h)
  find_library(SPNG_LIBRARY spng)
  if(SPNG_INCLUDE_DIR AND SPNG_LIBRARY)
    target_include_directories(imaging_codec_bench PRIVATE ${SPNG_INCLUDE_DIR})
    target_link_libraries(imaging_codec_bench PRIVATE ${SPNG_LIBRARY})
    target_compile_definitions(imaging_codec_bench PRIVATE VELTRANA_BENCH_SPNG)
  endif()
endif()
