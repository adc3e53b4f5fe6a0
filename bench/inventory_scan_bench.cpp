// RetornaQtdProdutoInventario over HTTP: scans by product bar code (the
// package lookup misses, the bar code lookup hits) of an open inventory of
// 5,000 items on a demo database, against a floor:
//
//   floor   the statements one scan needs (the package and bar code lookups
//           as the method sends them, the item's select, its update and the
//           product's lock), translated by the engine, prepared once and run
//           in one transaction per scan through the sqlite3 C API, in one
//           thread; the stored cost function answers a constant.
//
// Reported: the p50 of one scan from one session against the floor's, and
// the scans per second of 16 sessions scanning the same inventory at once
// against the floor's; afterwards every scan must be counted exactly once.
//
//   cmake --build build --target bench_inventory_scan
//   build/bench/bench_inventory_scan [--items=N] [--scans=N] [--sessions=N]

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/factory/open_connection.hpp"
#include "db/sqlite/engine.hpp"
#include "db/sqlite/functions.hpp"
#include "db/sqlite/routines.hpp"
#include "db/sqlite/translator.hpp"
#include "demo/fixture.hpp"
#include "engine_floor.hpp"
#include "log/log_file.hpp"
#include "methods/inventory/inventory.hpp"
#include "methods/shared/small_routines.hpp"
#include "options.hpp"
#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/rpc_server.hpp"
#include "support/net_client.hpp"

namespace {

using namespace dero;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Replaced by --items, --scans and --sessions before World is built. g_items must be at least 1,
// since nth_code takes a remainder by it.
std::int64_t g_items = 5000;
// The echo run and the in-process run also perform g_scans calls each.
std::int64_t g_scans = 2000;  // per run: single session, and all sessions together
std::int64_t g_sessions = 16;

const std::string kBase = "/datasnap/rest/TServerMethods1/";
// The inventory World creates and every scan names.
constexpr std::int64_t kInventory = 99001;

// Item i's bar code: code_of(1) is "BAR100001", matching the CODIGO_BARRA row World inserts for
// product SC-1.
std::string code_of(std::int64_t i) {
    return "BAR" + std::to_string(100000 + i);
}

using bench::check;
using bench::FileCatalog;
using bench::Recorded;
using bench::RecordingDriver;

// Declaration order matters here. demo is built before log_file, which uses its folder, and
// sessions is built before server, which takes *sessions.
struct World {
    demo::Fixture demo;
    log::LogFile log_file;
    server::session::ModuleContext context;
    std::vector<std::string> lookups;  // the package and bar code lookups, as sent
    server::rpc::MethodTable table = server::rpc::remote_interface();
    std::unique_ptr<server::session::SessionManager> sessions;
    std::unique_ptr<server::transports::RpcServer> server;

    // Seeds and commits the rows first. Then it fills the context and records the lookups, which
    // need both. Only then does it bind the methods and start the server.
    World() : log_file(demo.folder()) {
        auto c = demo.connect();
        // The inventory's header, open with STATUS 'A'.
        c->execute(
            "INSERT INTO INVENTARIO_ESTOQUE (NR_INVENTARIO, DT_INVENTARIO, CD_ESTOQUE, STATUS) "
            "VALUES (:NR, SYSDATE, 1, 'A')",
            {{"NR", kInventory}});
        // All g_items times four inserts go into one transaction.
        c->begin();
        for (std::int64_t i = 1; i <= g_items; ++i) {
            // Product i is "SC-i". For i = 42 that is SC-42, with bar code BAR100042 and item NREG
            // 9000042.
            const std::string product = "SC-" + std::to_string(i);
            c->execute(
                "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, ATIVO, CD_GRUPO, "
                "CD_PLANO_CONTAS_PRODUTO, UNIDADE_ESTOQUE, VL_CUSTO) "
                "VALUES (:P, :P, 'S', 1, 1, 'UN', 2)",
                {{"P", product}});
            c->execute("INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE) VALUES (:P, 1)",
                       {{"P", product}});
            c->execute("INSERT INTO CODIGO_BARRA (CD_PRODUTO, CODIGO_BARRA) VALUES (:P, :C)",
                       {{"P", product}, {"C", code_of(i)}});
            c->execute(
                "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NREG, NR_INVENTARIO, CD_PRODUTO, "
                "CD_PRODUTO_DISPLAY, UNIDADE_ESTOQUE, QTD_CONTADA, QTD_CONFERIDA, AUTORIZADO) "
                "VALUES (:N, :NR, :P, :P, 'UN', 0, 0, 'S')",
                {{"N", 9'000'000 + i}, {"NR", kInventory}, {"P", product}});
        }
        c->commit();

        // Every connection that sessions open goes through db::open_connection on the fixture's
        // parameters.
        context.connect_params = demo.params();
        context.open_connection = [](const db::ConnectParams& p) { return db::open_connection(p); };
        context.log_file = &log_file;
        context.working_folder = demo.folder();
        // This performs one real scan of code_of(1), which counts one unit. main reads
        // counted_before after World is built, so the expected total still balances.
        record_lookups();

        methods::inventory::bind_inventory_methods(table);
        methods::shared::bind_small_routines(table);
        server::transports::ServerSettings settings;
        settings.bind_address = "127.0.0.1";
        // Port 0 lets the server pick a free port; clients read it back through http_port().
        settings.http_port = 0;
        settings.tcp_port = 0;
        sessions = std::make_unique<server::session::SessionManager>(
            context, server::session::SessionSettings{});
        server = std::make_unique<server::transports::RpcServer>(table, *sessions);
        server->start(settings);
    }
    ~World() {
        // Stops the server before the sessions, and waits up to five seconds for the sessions to
        // stop.
        server->stop();
        sessions->stop(5s);
    }

    // One scan through a recording connection: the lookups it sent.
    void record_lookups() {
        // A copy of the context with only open_connection replaced. Every session it opens appends
        // its queries to `seen`.
        std::vector<Recorded> seen;
        server::session::ModuleContext recording = context;
        recording.open_connection =
            [driver = std::make_shared<RecordingDriver>(seen)](const db::ConnectParams& p) {
                return std::make_unique<db::Connection>(driver, p);
            };
        server::session::ServerModule module(recording);
        // Throws if the scan reports that it found no product.
        if (!methods::inventory::RetornaQtdProdutoInventario(module, code_of(1),
                                                             std::to_string(kInventory)))
            throw std::runtime_error("the recorded scan found no product");
        // Keeps the two lookups in the order they were sent, matched by their table aliases. The
        // floor later runs them in this same order.
        for (const auto& r : seen)
            if (r.sql.find("EMBALAGEM_PRODUTO EP") != std::string::npos ||
                r.sql.find("CODIGO_BARRA CB") != std::string::npos)
                lookups.push_back(r.sql);
        // Anything other than exactly two means the floor would not send what the method sends, so
        // World refuses to start.
        if (lookups.size() != 2)
            throw std::runtime_error("expected two lookups, recorded " +
                                     std::to_string(lookups.size()));
    }

    // Sums QTD_CONTADA over the inventory's items on a fresh connection. Each scan adds one unit,
    // as the check in main expects.
    double total_counted() {
        auto c = demo.connect();
        return c
            ->query(
                "SELECT SUM(QTD_CONTADA) S FROM ITENS_INVENTARIO_ESTOQUE "
                "WHERE NR_INVENTARIO = :NR",
                {{"NR", kInventory}})
            .at(0, "S")
            .as_number();
    }
};

// The floor: one sqlite3 connection, the statements prepared once.
class Floor {
  public:
    // Opens the fixture's database file read-write, beside the engine's own connections.
    explicit Floor(World& w) {
        check(db_,
              sqlite3_open_v2(w.demo.database_file().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr),
              "open");
        // Waits up to five seconds for locks held by the server's sessions instead of failing at
        // once.
        sqlite3_busy_timeout(db_, 5000);
        // As the engine opens its connections.
        check(db_,
              sqlite3_exec(db_,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                           "PRAGMA foreign_keys=ON;",
                           nullptr, nullptr, nullptr),
              "pragmas");
        // The registered functions read functions_; scan() sets its statement_time before each
        // transaction.
        db::sqlite::register_oracle_functions(db_, functions_);
        // The stored cost function is registered under the name the translator emits, and always
        // answers 2. An argument count of -1 accepts any number of arguments.
        const auto* cost =
            db::sqlite::shared_routines()->function("PCK_VENDA.F_CALCULA_CUSTO_PRODUTO");
        check(db_,
              sqlite3_create_function_v2(
                  db_, cost->signature.sqlite_name.c_str(), -1, SQLITE_UTF8, nullptr,
                  [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_double(c, 2); },
                  nullptr, nullptr, nullptr),
              "function");
        // The catalog is read from this connection's schema and answers no name as a sequence.
        FileCatalog catalog(db_);
        for (const auto& sql : w.lookups)
            lookups_.push_back(prepare(db::sqlite::translate(sql, catalog)));
        select_ = prepare(db::sqlite::translate(
            "SELECT NREG FROM ITENS_INVENTARIO_ESTOQUE"
            " WHERE NR_INVENTARIO = :NR_INVENTARIO AND CD_PRODUTO = :CD_PRODUTO",
            catalog));
        update_ = prepare(db::sqlite::translate(
            "UPDATE ITENS_INVENTARIO_ESTOQUE SET QTD_CONTADA = QTD_CONTADA + :QTD,"
            " QTD_CONFERIDA = QTD_CONFERIDA + :QTD, DT_MOBILE = SYSDATE WHERE NREG = :NREG",
            catalog));
        lock_ = prepare(db::sqlite::translate(
            "UPDATE PRODUTO SET BLOQUEADO = 'I-' || :NR_INVENTARIO WHERE CD_PRODUTO = :CD_PRODUTO",
            catalog));
        // BEGIN IMMEDIATE takes the write lock when the transaction starts. This statement and
        // COMMIT are prepared as written, without translation.
        begin_ = raw("BEGIN IMMEDIATE");
        commit_ = raw("COMMIT");
    }
    // Finalizes every prepared statement before closing the connection.
    ~Floor() {
        for (auto* s : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Each lookup that returns exactly one row sets CD_PRODUTO. The package lookup misses and the
    // bar code lookup then fills it. The select then finds the item's NREG, the update adds QTD 1
    // to both counts, and the lock marks the product.
    void scan(const std::string& code) {
        functions_.statement_time = DateTime::now();
        run(begin_, {});
        std::map<std::string, std::string> values{{"CODIGO", code},
                                                  {"CD_ESTOQUE", "1"},
                                                  {"NR_INVENTARIO", std::to_string(kInventory)},
                                                  {"QTD", "1"}};
        for (auto& lookup : lookups_) {
            const auto rows = run(lookup, values);
            if (rows.size() == 1)
                values["CD_PRODUTO"] = rows[0];
        }
        const auto nreg = run(select_, values);
        // at(0) throws std::out_of_range when no item of the inventory matches the product.
        values["NREG"] = nreg.at(0);
        run(update_, values);
        run(lock_, values);
        run(commit_, {});
    }

  private:
    // A translated statement with its placeholder names in bind order; placeholder i binds
    // parameter i + 1.
    struct Prepared {
        std::vector<std::string> placeholders;
        sqlite3_stmt* stmt = nullptr;
    };
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
    Prepared prepare(const db::sqlite::Translation& t) {
        sqlite3_stmt* s = nullptr;
        check(db_,
              sqlite3_prepare_v3(db_, t.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr),
              "prepare");
        // statements_ holds every handle so the destructor can finalize them all.
        statements_.push_back(s);
        return {t.placeholders, s};
    }
    Prepared raw(const char* sql) {
        sqlite3_stmt* s = nullptr;
        check(db_, sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), "prepare");
        statements_.push_back(s);
        return {{}, s};
    }
    // Binds by name (numbers where the text is one), runs, returns the first
    // column of every row.
    std::vector<std::string> run(Prepared& p, const std::map<std::string, std::string>& values) {
        // A name missing from values binds NULL. The four numeric names are bound as int64, so
        // "99001" becomes 99001. Every other name is bound as text, which SQLite copies because of
        // SQLITE_TRANSIENT.
        for (std::size_t i = 0; i < p.placeholders.size(); ++i) {
            const auto it = values.find(p.placeholders[i]);
            const int at = static_cast<int>(i + 1);
            if (it == values.end())
                sqlite3_bind_null(p.stmt, at);
            else if (p.placeholders[i] == "NR_INVENTARIO" || p.placeholders[i] == "QTD" ||
                     p.placeholders[i] == "NREG" || p.placeholders[i] == "CD_ESTOQUE")
                sqlite3_bind_int64(p.stmt, at, std::stoll(it->second));
            else
                sqlite3_bind_text(p.stmt, at, it->second.c_str(), -1, SQLITE_TRANSIENT);
        }
        std::vector<std::string> rows;
        int rc;
        // A NULL first column becomes an empty string.
        while ((rc = sqlite3_step(p.stmt)) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(p.stmt, 0);
            rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        // The loop ends on a code other than SQLITE_ROW; check throws for anything but DONE.
        check(db_, rc, "step");
        // Reset and cleared bindings let the next run re-execute the statement from scratch, with
        // no value left over from this scan.
        sqlite3_reset(p.stmt);
        sqlite3_clear_bindings(p.stmt);
        return rows;
    }

    sqlite3* db_ = nullptr;
    db::sqlite::FunctionContext functions_;
    std::vector<sqlite3_stmt*> statements_;
    std::vector<Prepared> lookups_;
    Prepared select_, update_, lock_, begin_, commit_;
};

// One HTTP client on its own keep-alive connection and its own session.
class ScanClient {
  public:
    // Each ScanClient has its own HttpClient, so every thread builds its own.
    explicit ScanClient(World& w) : http_(w.server->http_port()) {}
    // A call that does no work: what the transport costs.
    void echo(const std::string& text) {
        const auto r = http_.get(kBase + "EchoString/" + text);
        if (r.status != 200)
            throw std::runtime_error("echo answered " + std::to_string(r.status));
    }
    void scan(const std::string& code) {
        std::map<std::string, std::string> headers;
        if (!session_.empty())
            headers["Pragma"] = "dssession=" + session_;
        const auto r = http_.get(
            kBase + "RetornaQtdProdutoInventario/" + code + "/" + std::to_string(kInventory),
            headers);
        // Any body other than a true result throws, including a scan that found no product.
        if (r.body != R"({"result":[true]})")
            throw std::runtime_error("scan answered " + std::to_string(r.status) + ": " + r.body);
        if (session_.empty())
            session_ = r.session_id();
    }

  private:
    test::HttpClient http_;
    std::string session_;
};

// Picks index p * (n - 1), truncated: 2000 times at p 0.5 give index 999. It throws on an empty
// vector.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.at(static_cast<std::size_t>(p * static_cast<double>(v.size() - 1)));
}

// The code of the n-th scan: spread over the inventory.
std::string nth_code(std::int64_t n) {
    // 7919 is prime and larger than 5000, so the first 5000 scans each reach a different item. For
    // example, n = 0 gives BAR100001 and n = 1 gives BAR102920.
    return code_of(1 + (n * 7919) % g_items);
}

struct Figures {
    double p50_us = 0;
    double per_second = 0;
};

// Runs the scans one after another. per_second divides by the loop's whole time, including
// recording each sample.
template <typename Scan>
Figures single(Scan&& scan) {
    std::vector<double> times;
    const auto start = Clock::now();
    for (std::int64_t n = 0; n < g_scans; ++n) {
        const auto t0 = Clock::now();
        scan(nth_code(n));
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {percentile(times, 0.5), static_cast<double>(g_scans) / seconds};
}

}  // namespace

// Any unrecognised argument ends the program with exit code 2.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!bench::number_option(argv[i], "--items=", g_items) &&
            !bench::number_option(argv[i], "--scans=", g_scans) &&
            !bench::number_option(argv[i], "--sessions=", g_sessions)) {
            std::cerr << "unknown option " << argv[i] << "\n";
            return 2;
        }
    }
    // Built only after the options are parsed, because its constructor reads g_items.
    World world;
    std::cerr << "inventory of " << g_items << " items, " << g_scans << " scans per run, "
              << g_sessions << " sessions\n";
    // Read after World's recorded scan, so that unit is already included.
    const double counted_before = world.total_counted();

    // The floor is measured first, while only the idle server shares the file.
    Floor floor_connection(world);
    const Figures floor = single([&](const std::string& code) { floor_connection.scan(code); });

    // The method is called without HTTP, on a module with its own connection.
    server::session::ServerModule module(world.context);
    const Figures direct = single([&](const std::string& code) {
        if (!methods::inventory::RetornaQtdProdutoInventario(module, code,
                                                             std::to_string(kInventory)))
            throw std::runtime_error("no product behind " + code);
    });

    ScanClient client(world);
    // Sends each code as the echo text, so the transport is timed without a method.
    const Figures echo = single([&](const std::string& code) { client.echo(code); });
    // The first scan of this run opens the client's session; the rest reuse it.
    const Figures one = single([&](const std::string& code) { client.scan(code); });

    // `next` hands out scan numbers: each n below g_scans goes to exactly one thread, so the
    // sessions together perform g_scans scans.
    std::atomic<std::int64_t> next = 0;
    std::atomic<bool> failed = false;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (std::int64_t s = 0; s < g_sessions; ++s)
        threads.emplace_back([&] {
            try {
                ScanClient c(world);
                for (std::int64_t n; (n = next++) < g_scans;)
                    c.scan(nth_code(n));
            } catch (const std::exception& e) {
                std::cerr << e.what() << "\n";
                // A failing thread stops its own scans only; the others go on, and the program
                // then exits with 1.
                failed = true;
            }
        });
    for (auto& t : threads)
        t.join();
    // The wall time includes creating the clients and opening their sessions.
    const double many_per_second =
        static_cast<double>(g_scans) / std::chrono::duration<double>(Clock::now() - start).count();

    // The floor's scans, the method's called in process, the single session's
    // and the sessions', each one unit.
    const double expected = counted_before + 4.0 * static_cast<double>(g_scans);
    // Echo calls change no count; only the four scan runs and the recorded scan add to it.
    const double counted = world.total_counted();

    std::printf("floor:            p50 %8.1f us  %8.0f scans/s\n", floor.p50_us, floor.per_second);
    std::printf("in process:       p50 %8.1f us  %8.0f scans/s   p50 / floor %.2f\n", direct.p50_us,
                direct.per_second, direct.p50_us / floor.p50_us);
    std::printf("EchoString:       p50 %8.1f us  (the transport alone)\n", echo.p50_us);
    std::printf("1 session:        p50 %8.1f us  %8.0f scans/s   p50 / floor %.2f (goal <= 1.5)\n",
                one.p50_us, one.per_second, one.p50_us / floor.p50_us);
    // Compares the sessions' combined scans per second with the single-threaded floor's.
    std::printf("%lld sessions:                     %8.0f scans/s   / floor %.2f (goal >= 0.8)\n",
                static_cast<long long>(g_sessions), many_per_second,
                many_per_second / floor.per_second);
    // Prints yes only if no thread failed and the total equals the expected one exactly.
    std::printf("every scan counted once: %s (%.0f of %.0f)\n",
                !failed && counted == expected ? "yes" : "NO", counted, expected);
    // Fails on any thread error or count mismatch; the speed goals are not checked.
    return failed || counted != expected ? 1 : 0;
}
