if(TARGET dero_testsupport)
  dero_bench(bench_customer_list_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/customer_list_http_bench.cpp
             DEPS dero_methods_lists dero_demo dero_transports dero_testsupport SQLite::SQLite3)
endif()
