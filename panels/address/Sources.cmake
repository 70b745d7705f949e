# The address box, its text menu, the history drop-down and the bookmark card: their classes
# live in layer/ beside the other cards; what needs no widget lives in address/.
target_sources(veltrana_panels PRIVATE
  address/UrlSuggestions.cpp address/UrlSuggestions.h
  address/FavoriteTag.cpp address/FavoriteTag.h
  address/FavoriteEdits.cpp address/FavoriteEdits.h
  address/AddressPictures.cpp address/AddressPictures.h
  address/EventHook.h address/README.md)
target_link_libraries(veltrana_panels PUBLIC veltrana_lists veltrana_shell veltrana_resources)

veltrana_test(panels_address_tests GUI
  SOURCES address/tests/SuggestionsTest.cpp address/tests/FavoriteTagTest.cpp
          layer/tests/UrlBoxTest.cpp layer/tests/HistoryCardTest.cpp layer/tests/BookmarkCardTest.cpp
          layer/tests/AddressFixture.h layer/tests/StandInHost.h layer/tests/LayerFixture.h
  LIBS veltrana_panels veltrana_imaging Qt6::Test)

veltrana_benchmark(panels_address_bench
  SOURCES address/bench/SuggestionsBench.cpp
  LIBS veltrana_panels)

# Pictures of the three cards over the stand-in host, for looking at them (not part of the suite).
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(panels_address_shots address/tests/AddressShots.cpp layer/tests/StandInHost.h)
  target_include_directories(panels_address_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(panels_address_shots PRIVATE veltrana_panels veltrana_imaging Qt6::Test veltrana_warnings)
  set_target_properties(panels_address_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

# The text menu works on the display's clipboard, which every test on the shared test display
# can change: that test runs alone.
veltrana_tests_serial(panels_address_tests UrlBoxTest.MenuCommandsWorkOnTheSelectionAndTheClipboard)
# Compiled on its own in the tests' units: its helpers share the address box test's names.
set_source_files_properties(layer/tests/BookmarkCardTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
