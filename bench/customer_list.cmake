dero_bench(bench_customer_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/customer_list_bench.cpp
           DEPS dero_methods_lists dero_demo)
