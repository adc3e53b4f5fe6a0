/*
 * Tests RetornaSelect, which takes a query name (tipo) and a client fragment, runs SQL and returns
 * the rows as a container with one QSQL dataset. The fixture's run_query passes the six text
 * arguments, decodes the reply and expects exactly one dataset named QSQL. names and texts reduce
 * a result to its column names or one column's texts. The tests cover the catalogued names'
 * columns on the demo data, how NULL and fragments are handled, value binding, refusal of writing
 * SQL while the session stays usable, and the reply bound and client-SQL switch set through
 * set_query_limits.
 */
#include "methods/queries/retorna_select.hpp"

#include <gtest/gtest.h>

#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "methods/lists/list_fixture.hpp"
#include "methods/queries/dataset_container.hpp"
#include "methods/queries/query_limits.hpp"

namespace dero::methods::queries {
namespace {

// Holds the six text arguments of RetornaSelect in call order; every one but tipo defaults to
// empty.
struct Call {
    std::string tipo;
    std::string where = {};
    std::string operador = {};
    std::string info1 = {};
    std::string info2 = {};
    std::string info3 = {};
};

class RetornaSelectTest : public lists::test::ListDatabase {
  protected:
    db::ResultSet run_query(const Call& c) { return run_query(module(), c); }
    // This static overload lets a test run queries against a module it already holds.
    static db::ResultSet run_query(server::session::ServerModule& m, const Call& c) {
        const auto reply = RetornaSelect(m, c.tipo, c.where, c.operador, c.info1, c.info2, c.info3);
        auto datasets = decode_container(reply.text);
        EXPECT_EQ(datasets.size(), 1u);
        EXPECT_EQ(datasets.at(0).name, "QSQL");
        return std::move(datasets.at(0).rows);
    }
    static std::vector<std::string> names(const db::ResultSet& rows) {
        std::vector<std::string> out;
        for (const auto& c : rows.columns)
            out.push_back(c.name);
        return out;
    }
    // Gives one text per row of the named column, in row order.
    static std::vector<std::string> texts(const db::ResultSet& rows, std::string_view column) {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rows.size(); ++r)
            out.push_back(rows.text(r, column));
        return out;
    }
};

// For each catalogued name, the call must return at least one row on the demo data and, where
// columns are listed, exactly those columns in order.
TEST_F(RetornaSelectTest, EveryShortEntryGivesItsColumnsOnTheDemo) {
    struct Case {
        Call call;
        std::vector<std::string> columns;  // the leading ones
    } cases[] = {
        {{"AGENDA_RESIDUO", "AND CD_OPERADOR = 1"}, {"TIPO"}},
        {{"AGENDA_RECICLADO"}, {}},
        {{"IMPOSTO_PEDIDO_COTACAO", "", "", "1"}, {"VL_TOTAL", "VL_IPI", "VL_ICMS_SUB"}},
        {{"INVENTARIO"},
         {"NR_INVENTARIO", "DT_INVENTARIO", "CD_ESTOQUE", "DESCRICAO", "LINHA1", "LINHA2",
          "LINHA3"}},
        {{"ITENS_INVENTARIO", " AND I.NR_INVENTARIO = 1"},
         {"LINHA1", "NREG", "NR_INVENTARIO", "CD_PRODUTO", "CD_PRODUTO_ORIGINAL", "DESCRICAO",
          "QTD_CONFERIDA", "DSPLANO_CONTAS", "DSENDERECO", "DSGRUPO", "DSFABRICANTE"}},
        {{"CONSUMO_COMANDA", "", "", "101"}, {"PRODUTO", "TOTAL", "DT_LANCAMENTO"}},
        {{"CONSUMO_COMANDA_TOTAL", "", "", "101"}, {"TOTAL"}},
        {{"PARAMETRO_VL_COUVERT"}, {"VALOR"}},
        {{"PESQUISA_CAMPO_DINAMICO_VENDA", " WHERE CHAVE = 'VL_COUVERT'", "",
          "SELECT VALOR FROM PARAMETRO"},
         {"VALOR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.tipo);
        const auto rows = run_query(c.call);
        EXPECT_FALSE(rows.empty());
        auto got = names(rows);
        // An empty list checks only that rows came back.
        if (c.columns.empty())
            continue;
        // AGENDA names only need the listed column to appear somewhere among theirs.
        if (c.call.tipo.starts_with("AGENDA")) {
            EXPECT_NE(std::find(got.begin(), got.end(), c.columns[0]), got.end());
            continue;
        }
        EXPECT_EQ(got, c.columns);
    }
    // The couvert value comes back as currency text with a comma decimal.
    EXPECT_EQ(run_query({"PARAMETRO_VL_COUVERT"}).text(0, "VALOR"), "R$12,50");
}

TEST_F(RetornaSelectTest, TheFrameEmptiesNullAppendsTheFragmentAndLogsTheName) {
    // "NULL" empties every value but the name.
    EXPECT_EQ(run_query({"AGENDA_RECICLADO", "NULL", "NULL", "NULL", "NULL", "NULL"}).size(),
              run_query({"AGENDA_RECICLADO"}).size());
    // After an ORDER BY the fragment lands after it.
    const auto inventories = run_query({"INVENTARIO", ", I.CD_ESTOQUE DESC"});
    // A fragment after ORDER BY only adds a sort key, so the row count stays the same.
    EXPECT_EQ(inventories.size(), run_query({"INVENTARIO"}).size());
    // Outside the catalogue (names are exact) the fragment is the statement.
    const auto own = run_query({"inventario", "SELECT 'a''b' A, 2 B FROM DUAL"});
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own.text(0, "A"), "a'b");
    // The couvert statement ends without a blank: a fragment brings its own.
    EXPECT_EQ(run_query({"PARAMETRO_VL_COUVERT", " AND 1 = 0"}).size(), 0u);
    // Clears the log so that only the lines of the next two calls are compared.
    clear_log();
    run_query({"PARAMETRO_VL_COUVERT"});
    // An unknown name without a fragment is the database's error, after the line.
    EXPECT_THROW(run_query({"NADA\r\nfalso"}), db::DatabaseError);
    // The second line shows CR and LF written out as backslash r and backslash n, so a name cannot
    // break the log line.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"RetornaSelect - PARAMETRO_VL_COUVERT",
                                                     "RetornaSelect - NADA\\r\\nfalso"}));
}

// Shows that a value is bound as data, and that the meaning of number 101 depends on a PARAMETRO
// setting.
TEST_F(RetornaSelectTest, ValuesAreBoundAndTabOrTableFollowsTheParameter) {
    // A quote in a value is a value: compared with a number it is the
    // database's conversion error, never a condition.
    try {
        // The quoted text goes in as the bound number, so the OR never becomes part of the
        // condition.
        run_query({"CONSUMO_COMANDA", "", "", "1' OR '1'='1"});
        ADD_FAILURE() << "ran";
    } catch (const db::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01722"), std::string::npos) << e.what();
    }
    const auto tab = run_query({"CONSUMO_COMANDA", "", "", "101"});
    const auto by_tab = texts(tab, "TOTAL");
    // After AO_TIPO_CONTROLE_RESTAURANTE changes, the same number 101 is read differently: either
    // no rows come back or the totals differ.
    run("UPDATE PARAMETRO SET VALOR = 'M' WHERE CHAVE = 'AO_TIPO_CONTROLE_RESTAURANTE'");
    EXPECT_TRUE(run_query({"CONSUMO_COMANDA", "", "", "101"}).empty() ||
                texts(run_query({"CONSUMO_COMANDA", "", "", "101"}), "TOTAL") != by_tab);
    // Number 1 still finds rows under the new setting.
    EXPECT_FALSE(run_query({"CONSUMO_COMANDA", "", "", "1"}).empty());
}

// Each refused call must throw its kind, leave the PARAMETRO count unchanged and still let a
// catalogued query run right after.
TEST_F(RetornaSelectTest, ClientSqlRunsReadOnlyAndTheSessionGoesOn) {
    const auto parameters = column("SELECT COUNT(*) FROM PARAMETRO");
    const std::pair<Call, ErrorKind> refused[] = {
        {{"X", "DELETE FROM PARAMETRO"}, ErrorKind::Database},
        {{"X", "UPDATE PARAMETRO SET VALOR = 'x'"}, ErrorKind::Database},
        {{"X", "SELECT 1 FROM DUAL; DELETE FROM PARAMETRO"}, ErrorKind::Database},
        {{"X", "SELECT 1 FROM DUAL /* ; */; DELETE FROM PARAMETRO"}, ErrorKind::Database},
        {{"AGENDA_RESIDUO", " AND 1 = 1; DELETE FROM PARAMETRO"}, ErrorKind::Database},
        {{"X", "CREATE TABLE INTRUSO (A NUMBER)"}, ErrorKind::Database},
        {{"X", "BEGIN DELETE FROM PARAMETRO; END;"}, ErrorKind::Database},
        {{"X", "SELECT SEQ_COTACAO.NEXTVAL FROM DUAL"}, ErrorKind::Database},
        {{"X", "SELECT * FROM PARAMETRO FOR UPDATE"}, ErrorKind::Database},
        {{"X", "ATTACH DATABASE 'x.db' AS X"}, ErrorKind::Database},
        {{"X", "PRAGMA query_only = 0"}, ErrorKind::Database},
        {{"PESQUISA_CAMPO_DINAMICO_VENDA", "", "", "DELETE FROM PARAMETRO"}, ErrorKind::Database},
        {{"X", "SELECT * FROM PARAMETRO WHERE CHAVE = :QRY_1"}, ErrorKind::BadArgument},
        {{"IMPOSTO_PEDIDO_COTACAO", " AND :QRY_1 = :QRY_1", "", "1"}, ErrorKind::BadArgument},
    };
    for (const auto& [call, kind] : refused) {
        SCOPED_TRACE(call.where + call.info1);
        try {
            run_query(call);
            ADD_FAILURE() << "ran";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
        }
        EXPECT_EQ(column("SELECT COUNT(*) FROM PARAMETRO"), parameters);
        EXPECT_FALSE(run_query({"PARAMETRO_VL_COUVERT"}).empty());
    }
    // The CREATE TABLE must have had no effect.
    EXPECT_THROW(column("SELECT COUNT(*) FROM INTRUSO"), db::DatabaseError);
    // Separators and markers inside quotes and comments are text.
    for (const char* sql : {"SELECT ';' A FROM DUAL -- ; DELETE FROM PARAMETRO",
                            "SELECT q'[;:X]' A FROM DUAL", "SELECT ':X' A FROM DUAL /* :Y */"})
        EXPECT_EQ(run_query({"X", sql}).size(), 1u) << sql;
}

// Client SQL is switched off and the reply bound is set to exactly the couvert reply's size.
TEST_F(RetornaSelectTest, BoundsAndTheSwitchRefuseAndLeaveTheSessionUsable) {
    // Room for the couvert's one row, not for the inventory items.
    QueryLimits limited;
    limited.client_sql = false;
    // The bound is measured from a real reply, so the couvert query just fits and any larger
    // result does not.
    limited.reply_bytes =
        RetornaSelect(module(), "PARAMETRO_VL_COUVERT", "", "", "", "", "").text.size();
    set_query_limits(limited);
    // Restores the default QueryLimits when the test leaves, even on failure, so later tests run
    // without the bound.
    struct Restore {
        ~Restore() { set_query_limits(QueryLimits{}); }
    } restore;
    auto& m = module();
    // Client SQL in any form is NotAvailable, including a fragment on a catalogued name and the
    // dynamic-search statement; the inventory items are TooLarge.
    const std::pair<Call, ErrorKind> refused[] = {
        {{"X", "SELECT 1 A FROM DUAL"}, ErrorKind::NotAvailable},
        {{"AGENDA_RECICLADO", " AND 1 = 1"}, ErrorKind::NotAvailable},
        {{"PESQUISA_CAMPO_DINAMICO_VENDA", "", "", "SELECT 1 A FROM DUAL"},
         ErrorKind::NotAvailable},
        {{"ITENS_INVENTARIO"}, ErrorKind::TooLarge},
    };
    for (const auto& [call, kind] : refused) {
        try {
            run_query(m, call);
            ADD_FAILURE() << call.tipo << " ran";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
        }
        // After each refusal the same module still answers the couvert query with its one row.
        EXPECT_EQ(run_query(m, {"PARAMETRO_VL_COUVERT"}).size(), 1u);
    }
}

}  // namespace
}  // namespace dero::methods::queries
