gh_bench(bench_star SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/star_bench.cpp LIBS star_rules)
