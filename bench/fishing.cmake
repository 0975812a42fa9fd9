gh_bench(bench_fishing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fishing_bench.cpp LIBS fishing)
