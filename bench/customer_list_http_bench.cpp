// GetJSONListaCliente windows over HTTP on a demo database, from 1 and from
// 32 sessions at once, against two references:
//
//   floor     the statements the server runs for one window (the paged
//             customer statement, then the addresses and the contacts of the
//             window's customers), as the engine translates them, prepared
//             once and run straight through the sqlite3 C API;
//   per-row   the same HTTP call with the children read by one statement per
//             customer and kind (GetListaClientePorLinha behind the same name,
//             on a second server).
//
//   cmake --build build --target bench_customer_list_http
//   build/bench/bench_customer_list_http [--scale=N] [--window=N] [--calls=N]
//                                        [--show_statements] [benchmark options]
//
// Every session gets its own Pragma session id, so 32 clients are 32
// sessions, each with its own module and connection. Each mode walks the
// same windows; p50 and p99 are of one window call as its client saw it.
// After the runs a table of ratios against the floor is printed.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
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
#include "methods/lists/master_data_lists.hpp"
#include "methods/shared/list_method.hpp"
#include "options.hpp"
#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/rpc_server.hpp"
#include "sessions.hpp"
#include "support/net_client.hpp"

namespace {

using namespace dero;
using namespace std::chrono_literals;

// Demo size for demo::Fixture. World throws when the chosen operator has fewer customers than one
// window.
std::int64_t g_scale = 100000;
// Customers per window. Every mode asks for rows first to first + g_window - 1.
std::int64_t g_window = 100;
// With 32 sessions and 20 calls, a run makes 640 timed window calls.
std::int64_t g_calls = 20;  // window calls per session and run
// Set by --show_statements. It prints the translated statements and the window statement's query
// plan.
bool g_show_statements = false;

// Path prefix of the REST methods. The window call appends the method name and its arguments.
const std::string kBase = "/datasnap/rest/TServerMethods1/";

using bench::check;
using bench::FileCatalog;
using bench::Recorded;
using bench::RecordingDriver;

// Builds a children statement with one named parameter per customer. For n = 3 it gives prefix + "
// IN (:C0, :C1, :C2)". The names end in the customer's position, so children() can bind by index.
std::string children_text(const std::string& prefix, std::size_t n) {
    std::string sql = prefix + " IN (";
    for (std::size_t i = 0; i < n; ++i)
        sql += (i ? ", :C" : ":C") + std::to_string(i);
    return sql + ")";
}

// Shared state built once, before any run: the demo database and the operator with the most mobile
// customers. It also holds the recorded statements the floor replays, and two HTTP servers, each
// over its own session manager.
struct World {
    demo::Fixture demo;
    log::LogFile log_file;
    server::session::ModuleContext context;
    std::string operador;
    std::int64_t total = 0;
    // Read once so the floor can return it as a constant.
    std::string consumidor;  // F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR')

    // The Oracle text of the window statement and the two children
    // statements up to their " IN (" list.
    Recorded window_statement;
    // Both are cut at their last " IN (", so children_text can append a list sized to each window.
    std::string addresses_prefix;
    std::string contacts_prefix;

    // Both tables start as the full remote interface; only the per-row one has its customer list
    // rebound.
    server::rpc::MethodTable batched_table = server::rpc::remote_interface();
    server::rpc::MethodTable per_row_table = server::rpc::remote_interface();
    std::unique_ptr<server::session::SessionManager> batched_sessions, per_row_sessions;
    std::unique_ptr<server::transports::RpcServer> batched_server, per_row_server;

    // demo is declared before log_file, which takes its folder, so the folder exists when log_file
    // is built.
    World() : demo(g_scale), log_file(demo.folder()) {
        context.connect_params = demo.params();
        // Every module of both servers opens its connection through db::open_connection with the
        // demo's parameters.
        context.open_connection = [](const db::ConnectParams& p) { return db::open_connection(p); };
        context.log_file = &log_file;
        context.working_folder = demo.folder();

        // A module used only for setup, destroyed when the constructor ends.
        server::session::ServerModule module(context);
        // Mobile customers grouped by operator, largest group first, so row 0 is the operator with
        // the most.
        auto rows = module.connection().query(
            "SELECT CD_OPERADOR FROM CLIENTE_CATEGORIA_OPERADOR WHERE AO_MOBILE = 'S' "
            "GROUP BY CD_OPERADOR ORDER BY COUNT(*) DESC");
        operador = rows.text(0, "CD_OPERADOR");
        // With "T" and rows 0 to 0, the count is read from FQtd_Registro of the first row, as the
        // direct benchmark reads it.
        const auto count = methods::lists::GetListaCliente(module, "", operador, "T", 0, 0);
        total = std::stoll(count->FListaCliente.at(0).FQtd_Registro);
        consumidor = module.connection()
                         .query("SELECT F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR') V FROM DUAL")
                         .text(0, "V");
        // Fewer customers than one window would leave first_of a modulus of zero or less.
        if (total < g_window)
            throw std::runtime_error("the operator has fewer customers than one window");
        record_statements();

        methods::lists::bind_master_data_lists(batched_table);
        methods::lists::bind_master_data_lists(per_row_table);
        // Binds GetListaClientePorLinha under "Cliente" on the per-row table only. The same
        // GetJSONListaCliente URL then reaches the per-row method on that server.
        methods::shared::bind_list<methods::lists::GetListaClientePorLinha>(per_row_table,
                                                                            "Cliente");
        server::transports::ServerSettings settings;
        // Loopback only. Port 0 lets the system pick a free port, read back later through
        // http_port().
        settings.bind_address = "127.0.0.1";
        settings.http_port = 0;
        settings.tcp_port = 0;
        batched_sessions = std::make_unique<server::session::SessionManager>(
            context, server::session::SessionSettings{});
        batched_server =
            std::make_unique<server::transports::RpcServer>(batched_table, *batched_sessions);
        batched_server->start(settings);
        per_row_sessions = std::make_unique<server::session::SessionManager>(
            context, server::session::SessionSettings{});
        per_row_server =
            std::make_unique<server::transports::RpcServer>(per_row_table, *per_row_sessions);
        per_row_server->start(settings);

        std::cerr << "scale " << g_scale << ", operator " << operador << " with " << total
                  << " customers, windows of " << g_window << ", " << g_calls
                  << " calls per session\n";
    }
    ~World() {
        // Servers stop before their session managers, and each manager gets five seconds.
        batched_server->stop();
        per_row_server->stop();
        batched_sessions->stop(5s);
        per_row_sessions->stop(5s);
    }

    // Runs one window through a recording connection and keeps what the
    // method sent to the database.
    void record_statements() {
        // RecordingDriver is built on seen, and the lookups below read what it collected.
        std::vector<Recorded> seen;
        // A copy of the context that differs only in how connections open, so the servers' context
        // is untouched.
        server::session::ModuleContext recording = context;
        recording.open_connection =
            [driver = std::make_shared<RecordingDriver>(seen)](const db::ConnectParams& p) {
                return std::make_unique<db::Connection>(driver, p);
            };
        server::session::ServerModule module(recording);
        // Drops whatever the module sent while opening, so only the list's statements remain.
        seen.clear();
        // One real window, rows 1 to g_window, makes the method run its window statement and both
        // children statements.
        methods::lists::GetListaCliente(module, "", operador, "I", 1, g_window);
        // Returns the first recorded statement that names table and has an IN list, cut before its
        // last " IN (". It throws when none matches.
        auto prefix_of = [&](const char* table) {
            for (const auto& r : seen)
                if (r.sql.find(table) != std::string::npos &&
                    r.sql.find(" IN (") != std::string::npos)
                    return r.sql.substr(0, r.sql.rfind(" IN ("));
            throw std::runtime_error(std::string("no children statement on ") + table);
        };
        // The statement carrying LINHA_INICIO is the paged one. If several match, the last one
        // wins.
        for (const auto& r : seen)
            if (r.sql.find("LINHA_INICIO") != std::string::npos)
                window_statement = r;
        if (window_statement.sql.empty())
            throw std::runtime_error("no window statement recorded");
        addresses_prefix = prefix_of("FROM ENDERECO");
        contacts_prefix = prefix_of("FROM CONTATO");
    }

    // The first row of the window each session asks for on its i-th call:
    // spread over the whole list, the same for every mode.
    std::int64_t first_of(std::size_t session, std::int64_t call) const {
        // Call i of session s gets k = s * g_calls + i. The modulus keeps first between 1 and
        // total - g_window + 1, so no window passes the last customer. Take total 1000, windows of
        // 100, g_calls 20, session 1 and call 3: k = 23, 23 * 7919 = 182137, and 182137 mod 901 =
        // 135, giving rows 136 to 235.
        const auto k = static_cast<std::int64_t>(session) * g_calls + call;
        return 1 + (k * 7919) % (total - g_window + 1);
    }
};

World& world() {
    static World w;
    return w;
}

// One sqlite3 connection running the translated statements by hand.
class FloorConnection {
  public:
    // Opens the demo file read-only and registers the engine's SQLite functions. It then registers
    // F_VERIFICA_PARAMETRO as a constant, and translates and prepares the recorded window
    // statement once.
    explicit FloorConnection(World& w) : w_(w) {
        check(db_,
              sqlite3_open_v2(w.demo.database_file().c_str(), &db_, SQLITE_OPEN_READONLY, nullptr),
              "open");
        db::sqlite::register_oracle_functions(db_, functions_);
        // The parameter the customer statement reads, as a constant: the
        // floor pays nothing for the stored function's own lookup.
        const auto* def = db::sqlite::shared_routines()->function("F_VERIFICA_PARAMETRO");
        // Registered under the routine's SQLite name for any argument count. The user data points
        // at w_.consumidor, held by the static World.
        check(db_,
              sqlite3_create_function_v2(
                  db_, def->signature.sqlite_name.c_str(), -1,
                  SQLITE_UTF8 | (def->deterministic ? SQLITE_DETERMINISTIC : 0), &w_.consumidor,
                  [](sqlite3_context* c, int, sqlite3_value**) {
                      const auto* v = static_cast<const std::string*>(sqlite3_user_data(c));
                      // SQLITE_TRANSIENT makes SQLite copy the text.
                      sqlite3_result_text(c, v->c_str(), static_cast<int>(v->size()),
                                          SQLITE_TRANSIENT);
                  },
                  nullptr, nullptr, nullptr),
              "function");
        // A catalog for translating the window statement. catalog_ keeps another one for the
        // children statements translated later.
        FileCatalog catalog(db_);
        window_ = prepare(db::sqlite::translate(w.window_statement.sql, catalog));
        if (g_show_statements) {
            std::cerr << "window statement:\n" << window_.translation.sql << "\n";
            show_plan(window_.translation.sql);
        }
        // Position of CD_CLIENTE in the translated result, where window() reads each row's
        // customer code.
        code_column_ = column_of(window_.translation, "CD_CLIENTE");
        catalog_ = std::make_unique<FileCatalog>(db_);
    }
    ~FloorConnection() {
        // Statements are finalized before the connection closes, since sqlite3_close will not
        // close a connection with statements still open.
        for (auto* s : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // The window at `first`: its rows and its children, every column read.
    std::size_t window(std::int64_t first) {
        // Distinct customer codes of the window, in the order first seen. Each is a copy owned
        // here and freed at the end.
        std::vector<sqlite3_value*> codes;
        // A value for each placeholder name the window statement may hold. values.at throws on any
        // other name.
        const std::map<std::string, std::int64_t> values{{"CD_OPERADOR", std::stoll(w_.operador)},
                                                         {"LINHA_INICIO", first},
                                                         {"LINHA_FIM", first + g_window - 1}};
        sqlite3_stmt* s = window_.stmt;
        for (std::size_t i = 0; i < window_.translation.placeholders.size(); ++i)
            sqlite3_bind_int64(s, static_cast<int>(i + 1),
                               values.at(window_.translation.placeholders[i]));
        std::size_t bytes = 0;
        std::int64_t rows = 0;
        int rc;
        // Reads every column of each row, then keeps the row's customer code if it is new. The
        // value is duplicated because a column value is only valid until the next step or reset.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++rows;
            bytes += read_row(s);
            sqlite3_value* code = sqlite3_column_value(s, code_column_);
            // Codes are compared as text, so a customer appearing on two rows is asked for once.
            if (std::none_of(codes.begin(), codes.end(), [&](sqlite3_value* c) {
                    return std::strcmp(reinterpret_cast<const char*>(sqlite3_value_text(c)),
                                       reinterpret_cast<const char*>(sqlite3_value_text(code))) ==
                           0;
                }))
                codes.push_back(sqlite3_value_dup(code));
        }
        check(db_, rc, "window");
        // Reset lets the next window rebind the same prepared statement.
        sqlite3_reset(s);
        // A short window would have the floor do less work than a full one.
        if (rows != g_window)
            throw std::runtime_error("the window statement gave " + std::to_string(rows) + " rows");
        // One statement for addresses and one for contacts, each with one parameter per distinct
        // code.
        bytes += children(addresses_, w_.addresses_prefix, codes);
        bytes += children(contacts_, w_.contacts_prefix, codes);
        for (auto* c : codes)
            sqlite3_value_free(c);
        return bytes;
    }

  private:
    // A translation with its prepared statement; statements_ owns the handle.
    struct Prepared {
        db::sqlite::Translation translation;
        sqlite3_stmt* stmt = nullptr;
    };

    Prepared prepare(db::sqlite::Translation t) {
        sqlite3_stmt* s = nullptr;
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
        check(db_,
              sqlite3_prepare_v3(db_, t.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr),
              "prepare");
        statements_.push_back(s);
        return {std::move(t), s};
    }

    void show_plan(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        // Prepared separately and finalized here. Column 3 of EXPLAIN QUERY PLAN is the text
        // describing each step.
        check(db_, sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr),
              "plan");
        while (sqlite3_step(s) == SQLITE_ROW)
            std::cerr << "  plan: " << sqlite3_column_text(s, 3) << "\n";
        sqlite3_finalize(s);
    }

    // Finds name among the translation's result columns and throws if it is absent.
    static int column_of(const db::sqlite::Translation& t, const char* name) {
        for (std::size_t i = 0; i < t.column_names.size(); ++i)
            if (t.column_names[i] == name)
                return static_cast<int>(i);
        throw std::runtime_error(std::string("no column ") + name);
    }

    // Copies every column as text, so the floor pays for reading each value, and returns the bytes
    // read. NULL columns count as zero.
    static std::size_t read_row(sqlite3_stmt* s) {
        std::size_t bytes = 0;
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            std::string text;
            // sqlite3_column_text comes before sqlite3_column_bytes, so the length is that of the
            // text form.
            if (const auto* p = sqlite3_column_text(s, i))
                text.assign(reinterpret_cast<const char*>(p),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
            bytes += text.size();
        }
        return bytes;
    }

    // The children of the window's customers, one statement per kind; the
    // statement for a given number of customers is translated once.
    std::size_t children(std::map<std::size_t, Prepared>& cache, const std::string& prefix,
                         const std::vector<sqlite3_value*>& codes) {
        // Cached by the number of codes, since that alone fixes the statement text. A later window
        // with the same count of distinct customers reuses the prepared statement.
        auto it = cache.find(codes.size());
        if (it == cache.end())
            it = cache
                     .emplace(codes.size(), prepare(db::sqlite::translate(
                                                children_text(prefix, codes.size()), *catalog_)))
                     .first;
        // Printed on every call while only one size has been translated.
        if (g_show_statements && cache.size() == 1)
            std::cerr << "children statement:\n" << it->second.translation.sql << "\n";
        sqlite3_stmt* s = it->second.stmt;
        const auto& placeholders = it->second.translation.placeholders;
        // Each placeholder name is "C" followed by a position, and dropping the first character
        // gives that position, so C2 binds codes[2].
        for (std::size_t i = 0; i < placeholders.size(); ++i)
            sqlite3_bind_value(s, static_cast<int>(i + 1),
                               codes.at(std::stoul(placeholders[i].substr(1))));
        std::size_t bytes = 0;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            bytes += read_row(s);
        // Fails through check unless the loop ended with SQLITE_DONE.
        check(db_, rc, "children");
        sqlite3_reset(s);
        return bytes;
    }

    World& w_;
    sqlite3* db_ = nullptr;
    db::sqlite::FunctionContext functions_;
    // Held for the children translations done lazily in children().
    std::unique_ptr<FileCatalog> catalog_;
    std::vector<sqlite3_stmt*> statements_;
    Prepared window_;
    int code_column_ = 0;
    // Prepared children statements by number of codes, one map for addresses and one for contacts.
    std::map<std::size_t, Prepared> addresses_, contacts_;
};

// p50/p99 of every mode and session count, for the closing table.
using bench::Figures;
// Mode name, then session count, then figures. run_sessions writes it under g_figures_mutex, and
// print_ratios reads it after the runs.
std::map<std::string, std::map<std::int64_t, Figures>> g_figures;
std::mutex g_figures_mutex;

// Runs `sessions` threads, each making g_calls window calls after one
// untimed call of its own, and reports the latencies of the timed calls.
template <class Client>
void run_sessions(benchmark::State& state, const std::string& mode) {
    auto& w = world();
    // The first lambda builds each session's client and makes its first call at first_of(s, 0).
    // The second lambda makes each timed call.
    const auto f = bench::time_sessions<Client>(
        state, g_calls,
        [&](std::size_t s) {
            auto client = std::make_unique<Client>(w);
            client->call(w.first_of(s, 0));
            return client;
        },
        [&](Client& client, std::size_t s, std::int64_t i) { client.call(w.first_of(s, i)); });
    // With no figures, this mode and session count get no entry, and print_ratios skips that row.
    if (!f)
        return;
    // windows/s is the count of timed calls, reported as a rate over the run's time.
    state.counters["windows/s"] =
        benchmark::Counter(static_cast<double>(f->calls), benchmark::Counter::kIsRate);
    std::lock_guard lock(g_figures_mutex);
    // state.range(0) is the session count given by Arg.
    g_figures[mode][state.range(0)] = *f;
}

class FloorClient {
  public:
    // Each floor client opens its own SQLite connection with its own prepared statements.
    explicit FloorClient(World& w) : connection_(w) {}
    void call(std::int64_t first) { benchmark::DoNotOptimize(connection_.window(first)); }

  private:
    FloorConnection connection_;
};

// One HTTP client on its own keep-alive connection and its own session.
template <bool PerRow>
class HttpSessionClient {
  public:
    // PerRow picks which server this client talks to.
    explicit HttpSessionClient(World& w)
        : w_(w), http_((PerRow ? w.per_row_server : w.batched_server)->http_port()) {}
    void call(std::int64_t first) {
        std::map<std::string, std::string> headers;
        // The first call goes without a session. The answer names one, which is sent back as
        // dssession on every later call.
        if (!session_.empty())
            headers["Pragma"] = "dssession=" + session_;
        const auto r =
            http_.get(kBase + "GetJSONListaCliente/x/" + w_.operador + "/I/" +
                          std::to_string(first) + "/" + std::to_string(first + g_window - 1),
                      headers);
        // A 200 must also carry customer fields. Up to 200 characters of the body go into the
        // message.
        if (r.status != 200 || r.body.find("FCd_Cliente") == std::string::npos)
            throw std::runtime_error("window call answered " + std::to_string(r.status) + ": " +
                                     r.body.substr(0, 200));
        // The session from the first answer is kept. A later answer with another id throws, since
        // the mode would then measure new sessions rather than one per client.
        if (session_.empty())
            session_ = r.session_id();
        else if (r.session_id() != session_)
            throw std::runtime_error("the session changed between calls");
    }

  private:
    World& w_;
    test::HttpClient http_;
    std::string session_;
};

void BM_Floor(benchmark::State& state) {
    run_sessions<FloorClient>(state, "floor");
}
void BM_HttpBatched(benchmark::State& state) {
    run_sessions<HttpSessionClient<false>>(state, "http batched");
}
void BM_HttpPerRow(benchmark::State& state) {
    run_sessions<HttpSessionClient<true>>(state, "http per-row");
}

// Each benchmark runs once at 1 and once at 32 sessions, one iteration each. Its time is reported
// manually rather than taken from the loop.
#define SESSIONS(b)           \
    BENCHMARK(b)              \
        ->Arg(1)              \
        ->Arg(32)             \
        ->ArgName("sessions") \
        ->UseManualTime()     \
        ->Iterations(1)       \
        ->Unit(benchmark::kMillisecond)
SESSIONS(BM_Floor);
SESSIONS(BM_HttpBatched);
SESSIONS(BM_HttpPerRow);

// One row per session count that all three modes recorded: batched against floor, then per-row
// against batched, each at p50 and p99. For a floor p50 of 2 ms and a batched p50 of 3 ms, the
// first column shows 1.50.
void print_ratios() {
    // operator[] inserts empty maps for modes that never ran, so filtered runs print fewer rows.
    const auto& floor = g_figures["floor"];
    const auto& batched = g_figures["http batched"];
    const auto& per_row = g_figures["http per-row"];
    std::cout << "\nsessions  batched/floor p50 p99   per-row/batched p50 p99\n";
    for (const auto& [sessions, f] : floor) {
        if (!batched.count(sessions) || !per_row.count(sessions))
            continue;
        const auto& b = batched.at(sessions);
        const auto& p = per_row.at(sessions);
        std::printf("%8lld  %13.2f %5.2f   %15.2f %5.2f\n", static_cast<long long>(sessions),
                    b.p50 / f.p50, b.p99 / f.p99, p.p50 / b.p50, p.p99 / b.p99);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (bench::number_option(argv[i], "--scale=", g_scale) ||
            bench::number_option(argv[i], "--window=", g_window) ||
            bench::number_option(argv[i], "--calls=", g_calls))
            continue;
        // The only option of this program that takes no value.
        if (std::strcmp(argv[i], "--show_statements") == 0)
            g_show_statements = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    // Builds World before any run, so the fixture, the recorded statements and the servers are
    // ready and none of that lands in a benchmark's time.
    world();
    benchmark::RunSpecifiedBenchmarks();
    // Printed after the framework's report, from the figures gathered during the runs.
    print_ratios();
    benchmark::Shutdown();
    return 0;
}
