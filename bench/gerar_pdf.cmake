if(TARGET dero_testsupport)
  dero_bench(bench_gerar_pdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/gerar_pdf_bench.cpp
             DEPS dero_methods_orders dero_demo dero_transports dero_testsupport)
endif()
