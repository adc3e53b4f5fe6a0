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

#include "demo/fixture.hpp"
#include "log/log_file.hpp"
#include "methods/lists/master_data_lists.hpp"
#include "round_trip.hpp"

namespace {

using namespace dero;

std::int64_t g_scale = 10000;
std::int64_t g_window = 50;
std::int64_t g_round_trip_us = 0;

struct World {
    World() : demo(g_scale), log_file(demo.folder()) {
        context.connect_params = demo.params();
        context.open_connection =
            [driver = std::make_shared<bench::DistantDriver>(g_round_trip_us)](
                const db::ConnectParams& p) { return std::make_unique<db::Connection>(driver, p); };
        context.log_file = &log_file;
        context.working_folder = demo.folder();
        module = std::make_unique<server::session::ServerModule>(context);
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
    demo::Fixture demo;
    log::LogFile log_file;
    server::session::ModuleContext context;
    std::unique_ptr<server::session::ServerModule> module;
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
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            g_scale = std::atoll(argv[i] + 8);
        else if (std::strncmp(argv[i], "--window=", 9) == 0)
            g_window = std::atoll(argv[i] + 9);
        else if (std::strncmp(argv[i], "--round_trip_us=", 16) == 0)
            g_round_trip_us = std::atoll(argv[i] + 16);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
