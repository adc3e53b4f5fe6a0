# Transfer objects: writing and reading the JSON envelope against Boost.JSON.
dero_bench(bench_transfer SOURCES ${PROJECT_SOURCE_DIR}/bench/transfer_bench.cpp
           DEPS dero_transfer Boost::json)
