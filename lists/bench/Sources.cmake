veltrana_benchmark(lists_history_bench
  SOURCES bench/HisBoxBench.cpp
  LIBS veltrana_lists)

# The look sheet: a history box, download items and a favourites bar drawn onto one picture.
veltrana_benchmark(lists_sheet
  SOURCES bench/ListsSheet.cpp
  LIBS veltrana_lists veltrana_resources)
