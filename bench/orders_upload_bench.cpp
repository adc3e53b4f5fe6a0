// SincronizarPedido end to end on the demo database: one quotation of 10
// product lines and 2 service lines per upload, from 1 and from 8 sessions
// at once (each with its own module and connection). Reports uploads per
// second and the 99th percentile of one upload's time; the first run is the
// baseline later changes are compared with.
//
// BM_SincronizarPedidoLines uploads one quotation of 1,000, 10,000 and
// 50,000 product lines and reports the time per line: an upload linear in
// its lines keeps it roughly constant (compare the three, not absolute
// values). The line cap is raised for the largest document.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDERO_BENCH=ON
//   cmake --build build-bench --target bench_orders_upload
//   build-bench/bench/bench_orders_upload

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "db/factory/open_connection.hpp"
#include "demo/fixture.hpp"
#include "log/log_file.hpp"
#include "methods/orders/sincronizar_pedido.hpp"
#include "server/session/server_module.hpp"

namespace {

using namespace dero;

// One demo database with a seller, a customer, ten products and two
// services of the benchmark's own, shared by every run.
struct Environment {
    demo::Fixture demo;
    log::LogFile log_file;
    server::session::ModuleContext context;
    // Parsed once from a quotation of 10 product lines and 2 service lines, so no timed upload
    // pays for parsing, and every upload of BM_SincronizarPedido passes this same value.
    boost::json::value upload;

    // The demo fixture is declared before log_file, so it already exists when log_file is built
    // from its folder here.
    Environment() : log_file(demo.folder()) {
        auto c = demo.connect();
        c->execute("INSERT INTO EMPRESA (ID, NOME_EMPRESA) VALUES (901, 'Bench')");
        c->execute("INSERT INTO ESTOQUE (CD_ESTOQUE, DESCRICAO, ID) VALUES (901, 'Bench', 901)");
        c->execute(
            "INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, CD_ESTOQUE) VALUES (901, 'Bench', "
            "901)");
        c->execute("INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE) VALUES (900001, 'Bench')");
        // Ten products, B-1 to B-10, each with VL_VENDA 10 and ATIVO 'S'.
        for (int i = 1; i <= 10; ++i)
            c->execute(
                "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, VL_VENDA, PC_IPI, PC_ICMS, ATIVO) "
                "VALUES (:P, 'Bench', 10, 5, 18, 'S')",
                {{"P", db::Value("B-" + std::to_string(i))}});
        // 9000 + i gives the service codes 9001 and 9002 that quotation() cycles over.
        for (int i = 1; i <= 2; ++i)
            c->execute(
                "INSERT INTO SERVICO (CD_SERVICO, DS_SERVICO, PC_ISS) VALUES (:S, 'Bench', 5)",
                {{"S", db::Value(9000 + i)}});

        context.connect_params = demo.params();
        context.open_connection = [](const db::ConnectParams& p) { return db::open_connection(p); };
        context.log_file = &log_file;
        context.working_folder = demo.folder();
        upload = boost::json::parse(quotation(10, 2));
    }

    // A quotation of `product_lines` lines (over the ten products, in turn)
    // and `service_lines` lines (over the two services).
    static std::string quotation(int product_lines, int service_lines) {
        namespace json = boost::json;
        // Ids 1 and 2 belong to the list and the order, so ++id numbers the lines from 3 on: 10
        // products and 2 services get ids 3 to 12 and 13 to 14.
        std::int64_t id = 2;
        auto object = [&](const char* type, json::object fields) {
            return json::object{{"type", type}, {"id", ++id}, {"fields", std::move(fields)}};
        };
        json::array products, services;
        for (int i = 1; i <= product_lines; ++i)
            products.push_back(object("utPedido.TItensPedido",
                                      {{"FCd_Venda", ""},
                                       {"FCd_Produto", "B-" + std::to_string(1 + (i - 1) % 10)},
                                       {"FQtd_Produto", "2"},
                                       {"FVl_Unitario", "10"},
                                       {"FNreg_Escalonado", ""},
                                       {"FCd_Contrato", "0"},
                                       {"FObservacao", ""},
                                       {"FVl_Unitario_Escalonado", ""},
                                       {"FTp_Contrato", ""}}));
        // 9001 + (i - 1) % 2 alternates between the two seeded services: 9001 on odd lines and
        // 9002 on even ones.
        for (int i = 1; i <= service_lines; ++i)
            services.push_back(object("utPedido.TItensPedidoServico",
                                      {{"FCd_Venda", ""},
                                       {"FCd_Servico", std::to_string(9001 + (i - 1) % 2)},
                                       {"FQtd_Servico", "1"},
                                       {"FVl_Unitario", "50"},
                                       {"FCd_Contrato", "0"},
                                       {"FObservacao", ""},
                                       {"FTp_Contrato", ""}}));
        // FVl_Total is fixed at 300.00, the default quotation's sum: 10 lines of 2 at 10 make 200,
        // and 2 service lines of 1 at 50 make 100.
        json::object pedido{{"type", "utPedido.TPedido"},
                            {"id", 2},
                            {"fields", json::object{{"FCd_Venda", ""},
                                                    {"FCd_Cliente", "900001"},
                                                    {"FData", ""},
                                                    {"FCd_Operador", "901"},
                                                    {"FCd_Forma_Pagto", "3"},
                                                    {"FCd_Tipo_Pagto", "2"},
                                                    {"FVl_Total", "300.00"},
                                                    {"FDinamico_Cliente", ""},
                                                    {"FDinamico1", ""},
                                                    {"FDinamico2", ""},
                                                    {"FObservacao", "bench"},
                                                    {"FCd_Estoque", "901"},
                                                    {"FTipo_Pedido", "C"},
                                                    {"FCodigo_Gestao", ""},
                                                    {"FStatus", ""},
                                                    {"FEncerrarPedido", ""},
                                                    {"FNr_Documento_Financeiro", ""},
                                                    {"FItensPedido", std::move(products)},
                                                    {"FItensPedidoServico", std::move(services)}}}};
        // The order is the only element of the list, and the serialized list is what
        // SincronizarPedido receives.
        json::object list{{"type", "utPedido.TListaPedido"},
                          {"id", 1},
                          {"fields", json::object{{"FListaPedido", json::array{pedido}}}}};
        return json::serialize(list);
    }
};

// A function-local static builds the database on first use, once per process, and both benchmarks
// share it; C++ makes that first initialization thread-safe.
Environment& environment() {
    static Environment env;
    return env;
}

void BM_SincronizarPedido(benchmark::State& state) {
    auto& env = environment();
    // 1 or 8, from the Arg list at registration.
    const auto sessions = static_cast<std::size_t>(state.range(0));
    constexpr int kUploadsPerSession = 40;
    // Modules are built before the timed loop, so constructing them is not counted.
    std::vector<std::unique_ptr<server::session::ServerModule>> modules;
    for (std::size_t i = 0; i < sessions; ++i)
        modules.push_back(std::make_unique<server::session::ServerModule>(env.context));

    // Gathers every upload's time in milliseconds over all three iterations, so the percentile
    // below spans 120 uploads for one session and 960 for eight.
    std::vector<double> latencies;
    std::mutex mutex;
    bool all_ok = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (auto& module : modules) {
            // Each thread takes its module by pointer; latencies, mutex, all_ok and env are shared
            // by reference, and the shared vector and flag are written only under the lock.
            threads.emplace_back([&, m = module.get()] {
                std::vector<double> own;
                bool ok = true;
                for (int i = 0; i < kUploadsPerSession; ++i) {
                    std::int64_t codigo = 0;
                    const auto t0 = std::chrono::steady_clock::now();
                    // The call comes before && ok, so every upload still runs after one has
                    // failed; with ok first, a false would skip the remaining calls and shorten
                    // the timing.
                    ok = methods::orders::SincronizarPedido(*m, env.upload, codigo) && ok;
                    own.push_back(std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - t0)
                                      .count());
                }
                // The lock is taken once per thread, after its 40 uploads, so waiting for it falls
                // outside every measured upload.
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), own.begin(), own.end());
                all_ok = all_ok && ok;
            });
        }
        for (auto& t : threads)
            t.join();
        // Wall-clock time from before the first thread starts to the last join, so it includes
        // thread start-up and is set by the slowest session.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Checked after the loop, so a failing upload was still run and timed with the others.
    if (!all_ok)
        state.SkipWithError("an upload returned False");
    std::sort(latencies.begin(), latencies.end());
    const auto uploads = static_cast<double>(latencies.size());
    // kIsRate has the library divide the upload count by the measured time, giving uploads per
    // second.
    state.counters["uploads/s"] = benchmark::Counter(uploads, benchmark::Counter::kIsRate);
    // The index is the floor of 0.99 times the count, clamped to the last element: 120 times give
    // index 118, 960 give 950; an empty list reports 0.
    state.counters["p99_ms"] =
        latencies.empty()
            ? 0.0
            : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(uploads * 0.99))];
}

// Three iterations per session count, each timed by SetIterationTime.
BENCHMARK(BM_SincronizarPedido)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("sessions")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_SincronizarPedidoLines(benchmark::State& state) {
    auto& env = environment();
    const auto lines = state.range(0);
    // A copy of the shared context, so raising the cap leaves the other benchmark's limits
    // unchanged.
    auto context = env.context;
    // The cap is set to exactly this run's line count.
    context.upload_limits.lines_per_document = static_cast<std::size_t>(lines);
    // Parsed before the loop and with no service lines, so only product lines grow with the
    // argument.
    const auto upload = boost::json::parse(Environment::quotation(static_cast<int>(lines), 0));
    server::session::ServerModule module(context);
    bool ok = true;
    double seconds = 0;
    for (auto _ : state) {
        std::int64_t codigo = 0;
        const auto t0 = std::chrono::steady_clock::now();
        // Same && ok order as above, so an earlier failure does not skip the call.
        ok = methods::orders::SincronizarPedido(module, upload, codigo) && ok;
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(took);
        seconds += took;
    }
    if (!ok)
        state.SkipWithError("an upload returned False");
    // Total seconds in microseconds, divided by lines times iterations: 10,000 lines taking 2.5 s
    // in one iteration give 250 microseconds per line.
    state.counters["us_per_line"] =
        seconds * 1e6 / (static_cast<double>(lines) * static_cast<double>(state.iterations()));
}

// Each size is uploaded once; us_per_line divides by state.iterations(), so the figure stays per
// upload if this count changes.
BENCHMARK(BM_SincronizarPedidoLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->ArgName("lines")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
