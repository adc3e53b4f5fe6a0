if(TARGET dero_testsupport)
  dero_bench(bench_receiving_upload SOURCES ${CMAKE_CURRENT_LIST_DIR}/receiving_upload_bench.cpp
             DEPS dero_methods_receiving dero_demo dero_transports dero_testsupport SQLite::SQLite3)
endif()
