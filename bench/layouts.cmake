gh_bench(bench_layouts SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layouts_bench.cpp LIBS cce engine)
