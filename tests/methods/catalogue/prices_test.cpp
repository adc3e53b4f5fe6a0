/*
 * Checks the catalogue list methods against rows that each fixture writes into the test database.
 * The tests cover which price tables an operator may apply, the count-only and windowed modes, the
 * parameter that switches price tables off, and how the request date reaches the log. Each fixture
 * clears the tables it depends on and inserts its own rows in its constructor, before any test
 * body runs, so every expectation rests only on those rows. The contract and scale fixtures do the
 * same for customer contracts and quantity steps. The scale test also requires the batched and
 * per-line variants to serialise to the same JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "methods/catalogue/catalogue_fixture.hpp"
#include "transfer/json_writer.hpp"

namespace dero::methods::catalogue::test {
namespace {

// Price tables of category 77, one item each (item = table * 10 + 1).
class PriceTables : public CatalogueDatabase {
  protected:
    // The tables are cleared first so the lists see only the ten tables written below, with no
    // rows from the demo database.
    PriceTables() {
        // Items are removed before the tables they belong to, and both are removed before anything
        // is inserted.
        run("DELETE FROM ITENS_TABELA_VENDAS");
        run("DELETE FROM TABELA_VENDAS");
        // table, start, end, invoice flag, supervisors, level, group
        table(1, day(-10), {}, "S", {}, {}, 1);  // open end
        // Table 2's item 21 appears in no expected list, and neither do 71 (ended yesterday), 81
        // (invoice flag "N") or 91 (null group). So each of these conditions alone keeps a table
        // out.
        table(2, day(1), {}, "S", {}, {}, 1);    // starts tomorrow
        table(3, day(-10), day(10), "S", "S", 1, 1);
        // Its item 41 is still listed for operator 951, so an end date of today counts as in
        // force.
        table(4, day(-10), day(0), "S", "S", 2, 1);  // ends today
        table(5, day(-10), {}, "S", "S", 3, 1);
        table(6, day(-10), {}, "S", "N", 5, 1);
        table(7, day(-10), day(-1), "S", {}, {}, 1);  // ended yesterday
        table(8, day(-10), {}, "N", {}, {}, 1);       // not for invoices
        table(9, day(-10), {}, "S", {}, {}, {});      // no group
        table(10, day(-10), {}, "S", "S", {}, 1);
        // operator, supervisor flag, approval level
        operador(950, "N", 7);
        // Supervisor at level 2, so tables 3 (level 1) and 4 (level 2) are listed and table 5
        // (level 3) is not.
        operador(951, "S", 2);
        operador(952, "S", {});
        operador(953, {}, 9);
        operador(954, "X", 0);
    }
    // Writes one header and exactly one item. The item code is t * 10 + 1, so table 3 yields "31".
    // The item's NREG reuses t, so every call needs a distinct t.
    void table(int t, DateTime start, db::Value end, const char* nfiscal, db::Value supervisao,
               db::Value nivel, db::Value group) {
        run("INSERT INTO TABELA_VENDAS (CD_TABELA_VENDAS, DESCRICAO, VIGENCIA_INI, VIGENCIA_FIM,"
            " AO_NFISCAL, CD_CATEGORIA, SUPERVISAO, NIVEL_APROVACAO) VALUES (:T, 'T', :I, :F, :N,"
            " 77, :S, :L)",
            {{"T", t}, {"I", start}, {"F", end}, {"N", nfiscal}, {"S", supervisao}, {"L", nivel}});
        run("INSERT INTO ITENS_TABELA_VENDAS (NREG, CD_TABELA_VENDAS, CD_TABELA_ITEM, CD_GRUPO)"
            " VALUES (:T, :T, :I, :G)",
            {{"T", t}, {"I", t * 10 + 1}, {"G", group}});
    }
    // Each operator is in category 77, the same category as every table, so only the flag and the
    // level set what differs between them.
    void operador(int code, db::Value supervisao, db::Value nivel) {
        run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, SUPERVISAO, NIVEL_APROVACAO,"
            " CD_CATEGORIA) VALUES (:C, 'Op', :S, :L, 77)",
            {{"C", code}, {"S", supervisao}, {"L", nivel}});
    }
    // Collects FCd_Tabela of each listed element. Those values are the item codes, such as "11",
    // and not the table numbers. A null result gives an empty vector, as the unknown operator case
    // expects.
    std::vector<std::string> items(const std::string& op) {
        std::vector<std::string> codes;
        const auto list = GetListaTabela_Preco(module(), "13/12/2026", op, "", 0, 0);
        if (list) {
            for (const auto& t : list->FListaTabela_Preco)
                codes.push_back(t.FCd_Tabela);
        }
        return codes;
    }
    // Count mode "T" with an empty date. This relies on the reply holding one element that carries
    // FQtd_Registro, even when nothing matches (operator 999999 must give "0").
    std::string count(const std::string& op) {
        return GetListaTabela_Preco(module(), "", op, "T", 0, 0)
            ->FListaTabela_Preco.at(0)
            .FQtd_Registro;
    }
};

TEST_F(PriceTables, WhatEachOperatorMayApply) {
    using Codes = std::vector<std::string>;
    // Reading the cases: a supervisor gets unreserved tables (1) plus "S" tables whose level is at
    // or below its own, with a null level on either side counting as 0. So 951 at level 2 gets 31,
    // 41 and 101 but not 51. A non-supervisor gets table 1 and the "N" table 6 (item 61).
    const struct {
        const char* op;
        Codes expected;
    } cases[] = {
        {"950", {"11", "61"}},               // not a supervisor: unreserved rows only
        {"951", {"11", "31", "41", "101"}},  // level 2: up to 2, no level counts as 0
        {"952", {"11", "101"}},              // no level: compares as 0
        {"953", {"11", "61"}},               // no flag: not a supervisor
        {"954", {"11", "101"}},              // any flag but N is a supervisor
        {"999999", {}},                      // not in OPERADOR
    };
    // SCOPED_TRACE puts the operator code into any failure message, so the failing row of the
    // table can be identified.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(items(c.op), c.expected);
        // The count mode must agree with the windowed list, e.g. "4" for operator 951's four
        // items.
        EXPECT_EQ(count(c.op), std::to_string(c.expected.size()));
    }
}

TEST_F(PriceTables, TheSwitchOffOrAbsentListsNothing) {
    // Baseline: with the parameter as the demo database has it, operator 951 sees four tables.
    ASSERT_EQ(count("951"), "4");
    run("UPDATE PARAMETRO SET VALOR = 'N' WHERE CHAVE = 'AO_UTILIZA_TABELA_PRECO'");
    EXPECT_EQ(count("951"), "0");
    EXPECT_EQ(items("951"), std::vector<std::string>{});
    // Deleting the key gives the same empty result as 'N', so an absent parameter means off.
    run("DELETE FROM PARAMETRO WHERE CHAVE = 'AO_UTILIZA_TABELA_PRECO'");
    EXPECT_EQ(count("951"), "0");
}

TEST_F(PriceTables, TheDateIsLoggedAsOneLine) {
    clear_log();
    // The date carries a newline followed by text shaped like an error line. If it reached the log
    // unchanged it would add a line of its own.
    GetListaTabela_Preco(module(), "13/12\n2026 - Erro: falso", "950", "T", 0, 0);
    const auto lines = log_lines();
    // Exactly four lines. A newline passed through would make it five and would split the first
    // line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_TRUE(lines[0].starts_with("Inicializando tabela preço - Data: 13/12")) << lines[0];
    // Total 2 matches operator 950's tables 1 and 6.
    EXPECT_EQ(lines[1], "Preparando para receber tabela de preço. Total: 2");
}

// Operator 960 serves customer 96001 from the handheld; 96002 is someone
// else's customer.
class Contracts : public CatalogueDatabase {
  protected:
    // Only customer 96001 is tied to operator 960 with AO_MOBILE 'S'. Customer 96002's contract
    // 9703 therefore never appears, even though it has no end date.
    Contracts() {
        run("DELETE FROM ITENS_CONTRATO_CLIENTE");
        run("DELETE FROM ITENS_CONTRATO_PADRAO");
        run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR) VALUES (960, 'Contratos')");
        run("INSERT INTO CATEGORIA_COTACAO_ORCAMENTO (CD_CATEGORIA, DS_CATEGORIA) VALUES (960, "
            "'C')");
        // Standard contract 9601 started five days ago. Both customers point to it through
        // NREG_CONTRATO_PADRAO, but only 96001's row is expected.
        run("INSERT INTO CONTRATO_PADRAO (NREG, DATA_INI) VALUES (9601, :I)", {{"I", day(-5)}});
        for (int c : {96001, 96002}) {
            run("INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, NREG_CONTRATO_PADRAO)"
                " VALUES (:C, 'Cliente', 9601)",
                {{"C", c}});
        }
        run("INSERT INTO CLIENTE_CATEGORIA_OPERADOR (CD_CLIENTE, CD_CATEGORIA, CD_OPERADOR,"
            " AO_MOBILE) VALUES (96001, 960, 960, 'S')");
        // Product 96100 is active and 96101 is not. Item 96101 of contract 9701 is left out of the
        // result, while 96199, which has no product row at all, stays in.
        run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, ATIVO) VALUES ('96100', 'Ativo', 'S')");
        run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, ATIVO) VALUES ('96101', 'Inativo', 'N')");
        // contract, customer, end
        contract(9701, 96001, day(0));   // ends today
        contract(9702, 96001, day(-1));  // ended yesterday
        contract(9703, 96002, {});       // someone else's customer
        // item kind, code, contract (padrão: standard contract 9601)
        item("ITENS_CONTRATO_CLIENTE", 9701, "P", 96100);
        item("ITENS_CONTRATO_CLIENTE", 9701, "P", 96199);  // no such product
        item("ITENS_CONTRATO_CLIENTE", 9701, "P", 96101);  // inactive
        item("ITENS_CONTRATO_CLIENTE", 9702, "P", 96100);
        item("ITENS_CONTRATO_CLIENTE", 9703, "P", 96100);
        item("ITENS_CONTRATO_PADRAO", 9601, "P", 96100);
    }
    // Every contract starts 30 days ago and allows order changes ('S'). That flag shows up as
    // FAlteraValor "S" on rows from customer contracts.
    void contract(int nreg, int customer, db::Value end) {
        run("INSERT INTO CONTRATO_CLIENTE (NREG, CD_CLIENTE, DATA_INI, DATA_FIM,"
            " AO_PERMITE_ALTERACAO_PED) VALUES (:N, :C, :I, :F, 'S')",
            {{"N", nreg}, {"C", customer}, {"I", day(-30)}, {"F", end}});
    }
    // The table name is concatenated into the SQL so one helper fills both item tables. nreg_
    // gives every row a distinct NREG (1 to 6) across both tables.
    void item(const std::string& table, int contract, const char* kind, int code) {
        run("INSERT INTO " + table +
                " (NREG, CD_CONTRATO, TIPO_ITEM, CD_ITEM, FORMA_VL, VALOR) VALUES (:N, :C, :K, :I,"
                " 'V', 2.5)",
            {{"N", ++nreg_}, {"C", contract}, {"K", kind}, {"I", code}});
    }
    // Counter shared by both item tables so their NREG values never repeat within a test.
    int nreg_ = 0;
};

TEST_F(Contracts, ItemsInForceForTheOperatorsCustomers) {
    // Empty date and empty kind ask for the full list of operator 960.
    const auto list = GetListaContratoProduto(module(), "", "960", "", 0, 0);
    ASSERT_TRUE(list);
    std::vector<std::string> rows;
    for (const auto& c : list->FListaContratoProduto)
        rows.push_back(c.FTipo_Item + " " + c.FNreg + " " + c.FCd_Produto + " " + c.FForma_Vl +
                       " " + c.FValor + " " + c.FAlteraValor + " " + c.FCd_Cliente + " " +
                       c.FTp_Contrato);
    // Rows come standard contract first. Its FAlteraValor is "N" and its type is "P", while
    // customer contract rows are "S" and "C". The value 2.5 is written with a decimal comma.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "P 9601 96100 V 2,5 N 96001 P",  // standard contract through the customer
                        "P 9701 96100 V 2,5 S 96001 C",
                        "P 9701 96199 V 2,5 S 96001 C",  // the product no longer exists
                    }));
}

// Product 97001 of a granted group has steps at 1, 10 and 50 units, written
// out of order.
class Scales : public CatalogueDatabase {
  protected:
    // Cost 100 with a 50% margin gives the sale price of 150 that each step is derived from.
    Scales() {
        run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CD_GRUPO, VL_CUSTO, PC_MARGEM, ATIVO)"
            " VALUES ('97001', 'Escalonado', 1, 100, 50, 'S')");
        // Inserted out of quantity order; the expected steps come sorted by quantity 1, 10, 50.
        step(97003, 50, "V", 10);
        step(97001, 1, "V", 0);
        step(97002, 10, "M", 20);
    }
    // The step's NREG is what the list returns as FCd_Escalonado, e.g. "97002".
    void step(int nreg, int quantity, const char* kind, int percent) {
        run("INSERT INTO PRODUTO_ESCALONADO (NREG, CD_PRODUTO, QUANTIDADE, TIPO_DESCONTO,"
            " VL_PERCENTUAL) VALUES (:N, '97001', :Q, :T, :P)",
            {{"N", nreg}, {"Q", quantity}, {"T", kind}, {"P", percent}});
    }
};

TEST_F(Scales, StepsRunToTheNextStepAndAreBatchedAsPerProduct) {
    const auto all = GetListaEscalonado(module(), "", "1", "", 0, 0);
    ASSERT_TRUE(all);
    const auto it = std::find_if(all->FListaEscalonado.begin(), all->FListaEscalonado.end(),
                                 [](const auto& e) { return e.FCd_Produto == "97001"; });
    // Product 97001 must be present among all the listed products before its steps are read.
    ASSERT_NE(it, all->FListaEscalonado.end());
    std::vector<std::string> steps;
    for (const auto& s : it->FEscalonadoItens)
        steps.push_back(s.FCd_Escalonado + " " + s.FQtd_Minima + "-" + s.FQtd_Maxima + " " +
                        s.FValor);
    // Sale price 150: the full price, the margin cut by a fifth (40%), 10% off.
    EXPECT_EQ(steps, (std::vector<std::string>{"97001 1-9 150", "97002 10-49 140",
                                               "97003 50-999999 135"}));
    // More than two products are listed, so the window 2 to 40 below spans several of them.
    EXPECT_GT(all->FListaEscalonado.size(), 2u);

    // For both the all-rows kind "" and the window kind "I", the batched and per-line methods must
    // produce identical JSON.
    for (const char* tipo : {"", "I"}) {
        SCOPED_TRACE(tipo);
        EXPECT_EQ(transfer::to_json(GetListaEscalonado(module(), "", "1", tipo, 2, 40)),
                  transfer::to_json(GetListaEscalonadoPorLinha(module(), "", "1", tipo, 2, 40)));
    }
}

}  // namespace
}  // namespace dero::methods::catalogue::test
