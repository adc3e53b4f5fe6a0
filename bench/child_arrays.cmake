# A list with three kinds of children: per window against per row.
dero_bench(bench_child_arrays SOURCES ${CMAKE_CURRENT_LIST_DIR}/child_arrays_bench.cpp
           DEPS dero_methods_shared dero_transfer dero_demo)
