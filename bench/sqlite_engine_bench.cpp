// The embedded engine on the customer list's paging statement: translating
// it cold and from the cache, and running one window of it through the
// database interface against the same translated SQL through SQLite's C API.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDERO_BENCH=ON
//   cmake --build build-bench --target bench_sqlite_engine
//   build-bench/bench/bench_sqlite_engine

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/connection.hpp"
#include "db/sqlite/engine.hpp"
#include "db/sqlite/functions.hpp"
#include "db/sqlite/translation_cache.hpp"
#include "db/sqlite/translator.hpp"

namespace {

using namespace dero;

// Both translate benchmarks parse this statement, and both execute benchmarks run it. ROWNUM
// numbers the union of the operator's mobile customers and the single customer that
// F_VERIFICA_PARAMETRO names, ordered by column 4 (C.CD_CLIENTE). The outer filter then keeps the
// rows numbered INICIO to FIM.
const char* const kPagingStatement =
    " SELECT * FROM (SELECT ROWNUM LINHA, X.* FROM ("
    "SELECT CC.CD_CATEGORIA, CC.DS_CATEGORIA, CO.CD_OPERADOR, C.CD_CLIENTE, "
    "C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, C.APELIDO, C.CPF, C.TELEFONE, C.CELULAR, "
    "C.EMAIL, 'N' CONSUMIDOR_FINAL, C.TAB_PRECO_UTIL, "
    "NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO "
    "FROM CATEGORIA_COTACAO_ORCAMENTO CC, CLIENTE_CATEGORIA_OPERADOR CO, OPERADOR O, CLIENTE C, "
    "TIPO_DE_CLIENTE TC "
    "WHERE CC.CD_CATEGORIA = CO.CD_CATEGORIA AND CO.CD_OPERADOR = O.CD_OPERADOR "
    "AND CO.CD_CLIENTE = C.CD_CLIENTE AND C.TP_CLIENTE = TC.TP_CLIENTE "
    "AND O.CD_OPERADOR = :CD_OPERADOR AND CO.AO_MOBILE = 'S' "
    "UNION "
    "SELECT -1 CD_CATEGORIA, 'CONSUMIDOR FINAL' DS_CATEGORIA, :CD_OPERADOR CD_OPERADOR, "
    "C.CD_CLIENTE, C.NO_CLIENTE||' '||C.SOBRENOME NOME_CLIENTE, C.APELIDO, C.CPF, C.TELEFONE, "
    "C.CELULAR, C.EMAIL, 'S' CONSUMIDOR_FINAL, C.TAB_PRECO_UTIL, "
    "NVL(TC.LIMITE_DESCONTO_PECAS,0) LIMITE_DESCONTO "
    "FROM CLIENTE C, TIPO_DE_CLIENTE TC "
    "WHERE C.TP_CLIENTE = TC.TP_CLIENTE "
    "AND C.CD_CLIENTE = F_VERIFICA_PARAMETRO('COD_CLIENTE_CONSUMIDOR') "
    "ORDER BY 4) X WHERE X.CD_CLIENTE IS NOT NULL) Z WHERE LINHA BETWEEN :INICIO AND :FIM";

// With the fixture's data, operator 1 has 600 CLIENTE_CATEGORIA_OPERADOR rows. Customer 1 comes
// back from the second branch with CD_CATEGORIA -1 and 'S', so UNION keeps both of its rows. That
// gives 601 rows, and the window 101 to 150 asks for 50 of them.
const db::Binds kBinds = {{"CD_OPERADOR", 1}, {"INICIO", 101}, {"FIM", 150}};

// A database with the customer list's tables: 2000 customers, 600 of them
// served by operator 1.
class Fixture {
  public:
    // Makes a fresh temporary folder and registers F_VERIFICA_PARAMETRO as a routine that queries
    // PARAMETRO through the calling session. It then opens bench.db inside that folder through the
    // SQLite driver, creates the tables and fills them in one transaction.
    Fixture() {
        char pattern[] = "/tmp/dero-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        auto routines = std::make_shared<db::sqlite::Routines>();
        db::sqlite::FunctionDefinition parameter;
        parameter.signature = {"F_VERIFICA_PARAMETRO", {"V_CHAVE"}, db::Type::Text, ""};
        // The routine looks its first argument up as CHAVE and returns the first row's VALOR, or
        // an empty Value when no row matches. a.at(0) throws if the routine is called without an
        // argument.
        parameter.body = [](db::Session& s, const std::vector<db::Value>& a) -> db::Value {
            auto rows = s.query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = :K", {{"K", a.at(0)}});
            return rows.empty() ? db::Value{} : rows.rows[0][0];
        };
        // In this fixture PARAMETRO is written only in the constructor, so the same key gives the
        // same value on every call.
        parameter.deterministic = true;
        routines->add_function(parameter);
        db::sqlite::EngineOptions options;
        options.routines = routines;
        connection =
            std::make_unique<db::Connection>(db::sqlite::make_sqlite_driver(options),
                                             db::ConnectParams{"sqlite:bench.db", "", "", dir_});
        auto& c = *connection;
        c.execute("CREATE TABLE PARAMETRO (CHAVE VARCHAR2(60) PRIMARY KEY, VALOR VARCHAR2(200))");
        c.execute(
            "CREATE TABLE OPERADOR (CD_OPERADOR NUMBER(10) PRIMARY KEY, NO_OPERADOR VARCHAR2(60))");
        c.execute(
            "CREATE TABLE TIPO_DE_CLIENTE (TP_CLIENTE NUMBER(10) PRIMARY KEY, "
            "DS_TIPO_CLIENTE VARCHAR2(60), LIMITE_DESCONTO_PECAS NUMBER(5,2))");
        c.execute(
            "CREATE TABLE CATEGORIA_COTACAO_ORCAMENTO (CD_CATEGORIA NUMBER(10) PRIMARY KEY, "
            "DS_CATEGORIA VARCHAR2(60) NOT NULL)");
        c.execute(
            "CREATE TABLE CLIENTE (CD_CLIENTE NUMBER(10) PRIMARY KEY, NO_CLIENTE VARCHAR2(60) "
            "NOT NULL, SOBRENOME VARCHAR2(60), APELIDO VARCHAR2(60), CPF VARCHAR2(20), "
            "TELEFONE VARCHAR2(14), CELULAR VARCHAR2(14), EMAIL VARCHAR2(100), "
            "TAB_PRECO_UTIL VARCHAR2(1), TP_CLIENTE NUMBER(10))");
        c.execute(
            "CREATE TABLE CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE NUMBER(10) NOT NULL, "
            "CD_CATEGORIA NUMBER(10) NOT NULL, CD_OPERADOR NUMBER(10) NOT NULL, "
            "AO_MOBILE VARCHAR2(1))");
        // The index starts with CD_OPERADOR, the column the first branch filters on, and also
        // carries CD_CLIENTE, which that branch joins to CLIENTE.
        c.execute("CREATE INDEX IX_CCO ON CLIENTE_CATEGORIA_OPERADOR (CD_OPERADOR, CD_CLIENTE)");
        // All 2613 inserts share this one transaction instead of committing each row separately.
        c.begin();
        c.execute("INSERT INTO PARAMETRO VALUES ('COD_CLIENTE_CONSUMIDOR', '1')");
        for (int o = 1; o <= 3; ++o)
            c.execute("INSERT INTO OPERADOR VALUES (:1, :2)", {{"", o}, {"", "Operador"}});
        for (int t = 1; t <= 4; ++t)
            c.execute("INSERT INTO TIPO_DE_CLIENTE VALUES (:1, 'Tipo', :2)",
                      {{"", t}, {"", t * 2.5}});
        for (int k = 1; k <= 5; ++k)
            c.execute("INSERT INTO CATEGORIA_COTACAO_ORCAMENTO VALUES (:1, 'Categoria')",
                      {{"", k}});
        for (int i = 1; i <= 2000; ++i) {
            c.execute(
                "INSERT INTO CLIENTE VALUES (:1, 'Cliente', 'Sobrenome', 'Apelido', "
                "'123.456.789-00', '(11) 5555-0000', '(11) 99999-0000', 'c@example.com', "
                "'A', :2)",
                {{"", i}, {"", i % 4 + 1}});
            // Three customers in every ten (i % 10 of 0, 1 or 2) get a row for operator 1, which
            // is 600 of the 2000. Their categories run 1 to 5 from i % 5 + 1, and customer 1 is
            // among them.
            if (i % 10 < 3)
                c.execute("INSERT INTO CLIENTE_CATEGORIA_OPERADOR VALUES (:1, :2, 1, 'S')",
                          {{"", i}, {"", i % 5 + 1}});
        }
        c.commit();
    }
    ~Fixture() {
        // The connection is closed first, so the database file is no longer open when its folder
        // is removed. Removal errors are dropped into ec.
        connection.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // This is the same bench.db inside the temporary folder that the connection string names;
    // ExecuteDirect opens it with a handle of its own.
    std::filesystem::path file() const { return dir_ / "bench.db"; }

    std::unique_ptr<db::Connection> connection;

  private:
    std::filesystem::path dir_;
};

// Built on the first call, shared by both execute benchmarks and destroyed at program exit. The
// translate benchmarks never touch it.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The catalogue the translator sees, without a database behind it.
class FixedCatalog : public db::sqlite::Catalog {
  public:
    // Answers from fixed lists that match the fixture's tables, mapping NUMBER(10) to Integer,
    // NUMBER(5,2) to Number and VARCHAR2 to Text. Any other table gives nullopt.
    std::optional<std::vector<db::sqlite::CatalogColumn>> columns(
        std::string_view table) const override {
        using db::Type;
        auto text = [](const char* n) {
            return db::sqlite::CatalogColumn{n, "VARCHAR2(60)", Type::Text};
        };
        auto number = [](const char* n) {
            return db::sqlite::CatalogColumn{n, "NUMBER(10)", Type::Integer};
        };
        if (table == "OPERADOR")
            return {{number("CD_OPERADOR"), text("NO_OPERADOR")}};
        if (table == "TIPO_DE_CLIENTE")
            return {{number("TP_CLIENTE"),
                     text("DS_TIPO_CLIENTE"),
                     {"LIMITE_DESCONTO_PECAS", "NUMBER(5,2)", Type::Number}}};
        if (table == "CATEGORIA_COTACAO_ORCAMENTO")
            return {{number("CD_CATEGORIA"), text("DS_CATEGORIA")}};
        if (table == "CLIENTE")
            return {{number("CD_CLIENTE"), text("NO_CLIENTE"), text("SOBRENOME"), text("APELIDO"),
                     text("CPF"), text("TELEFONE"), text("CELULAR"), text("EMAIL"),
                     text("TAB_PRECO_UTIL"), number("TP_CLIENTE")}};
        if (table == "CLIENTE_CATEGORIA_OPERADOR")
            return {{number("CD_CLIENTE"), number("CD_CATEGORIA"), number("CD_OPERADOR"),
                     text("AO_MOBILE")}};
        return std::nullopt;
    }
    bool is_sequence(std::string_view) const override { return false; }
    // Only F_VERIFICA_PARAMETRO is known; every other name gives nullptr. Its translated name,
    // dero_fn_f_verifica_parametro, is the name ExecuteDirect registers with SQLite.
    const db::sqlite::FunctionSignature* function(std::string_view name) const override {
        static const db::sqlite::FunctionSignature f{
            "F_VERIFICA_PARAMETRO", {"V_CHAVE"}, db::Type::Text, "dero_fn_f_verifica_parametro"};
        return name == f.name ? &f : nullptr;
    }
};

// Parses and translates the whole statement on every iteration, with no cache involved.
void TranslateCold(benchmark::State& state) {
    FixedCatalog catalog;
    for (auto _ : state)
        benchmark::DoNotOptimize(db::sqlite::translate(kPagingStatement, catalog));
}
BENCHMARK(TranslateCold);

void TranslateCached(benchmark::State& state) {
    FixedCatalog catalog;
    db::sqlite::engine::TranslationCache cache;
    // The entry is stored once under stamp {1, 1} and looked up with the same stamp, so each
    // iteration times only a hit.
    const db::sqlite::engine::Stamp stamp{1, 1};
    cache.insert(kPagingStatement,
                 std::make_shared<const db::sqlite::Translation>(
                     db::sqlite::translate(kPagingStatement, catalog)),
                 stamp);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.find(kPagingStatement, stamp));
}
BENCHMARK(TranslateCached);

// Times the whole path through db::Connection::query, binds and the routine call included. With
// kAvgIterations, the rows counter reports rows per iteration.
void ExecuteThroughInterface(benchmark::State& state) {
    auto& c = *fixture().connection;
    std::size_t rows = 0;
    for (auto _ : state)
        rows += c.query(kPagingStatement, kBinds).size();
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ExecuteThroughInterface);

// The same translation on a connection of its own: only what SQLite costs,
// the rows read column by column (texts copied).
void ExecuteDirect(benchmark::State& state) {
    auto& f = fixture();
    FixedCatalog catalog;
    auto t = db::sqlite::translate(kPagingStatement, catalog);
    sqlite3* db = nullptr;
    // NOMUTEX opens the handle without a mutex of its own; only this benchmark's thread uses it.
    sqlite3_open_v2(f.file().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The functions the translated text calls, as a session registers them.
    db::sqlite::FunctionContext context;
    db::sqlite::register_oracle_functions(db, context);
    sqlite3_stmt* parameter = nullptr;
    // The lookup the routine makes is prepared once and marked persistent, because it runs on
    // every call of the function.
    sqlite3_prepare_v3(db, "SELECT VALOR FROM PARAMETRO WHERE CHAVE = ?1", -1,
                       SQLITE_PREPARE_PERSISTENT, &parameter, nullptr);
    // The function is registered with any number of arguments (-1) and the prepared lookup as its
    // user data. Its name must match the one FixedCatalog gives the translator.
    sqlite3_create_function_v2(
        db, "dero_fn_f_verifica_parametro", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, parameter,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            auto* q = static_cast<sqlite3_stmt*>(sqlite3_user_data(ctx));
            // The callback binds the key, steps once, and returns the first VALOR or NULL. The
            // result is set before sqlite3_reset because a column value stays valid only until its
            // statement is reset, and the reset lets the next call bind again.
            sqlite3_bind_value(q, 1, argv[0]);
            if (sqlite3_step(q) == SQLITE_ROW)
                sqlite3_result_value(ctx, sqlite3_column_value(q, 0));
            else
                sqlite3_result_null(ctx);
            sqlite3_reset(q);
        },
        nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // If the translated SQL fails to prepare, the benchmark is skipped with SQLite's message, and
    // the lookup statement and the handle are released.
    if (sqlite3_prepare_v3(db, t.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(parameter);
        sqlite3_close(db);
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        // Placeholders bind by position k + 1, in the order the translation lists them.
        // CD_OPERADOR gets 1, INICIO gets 101 and any other name gets 150, the same values as
        // kBinds.
        for (std::size_t k = 0; k < t.placeholders.size(); ++k) {
            const auto& p = t.placeholders[k];
            int v = p == "CD_OPERADOR" ? 1 : p == "INICIO" ? 101 : 150;
            sqlite3_bind_int(stmt, static_cast<int>(k + 1), v);
        }
        std::vector<std::vector<std::string>> out;
        std::int64_t numbers = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i) {
                // Integers and floats are summed into numbers, which DoNotOptimize keeps alive.
                // Texts are copied using their byte length. NULLs and blobs are skipped, so each
                // row vector holds only its texts.
                switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_INTEGER:
                        numbers += sqlite3_column_int64(stmt, i);
                        break;
                    case SQLITE_FLOAT:
                        numbers += static_cast<std::int64_t>(sqlite3_column_double(stmt, i));
                        break;
                    case SQLITE_TEXT:
                        row.emplace_back(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
                        break;
                    default:
                        break;
                }
            }
            out.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(numbers);
        // The reset lets the next iteration bind and step again from the first row.
        sqlite3_reset(stmt);
        rows += out.size();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
    sqlite3_finalize(stmt);
    sqlite3_finalize(parameter);
    sqlite3_close(db);
}
BENCHMARK(ExecuteDirect);

}  // namespace

BENCHMARK_MAIN();
