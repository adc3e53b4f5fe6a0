/*
 * Tests the catalogue list methods on the demo database. Every registered list is walked for
 * counts and windows, and each list's log lines are checked. Fixtures seed operators, groups,
 * products, stock and bar-code entries, which pin down the rows each operator receives, their
 * order and their format. The calls follow one convention: type "T" answers one row whose
 * FQtd_Registro holds the count, "I" with a first and last position answers that window of rows,
 * and an empty type answers all rows. A list with no rows comes back as no value rather than an
 * empty list. The last test compares the JSON of one product window and one scale window byte for
 * byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "errors/error_kind.hpp"
#include "methods/catalogue/catalogue_fixture.hpp"
#include "methods/shared/list_registry.hpp"
#include "transfer/json_writer.hpp"

namespace dero::methods::catalogue::test {
namespace {

using Catalogue = CatalogueDatabase;

// The check itself is ListWalk's walk_every_list; this test runs it against the catalogue methods
// that the fixture binds.
TEST_F(Catalogue, EveryListCountsWindowsAndAllRowsAlike) {
    walk_every_list();
}

// For each registered list, a count call and a one-row window call must each log exactly three
// lines, plus one leading line for lists that log before their statement.
TEST_F(Catalogue, LogLinesOfACountAndOfAWindowCall) {
    const struct {
        // Matched against the subject of a registered list.
        const char* subject;
        const char* opening;  // before the statement, when the list has one
        // Prefix of the count line; the count follows it as digits.
        const char* total;
        const char* row;  // prefix of the first row's line
    } cases[] = {
        {"Produto", nullptr, "Preparando para receber produtos. Total: ", "Obtendo Produto: "},
        {"Grupo_Produto", nullptr, "Preparando para receber grupo. Total: ", "Obtendo grupo: "},
        {"Estoque", nullptr,
         "Preparando para receber estoque. Total: ", "Obtendo estoque do produto: "},
        {"Codigo_Barra", nullptr,
         "Preparando para receber código de barra. Total: ", "Obtendo código de barra: "},
        {"Imagem_Produto", nullptr,
         "Preparando para receber imagens. Total: ", "1 - Obtendo imagem: "},
        {"Tabela_Preco", "Inicializando tabela preço - Data: ",
         "Preparando para receber tabela de preço. Total: ", "Obtendo tabela de preço: "},
        {"ContratoProduto", nullptr,
         "Preparando para receber contrato. Total: ", "Obtendo Contrato - Cliente: "},
        {"Escalonado", nullptr,
         "Preparando para receber escalonado. Total: ", "Obtendo produto escalonado: "},
    };
    const auto lists = shared::registered_lists();
    // Sizes must match, so a newly registered list without a row in the table fails here.
    ASSERT_EQ(lists.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        const auto list = std::find_if(lists.begin(), lists.end(),
                                       [&](const auto& l) { return l.subject == c.subject; });
        ASSERT_NE(list, lists.end());
        // Index of the first list-specific line: an expected opening line shifts it by one, so
        // Tabela_Preco gives first = 1 and expects four lines.
        const std::size_t first = c.opening ? 1 : 0;

        call(*list, "GetLista", "T");
        auto lines = log_lines();
        ASSERT_EQ(lines.size(), first + 3);
        if (c.opening) {
            EXPECT_EQ(lines[0], c.opening);
        }
        EXPECT_TRUE(lines[first].starts_with(c.total)) << lines[first];
        // The text after the prefix must parse as a positive count; std::stoi throws if no digits
        // follow it.
        EXPECT_GT(std::stoi(lines[first].substr(std::string(c.total).size())), 0);

        // Window from position 1 to 1: the first row's line must start with the row prefix and
        // carry more text after it.
        call(*list, "GetLista", "I", 1, 1);
        lines = log_lines();
        ASSERT_EQ(lines.size(), first + 3);
        EXPECT_TRUE(lines[first].starts_with(c.row)) << lines[first];
        EXPECT_GT(lines[first].size(), std::string(c.row).size());
    }
}

// Operator 900 sells group 900 from stock location 1; group 901 holds only a
// product not sent to mobile, group 902 only an inactive one.
class OperatorCatalogue : public Catalogue {
  protected:
    // All three groups are linked to operator 900 through GRUPO_MOBILE; group 901 is named Alfa,
    // so sorted by name it comes before "Grupo 900".
    OperatorCatalogue() {
        run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, CD_ESTOQUE) VALUES (900, 'Novo', 1)");
        for (int g : {900, 901, 902}) {
            run("INSERT INTO GRUPO (CD_GRUPO, DS_GRUPO) VALUES (:G, :D)",
                {{"G", g}, {"D", g == 901 ? "Alfa" : "Grupo " + std::to_string(g)}});
            run("INSERT INTO GRUPO_MOBILE (CD_OPERADOR, CD_GRUPO) VALUES (900, :G)", {{"G", g}});
        }
        // code, name, group, sale price, minimum, active, to mobile, stock
        product("P1", "Zeta", 900, "12.5", "3", "S", "S", 7);
        // Stock of -5 at the operator's location; the lists report it as 0.
        product("P2", "Beta", 900, "4", "1", "S", "S", -5);
        // Null sale price and minimum; the product list reports price 0 and minimum 1.
        product("P3", "Alfa", 900, nullptr, nullptr, "S", "S", 2);
        // Inactive: left out of both the product and the stock lists.
        product("P4", "Gama", 900, "1", "1", "N", "S", 2);
        // Not sent to mobile: missing from the product list, yet present in the stock list, and
        // its group 901 still appears among the groups.
        product("P5", "Delta", 901, "1", "1", "S", "N", 9);
        // Inactive and the only product of group 902, so group 902 drops out of the group list.
        product("P6", "Eta", 902, "1", "1", "N", "S", 1);
    }
    // Inserts a product with cost 1, its stock at location 1, and 99 units at location 2. A null
    // price or minimum is stored as SQL null.
    void product(const char* code, const char* name, int group, const char* price,
                 const char* minimum, const char* active, const char* mobile, int stock) {
        run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CD_GRUPO, VL_VENDA, QTD_MINIMA, ATIVO,"
            " AO_ENVIA_MOBILE, VL_CUSTO) VALUES (:C, :N, :G, :V, :Q, :A, :M, 1)",
            {{"C", code},
             {"N", name},
             {"G", group},
             {"V", price ? db::Value(std::stod(price)) : db::Value()},
             {"Q", minimum ? db::Value(std::stod(minimum)) : db::Value()},
             {"A", active},
             {"M", mobile}});
        run("INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE) VALUES (:C, 1, :Q)",
            {{"C", code}, {"Q", stock}});
        // Stock elsewhere is not the operator's.
        run("INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE) VALUES (:C, 2, 99)",
            {{"C", code}});
    }
};

TEST_F(OperatorCatalogue, ProductsStockAndGroupsOfTheOperator) {
    const auto produtos = GetListaProduto(module(), "", "900", "", 0, 0);
    ASSERT_TRUE(produtos);
    std::vector<std::string> rows;
    for (const auto& p : produtos->FListaProduto)
        rows.push_back(p.FCd_Produto + " " + p.FValor + " " + p.FMenorValor + " " + p.FQtd_Minima +
                       " " + p.FQtd_Estoque + " " + p.FCd_Estoque + " " + p.FCd_Grupo);
    // Rows come in code order, with prices written with a decimal comma (12,5). P4 and P5 are
    // absent. Every row shows location 1 and never the 99 units stored at location 2.
    EXPECT_EQ(rows, (std::vector<std::string>{"P1 12,5 12,5 3 7 1 900", "P2 4 4 1 0 1 900",
                                              "P3 0 0 1 2 1 900"}));

    // Stock window 1..10, sorted by product name (Alfa, Beta, Delta, Zeta): P5 is included, while
    // the inactive P4 and P6 are not.
    const auto estoque = GetListaEstoque(module(), "", "900", "I", 1, 10);
    ASSERT_TRUE(estoque);
    rows.clear();
    for (const auto& e : estoque->FListaEstoque)
        rows.push_back(e.FCd_Produto + " " + e.FQuantidade);
    EXPECT_EQ(rows, (std::vector<std::string>{"P3 2", "P2 0", "P5 9", "P1 7"}));  // by name

    const auto grupos = GetListaGrupo_Produto(module(), "", "900", "", 0, 0);
    ASSERT_TRUE(grupos);
    rows.clear();
    for (const auto& g : grupos->FListaGrupo_Produto)
        rows.push_back(g.FCd_Grupo + " " + g.FNo_Grupo);
    // Groups are sorted by name, with 901 (Alfa) first; 902 is absent.
    EXPECT_EQ(rows, (std::vector<std::string>{"901 Alfa", "900 Grupo 900"}));
}

// Operator 901 has no GRUPO_MOBILE rows. Each list's count call still answers one row reading "0",
// and its row call answers no value at all.
TEST_F(OperatorCatalogue, OperatorWithoutGroupsCountsZeroAndGetsNoList) {
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, CD_ESTOQUE) VALUES (901, 'Sem', 1)");
    using Count = std::function<std::string()>;
    using Rows = std::function<bool()>;
    const std::vector<std::pair<Count, Rows>> lists = {
        {[&] {
             // Indexing [0] depends on the count call answering a row even when the count is zero.
             return GetListaProduto(module(), "", "901", "T", 0, 0)->FListaProduto[0].FQtd_Registro;
         },
         [&] { return GetListaProduto(module(), "", "901", "I", 1, 10).has_value(); }},
        {[&] {
             return GetListaEstoque(module(), "", "901", "T", 0, 0)->FListaEstoque[0].FQtd_Registro;
         },
         [&] { return GetListaEstoque(module(), "", "901", "", 0, 0).has_value(); }},
        {[&] {
             return GetListaGrupo_Produto(module(), "", "901", "T", 0, 0)
                 ->FListaGrupo_Produto[0]
                 .FQtd_Registro;
         },
         [&] { return GetListaGrupo_Produto(module(), "", "901", "", 0, 0).has_value(); }},
        {[&] {
             return GetListaEscalonado(module(), "", "901", "T", 0, 0)
                 ->FListaEscalonado[0]
                 .FQtd_Registro;
         },
         [&] { return GetListaEscalonado(module(), "", "901", "", 0, 0).has_value(); }},
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lists[i].first(), "0");
        EXPECT_FALSE(lists[i].second());
    }
}

// Operator codes with quotes, letters or a semicolon make each of the six lists throw BadArgument.
// The log stays empty, which shows the code is checked before any statement runs.
TEST_F(Catalogue, OperatorCodeThatIsNotANumberIsRefusedBeforeAnyStatement) {
    using Call = std::function<void(std::string_view)>;
    const std::vector<Call> calls = {
        [&](std::string_view op) { GetListaProduto(module(), "", op, "T", 0, 0); },
        [&](std::string_view op) { GetListaGrupo_Produto(module(), "", op, "T", 0, 0); },
        [&](std::string_view op) { GetListaEstoque(module(), "", op, "T", 0, 0); },
        [&](std::string_view op) { GetListaTabela_Preco(module(), "", op, "T", 0, 0); },
        [&](std::string_view op) { GetListaContratoProduto(module(), "", op, "T", 0, 0); },
        [&](std::string_view op) { GetListaEscalonado(module(), "", op, "T", 0, 0); },
    };
    for (const char* op : {"1' OR '1'='1", "abc", "1;DROP TABLE PRODUTO"}) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(std::string(op) + " #" + std::to_string(i));
            // The log is cleared per call, so the emptiness check below sees only this call's
            // lines.
            clear_log();
            try {
                calls[i](op);
                // Reached only if the call returned without throwing.
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                EXPECT_EQ(e.kind(), ErrorKind::BadArgument);
            }
            EXPECT_TRUE(log_lines().empty());
        }
    }
}

// The bar-code list does not depend on the operator code: operator "1", an empty code and the
// unknown "424242" all get the same rows.
TEST_F(Catalogue, BarCodesOfOpenEntriesWhoeverAsks) {
    run("DELETE FROM ITENS_ENTRADA_ESTOQUE");
    // With no entry items, the full list has no value and the count reads "0".
    EXPECT_FALSE(GetListaCodigo_Barra(module(), "", "1", "", 0, 0));
    EXPECT_EQ(
        GetListaCodigo_Barra(module(), "", "1", "T", 0, 0)->FListaCodigo_Barra.at(0).FQtd_Registro,
        "0");

    run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CODIGO_BARRA) VALUES ('B1', 'Com', '111')");
    run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO) VALUES ('B2', 'Sem código')");
    run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CODIGO_BARRA) VALUES ('B3', 'Fechada', "
        "'333')");
    run("INSERT INTO EMBALAGEM_PRODUTO (CD_PRODUTO, CODIGO_BARRA, QUANTIDADE) VALUES ('B1', '112', "
        "6)");
    run("INSERT INTO EMBALAGEM_PRODUTO (CD_PRODUTO, CODIGO_BARRA, QUANTIDADE) VALUES ('B2', '222', "
        "12)");
    run("INSERT INTO EMBALAGEM_PRODUTO (CD_PRODUTO, CODIGO_BARRA, QUANTIDADE) VALUES ('B3', '334', "
        "2)");
    run("DELETE FROM ENTRADA_ESTOQUE");
    auto entry = [&](int number, const char* closed, const char* cancelled) {
        run("INSERT INTO ENTRADA_ESTOQUE (NR_ENTRADA, DT_ENTRADA, CD_FORNECEDOR, CD_ESTOQUE,"
            " AOENCERRAMENTO, AO_CANCELADO) VALUES (:N, :D, 1, 1, :E, :C)",
            {{"N", number}, {"D", day(0)}, {"E", closed}, {"C", cancelled}});
    };
    entry(1, "N", "N");
    entry(2, "S", "N");
    entry(3, "N", "S");
    // Open entry: B1 and B2 await their check, B3 was checked already; B3
    // awaits it only on the closed and the cancelled entries.
    const char* lines[][3] = {{"1", "B1", "-1"}, {"1", "B2", "-1"}, {"1", "B3", "5"},
                              {"2", "B3", "-1"}, {"3", "B3", "-1"}, {"1", "B1", "-1"}};
    // NREG numbers the six item lines from 1 in table order.
    int nreg = 0;
    for (const auto& l : lines) {
        run("INSERT INTO ITENS_ENTRADA_ESTOQUE (NREG, NR_ENTRADA, CD_PRODUTO, QTD_ESPELHO)"
            " VALUES (:R, :E, :P, :Q)",
            {{"R", ++nreg}, {"E", std::stoi(l[0])}, {"P", l[1]}, {"Q", std::stoi(l[2])}});
    }
    for (const char* op : {"1", "", "424242"}) {
        SCOPED_TRACE(op);
        const auto codes = GetListaCodigo_Barra(module(), "", op, "", 0, 0);
        ASSERT_TRUE(codes);
        std::vector<std::string> rows;
        for (const auto& c : codes->FListaCodigo_Barra)
            rows.push_back(c.FCd_Produto + " " + c.FCodigo_Barra + " " + c.FQuantidade);
        // Only items of open entry 1 with QTD_ESPELHO -1 count. B1 gives its product code 111 with
        // quantity 1 and its package 112 with 6, once each despite two item lines. B2 has no
        // product code, so only package 222 with 12 appears. B3, already checked on entry 1, is
        // left out.
        EXPECT_EQ(rows, (std::vector<std::string>{"B1 111 1", "B1 112 6", "B2 222 12"}));
    }
}

}  // namespace
}  // namespace dero::methods::catalogue::test

namespace dero::methods::catalogue::test {
namespace {

// The JSON a handheld reads, byte for byte: one product window and one scale
// window of products of their own group.
TEST_F(Catalogue, GoldenJsonOfAProductAndAScaleWindow) {
    // Operator 990 draws stock from location 2, so the 3.5 units stored there are what the product
    // row reports.
    run("INSERT INTO OPERADOR (CD_OPERADOR, NO_OPERADOR, CD_ESTOQUE) VALUES (990, 'Ouro', 2)");
    run("INSERT INTO GRUPO (CD_GRUPO, DS_GRUPO) VALUES (990, 'Ouro')");
    run("INSERT INTO GRUPO_MOBILE (CD_OPERADOR, CD_GRUPO) VALUES (990, 990)");
    run("INSERT INTO PRODUTO (CD_PRODUTO, CD_PRODUTO_ORIGINAL, CODIGO_BARRA, NO_PRODUTO, CD_GRUPO,"
        " VL_VENDA, VL_CUSTO, PC_MARGEM, QTD_MINIMA, DINAMICO1, CD_PLANO_CONTAS_PRODUTO)"
        " VALUES ('99001', 'REF-1', '7890001', 'Ouro \"18k\"', 990, 1234.5, 80, 25, 2, 'Cor á', "
        "3)");
    // No sale price: cost 10 with margin 100 gives the sale price of 20 that the scale expectation
    // below starts from.
    run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CD_GRUPO, VL_CUSTO, PC_MARGEM)"
        " VALUES ('99002', 'Prata', 990, 10, 100)");
    for (const char* p : {"99001", "99002"}) {
        run("INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, QTD_ESTOQUE) VALUES (:P, 2, 3.5)",
            {{"P", p}});
    }
    // The scale rows are inserted out of order. The JSON lists them by quantity: 99100 from 1 to
    // 4, one below the next minimum, and 99101 from 5 up to 999999.
    run("INSERT INTO PRODUTO_ESCALONADO (NREG, CD_PRODUTO, QUANTIDADE, TIPO_DESCONTO, "
        "VL_PERCENTUAL)"
        " VALUES (99101, '99002', 5, 'V', 50)");
    run("INSERT INTO PRODUTO_ESCALONADO (NREG, CD_PRODUTO, QUANTIDADE, TIPO_DESCONTO, "
        "VL_PERCENTUAL)"
        " VALUES (99100, '99002', 1, 'M', 50)");

    // Window 1..1 yields only 99001. FQtd_Registro is empty in window rows, and the "id" values
    // number the objects in the order they are written.
    const auto produtos = transfer::to_json(GetListaProduto(module(), "", "990", "I", 1, 1));
    EXPECT_EQ(produtos,
              R"({"type":"utProduto.TListaProduto","id":1,"fields":{"FListaProduto":[{"type":)"
              R"("utProduto.TProduto","id":2,"fields":{"FCd_Produto":"99001","FCd_Original":)"
              R"("REF-1","FCd_Barra":"7890001","FNo_Produto":"Ouro \"18k\"","FValor":"1234,5",)"
              R"("FMenorValor":"1234,5","FCd_Grupo":"990","FImagem":"","FQtd_Minima":"2",)"
              R"("FAo_Multiplo_Venda_Minima":"N","FQtd_Estoque":"3,5","FVl_Custo":"80",)"
              R"("FQtd_Registro":"","FCd_Estoque":"2","FDinamico1":"Cor \u00E1",)"
              R"("FDinamico2":"","FDinamico3":"","FDinamico4":"","FDinamico5":"","FDinamico6":"",)"
              R"("FDinamico7":"","FDinamico8":"","FCd_Plano_Contas_Produto":"3",)"
              R"("FObriga_Observacao_Venda_Mobile":"N","FCd_Adicional":""}}]}})");
    const auto escalonado = transfer::to_json(GetListaEscalonado(module(), "", "990", "I", 1, 1));
    // Sale price 20: the margin halved gives 15, half off the sale price 10.
    EXPECT_EQ(escalonado,
              R"({"type":"utEscalonado.TListaEscalonado","id":1,"fields":{"FListaEscalonado":[)"
              R"({"type":"utEscalonado.TEscalonado","id":2,"fields":{"FCd_Produto":"99002",)"
              R"("FQtd_Registro":"","FEscalonadoItens":[{"type":"utEscalonado.TEscalonadoItens",)"
              R"("id":3,"fields":{"FCd_Escalonado":"99100","FQtd_Minima":"1","FQtd_Maxima":"4",)"
              R"("FValor":"15","FEscalonadoItens":null}},{"type":"utEscalonado.TEscalonadoItens",)"
              R"("id":4,"fields":{"FCd_Escalonado":"99101","FQtd_Minima":"5",)"
              R"("FQtd_Maxima":"999999","FValor":"10","FEscalonadoItens":null}}]}}]}})");
}

}  // namespace
}  // namespace dero::methods::catalogue::test
