target_sources(veltrana_panels PRIVATE
  layer/nMenu.cpp layer/nMenu.h
  layer/nMenuMsgBox.cpp
  layer/nMenuNotice.cpp
  layer/nMenuCards.cpp
  layer/CardPictures.cpp layer/CardPictures.h
  layer/PictureBox.cpp layer/PictureBox.h)

veltrana_test(panels_layer_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/LayerProtocolTest.cpp layer/tests/MessageBoxTest.cpp
          layer/tests/NoticeTest.cpp layer/tests/CardsTest.cpp
  LIBS veltrana_panels veltrana_imaging Qt6::Test)

# Pictures of every card over the stand-in host, for looking at them (not part of the suite).
if(VELTRANA_BUILD_TESTS)
  add_executable(panels_layer_shots layer/tests/LayerShots.cpp layer/tests/StandInHost.h)
  target_include_directories(panels_layer_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(panels_layer_shots PRIVATE veltrana_panels veltrana_imaging veltrana_warnings)
  set_target_properties(panels_layer_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

veltrana_benchmark(panels_layer_bench
  SOURCES layer/bench/LayerBench.cpp layer/tests/StandInHost.h
  LIBS veltrana_panels veltrana_imaging)
