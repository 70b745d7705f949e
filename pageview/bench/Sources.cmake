veltrana_benchmark(pageview_bench
  SOURCES bench/PageViewBench.cpp
  LIBS veltrana_pageview Qt6::Test)
