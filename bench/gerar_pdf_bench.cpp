// GerarPDF for a quotation of 50 lines over HTTP (in-process server, demo
// database) against the floor: the same quotation, its rows already read,
// laid out and rendered into memory. From 1 session, then from 8 sessions
// of different operators at once. Prints p50 and p99 of one call, calls per
// second and the PDF's size, and the ratios the report is held to: HTTP at
// one session within 1.5x the floor, 8 sessions at least 4x the calls per
// second of one.
//
//   cmake --build build --target bench_gerar_pdf
//   build/bench/bench_gerar_pdf [--calls=N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "db/factory/open_connection.hpp"
#include "demo/fixture.hpp"
#include "log/log_file.hpp"
#include "methods/orders/bind_orders.hpp"
#include "methods/orders/quotation_queries.hpp"
#include "options.hpp"
#include "reports/quotation_layout.hpp"
#include "reports/render.hpp"
#include "server/session/server_module.hpp"
#include "support/in_process_server.hpp"
#include "support/net_client.hpp"

namespace {

using namespace dero;
using Clock = std::chrono::steady_clock;

// The quotation that seed() inserts and that the floor and every HTTP call request; the same
// number is the COTACAO key and the address's NREG.
constexpr std::int32_t kQuotation = 990001;

// Inserts one company, customer, address, payment form, payment type, product and quotation, tied
// together by the ids 901, 900001 and 990001, so that read_quotation can join them. It must run
// before anything reads kQuotation.
void seed(db::Connection& c) {
    for (const char* sql : {
             "INSERT INTO EMPRESA (ID, NOME_EMPRESA, ENDERECO_EMPRESA, BAIRRO_EMPRESA, "
             "CIDADE_EMPRESA, ESTADO_EMPRESA, TELEFONE_EMPRESA, CGC_EMPRESA) VALUES (901, "
             "'Bench Comércio', 'Av. Central, 10', 'Centro', 'Campinas', 'SP', "
             "'(19) 3000-0000', '12.345.678/0001-90')",
             "INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, SOBRENOME, CPF) VALUES (900001, "
             "'Cliente', 'de Bench', '123.456.789-09')",
             "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, NR_ENDERECO, "
             "BAIRRO, CIDADE, ESTADO) VALUES (990001, 900001, 1, 'Rua das Flores', '123', "
             "'Jardim América', 'São Paulo', 'SP')",
             "INSERT INTO FORMAS_DE_PAGAMENTO (CD_FORMA_PAGTO, DESCRICAO) VALUES (901, "
             "'30/60 dias')",
             "INSERT INTO TIPO_DE_PAGAMENTO (CD_TIPO_PAGTO, DS_TIPO_PAGTO) VALUES (901, "
             "'Boleto')",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, VL_VENDA, ATIVO) VALUES ('B-1', "
             "'Produto de bench com descrição longa', 10, 'S')",
             "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, ID, CD_FORMA_PAGTO, "
             "CD_TIPO_PAGTO, NREG_ENDERECO_CLI, VL_FRETE) VALUES (990001, SYSDATE, 900001, 901, "
             "901, 901, 990001, 25)",
         })
        c.execute(sql);
    for (int i = 1; i <= 50; ++i) {
        c.execute(
            "INSERT INTO PECAS_COTACAO (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO, QUANTIDADE, "
            "VL_UNITARIO, VL_TOTAL_LIQUIDO, VL_IPI) VALUES (:NREG, 990001, :SEQ, 'B-1', :QTD, "
            "10.5, :TOTAL, 0.5)",
            {{"NREG", db::Value(990000 + i)},
             {"SEQ", db::Value(i)},
             {"QTD", db::Value(i)},
             {"TOTAL", db::Value(10.5 * i)}});
    }
}

// Median and 99th-percentile latency of one call in milliseconds, and throughput, for one measured
// run.
struct Figures {
    double p50_ms = 0, p99_ms = 0, calls_per_second = 0;
};

// Takes the times by value, so sorting leaves the caller's vector as it was. With 100 calls, p50
// is index 50 and p99 is index 99, the slowest. The min keeps the index in range for small counts:
// one call gives index 0 for both. It needs at least one time.
Figures figures(std::vector<double> ms, double wall_seconds) {
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.p50_ms = ms[ms.size() / 2];
    f.p99_ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    // Counts every recorded call over the whole wall time, so with several threads this is their
    // combined throughput.
    f.calls_per_second = static_cast<double>(ms.size()) / wall_seconds;
    return f;
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `sessions` clients at once, each its own operator and session, `calls` each.
Figures over_http(std::uint16_t port, int sessions, int calls, std::size_t& size) {
    // Each client thread has its own vector of times, so no two threads push into the same one.
    // They are merged only after every join.
    std::vector<std::vector<double>> times(static_cast<std::size_t>(sessions));
    std::vector<std::thread> clients;
    // The clock starts before the threads are created, so thread start-up and each client's
    // untimed first call fall inside the throughput window.
    const auto start = Clock::now();
    for (int s = 0; s < sessions; ++s) {
        clients.emplace_back([&, s] {
            test::HttpClient client(port);
            // Clients differ only in the trailing op<s>, so each thread calls as its own operator.
            const std::string target = "/datasnap/rest/TServerMethods1/GerarPDF/C/" +
                                       std::to_string(kQuotation) + "/R/op" + std::to_string(s);
            std::map<std::string, std::string> headers;
            // Each client sends calls + 1 requests because the first one is not timed.
            for (int i = 0; i < calls + 1; ++i) {
                const auto t = Clock::now();
                const auto r = client.get(target, headers);
                // Any answer other than 200 prints its status and body and ends the whole process.
                if (r.status != 200) {
                    std::fprintf(stderr, "GerarPDF: %d %s\n", r.status, r.body.c_str());
                    std::exit(1);
                }
                if (i == 0) {  // the first call opens the session and its connection
                    headers["Pragma"] = "dssession=" + r.session_id();
                    continue;
                }
                times[static_cast<std::size_t>(s)].push_back(since(t));
                size = r.body.size();
            }
        });
    }
    for (auto& c : clients)
        c.join();
    std::vector<double> all;
    for (auto& t : times)
        all.insert(all.end(), t.begin(), t.end());
    // The wall time is converted from milliseconds to seconds for calls_per_second.
    return figures(all, since(start) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to 100 calls per run, and --calls=N replaces it. Any other argument is skipped,
    // because number_option just returns false for it.
    std::int64_t calls = 100;
    for (int i = 1; i < argc; ++i)
        bench::number_option(argv[i], "--calls=", calls);

    // The fixture's database is seeded before the server module or the HTTP server opens a
    // connection to it.
    demo::Fixture demo;
    seed(*demo.connect());
    log::LogFile log_file(demo.folder());
    // One context serves both the floor's ServerModule and the InProcessServer, so both use the
    // same database, log file and folder.
    server::session::ModuleContext context;
    context.connect_params = demo.params();
    context.open_connection = [](const db::ConnectParams& p) { return db::open_connection(p); };
    context.log_file = &log_file;
    context.working_folder = demo.folder();

    // The floor: rows read once, then layout and rendering into memory.
    server::session::ServerModule module(context);
    // The quotation's rows are read once, outside the timing, so the floor loop measures only
    // layout and rendering.
    const auto quotation = methods::orders::read_quotation(module.connection(), kQuotation);
    // One call first: the faces are looked up and loaded once per process.
    reports::render_pdf(reports::lay_out_quotation(quotation, DateTime::now()));
    std::vector<double> floor_ms;
    std::size_t floor_size = 0;
    const auto floor_start = Clock::now();
    // Each iteration lays out with the current time and keeps the PDF's size, which the printout
    // compares with the HTTP size.
    for (std::int64_t i = 0; i < calls; ++i) {
        const auto t = Clock::now();
        floor_size =
            reports::render_pdf(reports::lay_out_quotation(quotation, DateTime::now())).size();
        floor_ms.push_back(since(t));
    }
    const Figures floor = figures(floor_ms, since(floor_start) / 1000.0);

    // The server starts only after the floor has been measured, so the floor runs without it.
    test::InProcessServer server(methods::orders::bind_order_methods, context);
    std::size_t size = 0;
    // The two runs go one after the other; `size` ends up holding a PDF size from the
    // eight-session run.
    const Figures one = over_http(server.http_port(), 1, static_cast<int>(calls), size);
    const Figures eight = over_http(server.http_port(), 8, static_cast<int>(calls), size);

    std::printf("%-22s %10s %10s %10s\n", "", "p50 ms", "p99 ms", "calls/s");
    std::printf("%-22s %10.2f %10.2f %10.1f\n", "floor (in memory)", floor.p50_ms, floor.p99_ms,
                floor.calls_per_second);
    std::printf("%-22s %10.2f %10.2f %10.1f\n", "HTTP, 1 session", one.p50_ms, one.p99_ms,
                one.calls_per_second);
    std::printf("%-22s %10.2f %10.2f %10.1f\n", "HTTP, 8 sessions", eight.p50_ms, eight.p99_ms,
                eight.calls_per_second);
    std::printf("PDF: %zu bytes (floor %zu); %u hardware threads\n", size, floor_size,
                std::thread::hardware_concurrency());
    // This is a ratio of medians: a floor of 4 ms against HTTP at 5 ms prints 1.25.
    std::printf("HTTP p50 / floor p50: %.2f (goal <= 1.5)\n", one.p50_ms / floor.p50_ms);
    // This is a ratio of throughputs: 40 calls/s from one session and 200 from eight prints 5.00.
    std::printf("8 sessions / 1 session calls/s: %.2f (goal >= 4)\n",
                eight.calls_per_second / one.calls_per_second);
    // Returns 0 either way; the goals are printed but not checked.
    return 0;
}
