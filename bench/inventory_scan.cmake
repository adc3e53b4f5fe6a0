if(TARGET dero_testsupport)
  dero_bench(bench_inventory_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/inventory_scan_bench.cpp
             DEPS dero_methods_inventory dero_demo dero_transports dero_testsupport SQLite::SQLite3)
endif()
