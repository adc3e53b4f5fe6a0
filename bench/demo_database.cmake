dero_bench(bench_demo_database SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_database_bench.cpp DEPS dero_demo)
