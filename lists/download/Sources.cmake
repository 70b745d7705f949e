target_sources(veltrana_lists PRIVATE
  download/DownloadRecord.cpp download/DownloadRecord.h
  download/jDwnList.cpp download/jDwnList.h)

veltrana_test(lists_download_tests GUI
  SOURCES download/tests/jDwnListTest.cpp tests/ListFixture.h
  LIBS veltrana_lists veltrana_downloader Qt6::Test)
