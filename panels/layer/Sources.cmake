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
