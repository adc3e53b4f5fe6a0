dero_bench(bench_orders_upload SOURCES ${CMAKE_CURRENT_LIST_DIR}/orders_upload_bench.cpp
           DEPS dero_methods_orders dero_demo)
