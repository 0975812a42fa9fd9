gh_bench(bench_app SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gif_bench.cpp LIBS app gif)
