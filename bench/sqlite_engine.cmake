dero_bench(bench_sqlite_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/sqlite_engine_bench.cpp
           DEPS dero_sqlite)
