// The goods-receiving uploads over HTTP on a demo database, from 1 and from
// 8 sessions at once, each against a floor measured in the same run:
//
//   SincronizarEspelho  9 entries x 40 lines x 2 lots (half the products with
//                       automatic lots, a two-element lot mask);
//   SincronizarCompra   20 requests x 10 lines (products received once before, so
//                       that the last-purchase function reads one line).
//
//   floor   the statements the upload runs, recorded from the server on a
//           copy of the database and translated as the engine translates
//           them, prepared once and run straight through the sqlite3 C API
//           in one transaction (BEGIN IMMEDIATE ... COMMIT) on another copy.
//
//   cmake --build build --target bench_receiving_upload
//   build/bench/bench_receiving_upload [--calls=N] [benchmark options]
//
// Every upload checks entries of its own (a check takes a line once), so the
// server and the floor do the same work on every call. p50 and p99 are of one
// upload as its client saw it; the closing table gives the ratios to the
// floor (the goal is 1.5 at most).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/factory/open_connection.hpp"
#include "db/sqlite/functions.hpp"
#include "db/sqlite/sequences.hpp"
#include "demo/fixture.hpp"
#include "engine_floor.hpp"
#include "log/log_file.hpp"
#include "methods/receiving/receiving.hpp"
#include "options.hpp"
#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"
#include "server/session/session_manager.hpp"
#include "server/transports/rpc_server.hpp"
#include "sessions.hpp"
#include "support/net_client.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utCompra.hpp"
#include "transfer/utEspelho_Preenchido.hpp"

namespace {

using namespace dero;
using namespace std::chrono_literals;
using bench::check;

// Timed uploads per session in each run, 10 unless --calls= sets another value; main reads it
// before world() is built, because documents() and so the seeded entries depend on it.
std::int64_t g_calls = 10;

// Upper-cases a bind name so value_of can match it against a placeholder name, which must already
// be upper case to match.
std::string upper(std::string_view name) {
    std::string s(name);
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}  // timed uploads per session and run

// Path prefix of the HTTP calls; HttpClient appends the method name.
const std::string kBase = "/datasnap/rest/TServerMethods1/";
// A check document holds 9 entries of 40 lines with 2 lots each, 720 lot rows per upload, and its
// lines cycle over 10 products.
constexpr int kEntries = 9, kLines = 40, kLots = 2, kProducts = 10;
constexpr int kRequests = 20, kRequestLines = 10;
// Largest session count; it sizes documents() and is the second Arg of every benchmark.
constexpr std::int64_t kMaxSessions = 8;

// Uploads per kind: one run of 1 session and one of 8, each session with one
// untimed upload before its timed ones.
std::int64_t documents() {
    // With the default g_calls of 10, (1 + 8) x 11 = 99 documents, one per upload of both runs.
    return (1 + kMaxSessions) * (g_calls + 1);
}
// The document of a session's call in a run.
std::int64_t document_of(std::int64_t sessions, std::int64_t session, std::int64_t call) {
    // The 1-session run uses documents 0 to g_calls, and the 8-session run starts right after it,
    // with each session taking g_calls + 1 in a row. With g_calls 10, session 7's last call is 11
    // + 77 + 10 = 98, the last document, so no document is used twice on one database.
    const std::int64_t first = sessions == 1 ? 0 : g_calls + 1;
    return first + session * (g_calls + 1) + call;
}

// Document d's entries are numbered from 100000 + 9d: document 2's entry 3 is 100021.
std::int64_t entry_number(std::int64_t document, int e) {
    return 100000 + document * kEntries + e;
}
std::int64_t line_number(std::int64_t entry, int l) {
    return entry * 100 + l;
}
std::string product(int l) {
    return "BR-" + std::to_string(l % kProducts);
}
// The purchase products BC-0 to BC-9, kept apart from the BR ones.
std::string purchased(int l) {
    return "BC-" + std::to_string(l % kProducts);
}

// The rows every copy of the database gets: products (even ones with
// automatic lots), a two-element lot mask, stock locations, and the entries
// every check document names.
void seed(db::Connection& c) {
    // All seeding runs in one transaction, committed at the end.
    c.begin();
    for (const char* sql : {
             "INSERT INTO UNIDADES (CD_UNIDADE, DS_UNIDADE) VALUES ('BX', 'Bench')",
             "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR) VALUES (9901, 'Bench')",
             "INSERT INTO EMPRESA (ID, NOME_EMPRESA) VALUES (931, 'Bench')",
             "INSERT INTO ESTOQUE (CD_ESTOQUE, DESCRICAO, ID) VALUES (931, 'Bench A', 931)",
             "INSERT INTO ESTOQUE (CD_ESTOQUE, DESCRICAO, ID) VALUES (932, 'Bench B', 931)",
             "UPDATE PARAMETRO SET VALOR = 'LAA-PPPP', VALOR_LONGO = NULL"
             " WHERE CHAVE = 'MASCARA_LOTE'",
             "DELETE FROM LOTE_MASCARA",
             "INSERT INTO LOTE_MASCARA (SIGLA, FORMULA) VALUES ('AA', 'SELECT TO_CHAR(SYSDATE, "
             "''YY'') FROM DUAL')",
             "INSERT INTO LOTE_MASCARA (SIGLA, FORMULA) VALUES ('PPPP', 'SELECT LPAD(CD_PRODUTO, "
             "4, ''0'') FROM PRODUTO WHERE CD_PRODUTO = :CD_PRODUTO')",
         })
        c.execute(sql);
    // Even products get 'S' in AO_CONTROLA_LOTE_AUTOMATICO and odd ones 'N'; every product gets
    // AO_UTILIZA_LOTE 'S'.
    for (int p = 0; p < kProducts; ++p)
        c.execute(
            "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, AO_UTILIZA_LOTE,"
            " AO_CONTROLA_LOTE_AUTOMATICO) VALUES (:P, :N, 'S', :A)",
            {{"P", product(p)}, {"N", "Bench " + std::to_string(p)}, {"A", p % 2 ? "N" : "S"}});
    // The purchased products, each received once before.
    c.execute(
        "INSERT INTO ENTRADA_ESTOQUE (NR_ENTRADA, DT_ENTRADA, CD_FORNECEDOR, CD_ESTOQUE)"
        " VALUES (99999, SYSDATE, 9901, 931)");
    for (int p = 0; p < kProducts; ++p) {
        c.execute("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO) VALUES (:P, 'Bench')",
                  {{"P", purchased(p)}});
        c.execute(
            "INSERT INTO ITENS_ENTRADA_ESTOQUE (NREG, NR_ENTRADA, CD_PRODUTO, UNIDADE_ENTRADA,"
            " QTD_ENTRADA, QTD_ESPELHO) VALUES (:N, 99999, :P, 'BX', 12, 12)",
            {{"N", 9999900 + p}, {"P", purchased(p)}});
    }
    // Every document's entries are seeded ahead of time: with the default 99 documents that is 891
    // entries and 35,640 lines, each of product(l) with QTD_ENTRADA 3 and QTD_ESPELHO -1.
    for (std::int64_t d = 0; d < documents(); ++d)
        for (int e = 0; e < kEntries; ++e) {
            const std::int64_t nr = entry_number(d, e);
            c.execute(
                "INSERT INTO ENTRADA_ESTOQUE (NR_ENTRADA, DT_ENTRADA, CD_FORNECEDOR, CD_ESTOQUE)"
                " VALUES (:NR, SYSDATE, 9901, 931)",
                {{"NR", nr}});
            for (int l = 0; l < kLines; ++l)
                c.execute(
                    "INSERT INTO ITENS_ENTRADA_ESTOQUE (NREG, NR_ENTRADA, CD_PRODUTO,"
                    " UNIDADE_ENTRADA, QTD_ENTRADA, QTD_ESPELHO) VALUES (:N, :NR, :P, 'BX', 3, -1)",
                    {{"N", line_number(nr, l)}, {"NR", nr}, {"P", product(l)}});
        }
    c.commit();
}

std::string check_document(std::int64_t document) {
    transfer::TListaEspelho_Preenchido list;
    for (int e = 0; e < kEntries; ++e) {
        const std::int64_t nr = entry_number(document, e);
        auto& entry = list.FListaEspelho_Preenchido.emplace_back();
        entry.FNr_Entrada = std::to_string(nr);
        entry.FData = "12/12/2026 10:00:00";
        for (int l = 0; l < kLines; ++l) {
            auto& line = entry.FItensEspelho_Preenchido.emplace_back();
            line.FNreg = std::to_string(line_number(nr, l));
            line.FQtd_Produto = "3";
            line.FCd_Produto = product(l);
            line.FLote_Automatico = l % 2 ? "N" : "S";
            // Two lots of "1,5" add up to the line's quantity of 3; lot k of line N is named LN-k,
            // and only lot 0 carries an expiry date.
            for (int k = 0; k < kLots; ++k)
                line.FItensEspelho_Lote.push_back(
                    {"L" + line.FNreg + "-" + std::to_string(k), "1,5", k ? "" : "31/12/2027"});
        }
    }
    return transfer::to_json(list);
}

// The same text serves every document number of the purchase kind.
std::string purchase_document() {
    transfer::TListaCompra list;
    for (int r = 0; r < kRequests; ++r) {
        auto& request = list.FListaCompra.emplace_back();
        request.FData = "12/12/2026 10:00:00";
        request.FCd_Operador = "1";
        request.FObservacao = "Bench";
        for (int l = 0; l < kRequestLines; ++l)
            request.FItensCompra.push_back({purchased(l), "2,5", l % 2 ? "931" : "932"});
    }
    return transfer::to_json(list);
}

// documents and statements are indexed alike: statements[d] is what the recording copy ran for
// documents[d].
struct Kind {
    std::string method;                  // SincronizarEspelho or SincronizarCompra
    std::vector<std::string> documents;  // by document number
    std::vector<std::vector<bench::Recorded>> statements;  // what each one ran
};

struct World {
    // Seeded alike: statements are captured on recorded, FloorConnection replays on floor, and
    // served sits behind the HTTP server, so neither timed mode sees the other's writes.
    demo::Fixture recorded, floor, served;  // three copies of one database
    log::LogFile log_file;
    server::session::ModuleContext context;
    Kind espelho{"SincronizarEspelho", {}, {}}, compra{"SincronizarCompra", {}, {}};
    server::rpc::MethodTable table = server::rpc::remote_interface();
    std::unique_ptr<server::session::SessionManager> sessions;
    std::unique_ptr<server::transports::RpcServer> server;

    // log_file is declared after the three fixtures, so served already exists when its folder is
    // read here.
    World() : log_file(served.folder()) {
        for (auto* f : {&recorded, &floor, &served})
            seed(*f->connect());
        const std::string purchase = purchase_document();
        for (std::int64_t d = 0; d < documents(); ++d) {
            espelho.documents.push_back(check_document(d));
            compra.documents.push_back(purchase);
        }
        // Recording runs before the context below is filled in; record sets the four fields it
        // needs itself.
        record(espelho);
        record(compra);

        context.connect_params = served.params();
        context.open_connection = [](const db::ConnectParams& p) { return db::open_connection(p); };
        context.log_file = &log_file;
        context.working_folder = served.folder();
        // Methods are bound into the table before the server is built from it.
        methods::receiving::bind_receiving_methods(table);
        sessions = std::make_unique<server::session::SessionManager>(
            context, server::session::SessionSettings{});
        server = std::make_unique<server::transports::RpcServer>(table, *sessions);
        server::transports::ServerSettings settings;
        settings.bind_address = "127.0.0.1";
        // Port 0 lets the system pick free ports; HttpClient reads the chosen HTTP port back from
        // the server.
        settings.http_port = 0;
        settings.tcp_port = 0;
        server->start(settings);
        std::cerr << documents() << " uploads of each kind, " << g_calls << " timed per session\n";
    }
    // The server stops before the session manager, which gets up to five seconds to close its
    // sessions.
    ~World() {
        server->stop();
        sessions->stop(5s);
    }

    // Runs every document on the recording copy and keeps its statements.
    void record(Kind& kind) {
        // The recording driver appends statements here; it is cleared before each document, so
        // each kept copy holds only that document's statements.
        std::vector<bench::Recorded> seen;
        server::session::ModuleContext recording = context;
        recording.connect_params = recorded.params();
        recording.working_folder = recorded.folder();
        recording.log_file = &log_file;
        // One driver, shared by every connection the module opens, writes into seen.
        recording.open_connection =
            [driver = std::make_shared<bench::RecordingDriver>(seen, bench::Record::Statements)](
                const db::ConnectParams& p) { return std::make_unique<db::Connection>(driver, p); };
        server::session::ServerModule module(recording);
        for (const auto& document : kind.documents) {
            seen.clear();
            const auto json = boost::json::parse(document);
            const bool ok = kind.method == "SincronizarEspelho"
                                ? methods::receiving::SincronizarEspelho(module, json)
                                : methods::receiving::SincronizarCompra(module, json);
            // A failed upload stops setup with an exception, so no benchmark is compared against a
            // partial recording.
            if (!ok)
                throw std::runtime_error(kind.method + " failed while recording");
            kind.statements.push_back(seen);
        }
    }
};

// Built once; main calls it before running any benchmark, so seeding and recording stay out of
// every timing.
World& world() {
    static World w;
    return w;
}

// One sqlite3 connection replaying recorded statements in one transaction.
class FloorConnection {
  public:
    // Sequence values live in a file named after the floor database with .sequences appended, and
    // dero_nextval reads them from there.
    explicit FloorConnection(World& w)
        : sequences_(w.floor.database_file().string() + ".sequences", 10s) {
        check(
            db_,
            sqlite3_open_v2(w.floor.database_file().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr),
            "open");
        // Waits up to 30 seconds for the lock, so concurrent floor sessions queue on BEGIN
        // IMMEDIATE instead of failing as busy.
        sqlite3_busy_timeout(db_, 30000);
        // The engine's connection settings: commits cost what the server's cost.
        check(db_,
              sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr,
                           nullptr, nullptr),
              "settings");
        // Both go into prepared_ through raw and are finalized with the rest.
        begin_ = raw("BEGIN IMMEDIATE");
        commit_ = raw("COMMIT");
        // The registered functions read functions_, whose statement_time run sets before each
        // statement.
        db::sqlite::register_oracle_functions(db_, functions_);
        // Translated SQL draws sequence values through dero_nextval, which gets this connection as
        // its user data.
        check(db_,
              sqlite3_create_function_v2(db_, "dero_nextval", 1, SQLITE_UTF8, this, next_value,
                                         nullptr, nullptr, nullptr),
              "dero_nextval");
        // The translator asks the catalog about names, and the catalog answers sequence lookups
        // from the sequence store.
        catalog_ = std::make_unique<bench::FileCatalog>(
            db_, [this](std::string_view name) { return sequences_.exists(name); });
        // The stored function the purchase lines call, as the demo defines it.
        last_purchase_ = prepare(
                             "SELECT I.QTD_ENTRADA FROM ITENS_ENTRADA_ESTOQUE I, ENTRADA_ESTOQUE E"
                             " WHERE I.NR_ENTRADA = E.NR_ENTRADA AND E.AO_CANCELADO = 'N'"
                             " AND I.CD_PRODUTO = :PRODUTO"
                             " ORDER BY E.DT_ENTRADA DESC, E.NR_ENTRADA DESC")
                             .stmt;
        // Registered under the SQLite name the shared routine table gives, with -1 accepting any
        // argument count.
        const auto* def =
            db::sqlite::shared_routines()->function("PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA");
        check(db_,
              sqlite3_create_function_v2(db_, def->signature.sqlite_name.c_str(), -1, SQLITE_UTF8,
                                         this, last_purchase, nullptr, nullptr, nullptr),
              "last purchase");
    }
    ~FloorConnection() {
        for (auto& [sql, p] : prepared_)
            sqlite3_finalize(p.stmt);
        sqlite3_close(db_);
    }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // Each call is one BEGIN IMMEDIATE ... COMMIT; statements are prepared on first use and reused
    // afterwards, and the untimed first upload of each session takes most of that cost.
    void run(const std::vector<bench::Recorded>& statements) {
        step_all(begin_);
        for (const auto& r : statements) {
            const Prepared& p = prepare(r.sql);
            // Set per statement, so functions that read statement_time see each statement's own
            // moment.
            functions_.statement_time = DateTime::now();
            // Placeholders are bound by position in the translated order, and each value is looked
            // up by name among the recorded binds.
            for (std::size_t i = 0; i < p.placeholders.size(); ++i)
                bind(p.stmt, static_cast<int>(i + 1), value_of(r.binds, p.placeholders[i]));
            step_all(p.stmt);
        }
        step_all(commit_);
    }

  private:
    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        std::vector<std::string> placeholders;
    };

    // Cached by the original statement text, so each distinct statement is translated and prepared
    // once per connection; std::map keeps the returned reference valid as entries are added.
    const Prepared& prepare(const std::string& oracle_sql) {
        auto it = prepared_.find(oracle_sql);
        if (it != prepared_.end())
            return it->second;
        auto t = db::sqlite::translate(oracle_sql, *catalog_);
        Prepared p;
        check(
            db_,
            sqlite3_prepare_v3(db_, t.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &p.stmt, nullptr),
            "prepare");
        p.placeholders = std::move(t.placeholders);
        return prepared_.emplace(oracle_sql, std::move(p)).first->second;
    }

    // Linear search; a placeholder with no matching bind throws and ends the run.
    static const db::Value& value_of(const db::Binds& binds, const std::string& name) {
        for (const auto& b : binds)
            if (upper(b.name) == name)
                return b.value;
        throw std::runtime_error("no bind " + name);
    }

    // Integers and numbers keep their native types and everything else goes as text;
    // SQLITE_TRANSIENT makes SQLite copy the text before the local string is destroyed.
    static void bind(sqlite3_stmt* s, int i, const db::Value& v) {
        if (v.is_null())
            sqlite3_bind_null(s, i);
        else if (v.type() == db::Type::Integer)
            sqlite3_bind_int64(s, i, v.as_integer());
        else if (v.type() == db::Type::Number)
            sqlite3_bind_double(s, i, v.as_number());
        else {
            const std::string text = v.to_text();
            sqlite3_bind_text(s, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }

    // Reads every column of every row as text, so producing rows is part of the measured work; the
    // reset leaves the statement ready for reuse.
    void step_all(sqlite3_stmt* s) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        check(db_, rc, "step");
        sqlite3_reset(s);
    }

    // A null name is passed on as an empty string.
    static void next_value(sqlite3_context* ctx, int, sqlite3_value** argv) {
        auto* self = static_cast<FloorConnection*>(sqlite3_user_data(ctx));
        const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        sqlite3_result_int64(ctx, self->sequences_.next(name ? name : ""));
    }

    // Binds only the first argument and returns 0 when no row matches; the reset lets the next
    // call run the query afresh.
    static void last_purchase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        auto* self = static_cast<FloorConnection*>(sqlite3_user_data(ctx));
        sqlite3_stmt* s = self->last_purchase_;
        if (argc > 0)
            sqlite3_bind_value(s, 1, argv[0]);
        if (sqlite3_step(s) == SQLITE_ROW)
            sqlite3_result_value(ctx, sqlite3_column_value(s, 0));
        else
            sqlite3_result_int64(ctx, 0);
        sqlite3_reset(s);
    }

    db::sqlite::engine::SequenceStore sequences_;
    sqlite3* db_ = nullptr;
    db::sqlite::FunctionContext functions_;
    std::unique_ptr<bench::FileCatalog> catalog_;
    // Owns every prepared statement, keyed by its original text, or for raw ones by their own SQL.
    std::map<std::string, Prepared> prepared_;
    sqlite3_stmt* last_purchase_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;

    // Prepared without translation and stored in prepared_ with no placeholders.
    sqlite3_stmt* raw(const char* sql) {
        sqlite3_stmt* s = nullptr;
        check(db_, sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), sql);
        prepared_.emplace(sql, Prepared{s, {}});
        return s;
    }
};

// p50/p99 of every mode and session count, for the closing table.
using bench::Figures;
// Keyed by mode, then by session count; the mutex guards writes from run_sessions.
std::map<std::string, std::map<std::int64_t, Figures>> g_figures;
std::mutex g_figures_mutex;

// Runs `sessions` threads, each making one untimed upload and g_calls timed
// ones, and reports the latencies of the timed ones.
template <class Client>
void run_sessions(benchmark::State& state, Kind World::*kind, const std::string& mode) {
    auto& w = world();
    const Kind& k = w.*kind;
    const auto sessions = state.range(0);
    const auto document = [&](std::size_t s, std::int64_t call) {
        return document_of(sessions, static_cast<std::int64_t>(s), call);
    };
    const auto f = bench::time_sessions<Client>(
        state, g_calls,
        [&](std::size_t s) {
            auto client = std::make_unique<Client>(w);
            client->call(k, document(s, 0));
            return client;
        },
        [&](Client& client, std::size_t s, std::int64_t i) { client.call(k, document(s, i + 1)); });
    if (!f)
        return;
    std::lock_guard lock(g_figures_mutex);
    g_figures[mode][sessions] = *f;
}

// Each session gets its own sqlite3 connection; at() throws for a document number out of range.
class FloorClient {
  public:
    explicit FloorClient(World& w) : connection_(w) {}
    void call(const Kind& kind, std::int64_t document) {
        connection_.run(kind.statements.at(static_cast<std::size_t>(document)));
    }

  private:
    FloorConnection connection_;
};

// One HTTP client on its own keep-alive connection and its own session.
class HttpClient {
  public:
    explicit HttpClient(World& w) : http_(w.server->http_port()) {}
    void call(const Kind& kind, std::int64_t document) {
        std::map<std::string, std::string> headers;
        // The first call goes without a session; the id the server returns is sent on every later
        // call, which keeps the client on one session.
        if (!session_.empty())
            headers["Pragma"] = "dssession=" + session_;
        const auto r =
            http_.request("POST", kBase + kind.method,
                          kind.documents.at(static_cast<std::size_t>(document)), headers);
        // Anything other than status 200 with exactly this body throws, carrying up to 200
        // characters of the answer.
        if (r.status != 200 || r.body != R"({"result":[true]})")
            throw std::runtime_error(kind.method + " answered " + std::to_string(r.status) + ": " +
                                     r.body.substr(0, 200));
        if (session_.empty())
            session_ = r.session_id();
    }

  private:
    test::HttpClient http_;
    std::string session_;
};

void BM_EspelhoFloor(benchmark::State& state) {
    run_sessions<FloorClient>(state, &World::espelho, "espelho floor");
}
void BM_EspelhoHttp(benchmark::State& state) {
    run_sessions<HttpClient>(state, &World::espelho, "espelho http");
}
void BM_CompraFloor(benchmark::State& state) {
    run_sessions<FloorClient>(state, &World::compra, "compra floor");
}
void BM_CompraHttp(benchmark::State& state) {
    run_sessions<HttpClient>(state, &World::compra, "compra http");
}

// One iteration each, because the documents are numbered for a single pass per session count, and
// a repeat would upload entries already checked.
#define SESSIONS(b)           \
    BENCHMARK(b)              \
        ->Arg(1)              \
        ->Arg(kMaxSessions)   \
        ->ArgName("sessions") \
        ->UseManualTime()     \
        ->Iterations(1)       \
        ->Unit(benchmark::kMillisecond)
SESSIONS(BM_EspelhoFloor);
SESSIONS(BM_EspelhoHttp);
SESSIONS(BM_CompraFloor);
SESSIONS(BM_CompraHttp);

// Pairs each floor row with the HTTP row of the same session count and skips counts with no HTTP
// row; ratios are HTTP over floor, so 6.0 ms against 4.0 ms prints 1.50.
void print_ratios() {
    std::cout
        << "\nupload              sessions  p50 ms  p99 ms   floor p50  p99   ratio p50  p99\n";
    for (const char* kind : {"espelho", "compra"}) {
        const auto& floor = g_figures[std::string(kind) + " floor"];
        const auto& http = g_figures[std::string(kind) + " http"];
        for (const auto& [sessions, f] : floor) {
            if (!http.count(sessions))
                continue;
            const auto& h = http.at(sessions);
            std::printf("%-18s  %8lld  %6.2f  %6.2f   %9.2f %5.2f   %9.2f %4.2f\n", kind,
                        static_cast<long long>(sessions), h.p50, h.p99, f.p50, f.p99, h.p50 / f.p50,
                        h.p99 / f.p99);
        }
    }
}

}  // namespace

// --calls= is removed from argv before benchmark::Initialize, which would otherwise see an unknown
// flag; the remaining arguments are packed down in their order.
int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (bench::number_option(argv[i], "--calls=", g_calls))
            continue;
        argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    // Built after option parsing, so documents() uses the final g_calls, and before any benchmark,
    // so setup is not timed.
    world();
    benchmark::RunSpecifiedBenchmarks();
    // Printed after every run, from the figures run_sessions stored.
    print_ratios();
    benchmark::Shutdown();
    return 0;
}
