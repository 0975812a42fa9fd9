gh_bench(bench_ddz_rules SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ddz_rules_bench.cpp LIBS ddz_rules)
gh_bench(bench_ddz_answers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ddz_answers_bench.cpp LIBS ddz_rules)
