// The demo database: generating it through the database interface (rows per
// second, database bytes per customer) against copying a generated one, which
// is what every test fixture does.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDERO_BENCH=ON
//   cmake --build build-bench --target bench_demo_database
//   build-bench/bench/bench_demo_database
//
// Scale 100,000 is measured with the command itself:
//   dero-mobile demo --dir /tmp/demo100k --scale 100000

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "demo/database.hpp"
#include "demo/fixture.hpp"

namespace {

std::filesystem::path scratch(const char* name) {
    auto path = std::filesystem::temp_directory_path() /
                ("dero-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

void BM_GenerateDatabase(benchmark::State& state) {
    const auto folder = scratch("generate");
    std::int64_t rows = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folder / "demo.db");
        std::filesystem::remove(folder / "demo.db.sequences");
        dero::demo::GeneratorOptions options;
        options.scale = state.range(0);
        options.today = dero::DateTime::date(2026, 6, 15);
        state.ResumeTiming();
        rows = 0;
        for (const auto& [table, count] :
             dero::demo::create_database(folder / "demo.db", folder, options)) {
            rows += count;
        }
        bytes = std::filesystem::file_size(folder / "demo.db");
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/customer"] =
        static_cast<double>(bytes) / static_cast<double>(state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateDatabase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: a fixture copies a database generated once per process.
void BM_FixtureCopy(benchmark::State& state) {
    { dero::demo::Fixture warm_up; }
    for (auto _ : state) {
        dero::demo::Fixture fixture;
        benchmark::DoNotOptimize(fixture.folder());
    }
}
BENCHMARK(BM_FixtureCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
