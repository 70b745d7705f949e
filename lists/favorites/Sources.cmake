target_sources(veltrana_lists PRIVATE
  favorites/mFavorite.cpp favorites/mFavorite.h)

veltrana_test(lists_favorites_tests GUI
  SOURCES favorites/tests/mFavoriteTest.cpp tests/ListFixture.h
  LIBS veltrana_lists veltrana_resources Qt6::Test)
