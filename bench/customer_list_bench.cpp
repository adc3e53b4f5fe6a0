// GetJSONListaCliente windows over a demo database: the children of a window
// read with one statement per kind (what the server does) against one
// statement per customer and kind (the way the list was first written).
//
//   bench_customer_list [--scale=N] [--window=N] [--round_trip_us=N] [benchmark options]
//
// Both walk the same windows of the operator with the most customers; the
// figure to read is the ratio of the two times. The embedded engine answers
// a statement in microseconds; --round_trip_us adds that wait to every
// statement, as a database across the network would.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "methods/lists/master_data_lists.hpp"
#include "options.hpp"
#include "round_trip.hpp"

namespace {

using namespace dero;

std::int64_t g_scale = 10000;
std::int64_t g_window = 50;
std::int64_t g_round_trip_us = 0;

struct World {
    World() : distant(g_scale, g_round_trip_us), module(distant.module.get()) {
        auto rows = module->connection().query(
            "SELECT CD_OPERADOR FROM CLIENTE_CATEGORIA_OPERADOR WHERE AO_MOBILE = 'S' "
            "GROUP BY CD_OPERADOR ORDER BY COUNT(*) DESC");
        operador = rows.text(0, "CD_OPERADOR");
        const auto count = methods::lists::GetListaCliente(*module, "", operador, "T", 0, 0);
        total = std::stoll(count->FListaCliente.at(0).FQtd_Registro);
        std::cerr << "scale " << g_scale << ", operator " << operador << " with " << total
                  << " customers, windows of " << g_window << ", round trip " << g_round_trip_us
                  << " us\n";
    }
    bench::DistantDemo distant;
    server::session::ServerModule* module;
    std::string operador;
    std::int64_t total = 0;
};

World& world() {
    static World w;
    return w;
}

template <auto List>
void walk_windows(benchmark::State& state) {
    auto& w = world();
    std::int64_t first = 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto list = List(*w.module, "", w.operador, "I", first, first + g_window - 1);
        const std::string json = transfer::ClienteToJSON(list);
        bytes += json.size();
        benchmark::DoNotOptimize(json.data());
        first += g_window;
        if (first > w.total)
            first = 1;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_WindowBatchedChildren(benchmark::State& state) {
    walk_windows<methods::lists::GetListaCliente>(state);
}
void BM_WindowPerCustomerChildren(benchmark::State& state) {
    walk_windows<methods::lists::GetListaClientePorLinha>(state);
}

BENCHMARK(BM_WindowBatchedChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPerCustomerChildren)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (!bench::number_option(argv[i], "--scale=", g_scale) &&
            !bench::number_option(argv[i], "--window=", g_window) &&
            !bench::number_option(argv[i], "--round_trip_us=", g_round_trip_us))
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
