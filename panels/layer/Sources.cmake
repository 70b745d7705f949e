target_sources(veltrana_panels PRIVATE
  layer/nMenu.cpp layer/nMenu.h
  layer/WaitingOpenings.cpp layer/WaitingOpenings.h
  layer/LayerCard.cpp layer/LayerCard.h
  layer/LayerCards.cpp layer/LayerCards.h
  layer/MessageBoxCard.cpp layer/MessageBoxCard.h
  layer/NoticeBar.cpp layer/NoticeBar.h
  layer/PagePropsCard.cpp layer/PagePropsCard.h
  layer/PrivacyBanner.cpp layer/PrivacyBanner.h
  layer/SettingsTip.cpp layer/SettingsTip.h
  layer/ThemeHint.cpp layer/ThemeHint.h
  layer/ToolBoxCard.cpp layer/ToolBoxFindBar.cpp layer/ToolBoxCard.h
  layer/SearchChooserCard.cpp layer/SearchChooserCard.h
  layer/DownloadPanel.cpp layer/DownloadPanelItems.cpp layer/DownloadPanel.h
  layer/NewDownloadCard.cpp layer/NewDownloadCard.h
  layer/NewDownloadParts.cpp layer/NewDownloadParts.h
  layer/AddressBoxCard.cpp layer/AddressBoxCard.h
  layer/HistoryCard.cpp layer/HistoryCard.h
  layer/BookmarkCard.cpp layer/BookmarkCard.h
  layer/QuickLinkEditor.cpp layer/QuickLinkEditor.h
  layer/TileMenu.cpp layer/TileMenu.h
  layer/FourWayMenu.cpp layer/FourWayMenu.h
  layer/AppBoxPanel.cpp layer/AppBoxPanel.h
  layer/InstallCard.cpp layer/InstallCardInput.cpp layer/InstallCard.h
  layer/InstallCardPlace.cpp layer/InstallCardPlace.h
  layer/LoginCard.cpp layer/LoginCard.h
  layer/CardPictures.cpp layer/CardPictures.h
  layer/PictureBox.cpp layer/PictureBox.h)

# The download panel's items and the dialog's name rules (shared with the download worker).
target_link_libraries(veltrana_panels PUBLIC veltrana_lists veltrana_shell veltrana_platform veltrana_companions_common)
# The app box panel's box.
target_link_libraries(veltrana_panels PUBLIC veltrana_apps)

veltrana_test(panels_layer_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/LayerProtocolTest.cpp layer/tests/MessageBoxTest.cpp
          layer/tests/NoticeTest.cpp layer/tests/CardsTest.cpp layer/tests/CardFaceTest.cpp
          layer/tests/LazyCardsTest.cpp layer/tests/InstallQuestionTest.cpp layer/tests/WayOutTest.cpp
          layer/tests/PictureBoxTraceTest.cpp
  LIBS veltrana_panels veltrana_imaging veltrana_resources Qt6::Test)

# Pictures of every card over the stand-in host, for looking at them (not part of the suite).
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(panels_layer_shots layer/tests/LayerShots.cpp layer/tests/StandInHost.h)
  target_include_directories(panels_layer_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(panels_layer_shots PRIVATE veltrana_panels veltrana_imaging veltrana_warnings)
  set_target_properties(panels_layer_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

veltrana_benchmark(panels_layer_bench
  SOURCES layer/bench/LayerBench.cpp layer/tests/StandInHost.h
  LIBS veltrana_panels veltrana_imaging)

# "开始下载" with a program folder holding a used engine profile: the press and the program-folder
# check as the window's thread takes them.
veltrana_benchmark(panels_start_download_bench
  SOURCES layer/bench/StartDownloadBench.cpp layer/tests/StandInHost.h
  LIBS veltrana_panels veltrana_imaging)

# The download panel, its item commands and the new-download dialog.
veltrana_test(panels_downloads_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/DownloadsFixture.h
          layer/tests/DownloadPanelTest.cpp layer/tests/NewDownloadTest.cpp
  LIBS veltrana_panels veltrana_imaging veltrana_companions_common veltrana_companions_testkit Qt6::Test)

# The same with the real manager and download worker against a server of the test.
veltrana_test(panels_downloads_road_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/DownloadsFixture.h
          layer/tests/DownloadRoadTest.cpp
  LIBS veltrana_panels veltrana_imaging veltrana_companions_common veltrana_companions_testkit Qt6::Test)
if(TARGET panels_downloads_road_tests)
  add_dependencies(panels_downloads_road_tests VeltranaManager VeltranaDownloader)
endif()

# Pictures of the new-download dialog and of the panel, for looking at them (not part of the suite).
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(panels_downloads_shots layer/tests/DownloadShots.cpp layer/tests/StandInHost.h)
  target_include_directories(panels_downloads_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(panels_downloads_shots PRIVATE veltrana_panels veltrana_imaging veltrana_companions_common
                        veltrana_warnings)
  set_target_properties(panels_downloads_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

# Twenty downloads at once through the real programs, beside twenty curl runs: a timing program.
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(panels_downloads_bench layer/bench/DownloadsBench.cpp layer/tests/StandInHost.h)
  target_include_directories(panels_downloads_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(panels_downloads_bench PRIVATE veltrana_panels veltrana_imaging veltrana_companions_testkit
                        veltrana_warnings)
  set_target_properties(panels_downloads_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(panels_downloads_bench VeltranaManager VeltranaDownloader)
endif()

# From a link clicked in a real page to the file on disk, through the real manager and worker.
veltrana_test(panels_downloads_page_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/DownloadsFixture.h
          layer/tests/PageDownloadTest.cpp
  LIBS veltrana_page_server veltrana_panels veltrana_imaging veltrana_pageview veltrana_companions_common veltrana_companions_testkit
       Qt6::Network Qt6::Test)
if(TARGET panels_downloads_page_tests)
  add_dependencies(panels_downloads_page_tests VeltranaManager VeltranaDownloader)
endif()

# The app box panel.
veltrana_test(panels_appbox_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/AppPanelTest.cpp
  LIBS veltrana_panels veltrana_imaging veltrana_resources Qt6::Test)

# The same with the real manager, message hub and the sample program app.
veltrana_test(panels_appbox_road_tests GUI
  SOURCES layer/tests/StandInHost.h layer/tests/LayerFixture.h layer/tests/AppRoadTest.cpp
  LIBS veltrana_panels veltrana_imaging veltrana_resources veltrana_companions_testkit Qt6::Test)
if(TARGET panels_appbox_road_tests)
  target_compile_definitions(panels_appbox_road_tests PRIVATE
    VELTRANA_SAMPLE_APP="$<TARGET_FILE:veltrana_sample_app>")
  add_dependencies(panels_appbox_road_tests VeltranaManager veltrana_sample_app)
endif()

# Pictures of the app box panel and the app manager, for looking at them (not part of the suite).
if(VELTRANA_BUILD_TESTS AND VELTRANA_BUILD_BENCHMARKS)
  add_executable(panels_appbox_shots layer/tests/AppShots.cpp layer/tests/StandInHost.h)
  target_include_directories(panels_appbox_shots PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(panels_appbox_shots PRIVATE veltrana_panels veltrana_imaging veltrana_resources veltrana_warnings)
  set_target_properties(panels_appbox_shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
