gh_bench(bench_mahjong SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mahjong_bench.cpp LIBS mahjong_rules)
