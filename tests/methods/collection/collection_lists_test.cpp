// The collection lists over HTTP on a world of their own: collections 101 to
// 105 of customer 900101 (nickname "Ferro Velho"), whose residue and
// recyclable items are checked to different degrees, notes and types with
// inactive ones, and products per customer that tie on the product.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "methods/collection/collection.hpp"
#include "methods/collection/over_http.hpp"

namespace dero::methods::collection::test {
namespace {

using methods::test::OverHttp;

// Seeds one customer's collections, items, notes, types and products per customer, then starts the
// server over those rows.
class CollectionLists : public OverHttp {
  protected:
    CollectionLists() {
        // Read before the deletes: the smallest code the view offers, used as the product of every
        // recyclable item.
        produto_ = column("SELECT MIN(CD_PRODUTO) FROM V_COLETA_PRODUTO").at(0);
        // Each of the six tables is emptied, so the lists below can only return the rows written
        // here.
        for (const char* table :
             {"COLETA", "ITEM_COLETA_RESIDUO", "ITEM_COLETA_RECICLADO", "COLETA_NOTA_CLASSIFICACAO",
              "COLETA_TIPO_CLASSIFICACAO", "COLETA_PRODUTO_CLIENTE"})
            run(std::string("DELETE FROM ") + table);
        // The nickname, not NO_CLIENTE, is what the lists return as FNo_Cliente.
        run("INSERT INTO CLIENTE (CD_CLIENTE, NO_CLIENTE, APELIDO, TP_CLIENTE) "
            "VALUES (900101, 'Sucatas', 'Ferro Velho', 1)");
        // Items per collection (residue total/checked, recyclable total/checked):
        // 101 none at all; 102 2/0 and 1/1; 103 2/1 and 2/0; 104 1/1 and 3/2;
        // 105 is closed, so never listed.
        const std::map<int, std::pair<std::pair<int, int>, std::pair<int, int>>> items = {
            {101, {{0, 0}, {0, 0}}},
            {102, {{2, 0}, {1, 1}}},
            {103, {{2, 1}, {2, 0}}},
            {104, {{1, 1}, {3, 2}}},
            {105, {{1, 0}, {1, 0}}}};
        // The counters run across collections in ascending map order. For example, 102 gets
        // residue items 1 and 2 and recyclable item 1, and 103 gets residue 3 and 4 and recyclable
        // 2 and 3. The closed collection 105 ends with residue 6 and recyclable 7.
        int residue = 0, recycled = 0;
        for (const auto& [coleta, counts] : items) {
            // Collection 105 gets status 'F' and the others 'A'.
            run("INSERT INTO COLETA (CD_COLETA, CD_CLIENTE, ID, STATUS, CONFERE_PESO_NOTA) "
                "VALUES (:C, 900101, 1, :S, 'N')",
                {{"C", coleta}, {"S", coleta == 105 ? "F" : "A"}});
            // The first "checked" items get STATUS_MOBILE 'C' and the rest null. For example,
            // 104's three recyclables are C, C, null.
            for (int i = 0; i < counts.first.first; ++i)
                run("INSERT INTO ITEM_COLETA_RESIDUO (CD_ITEM_COLETA_RESIDUO, CD_COLETA, "
                    "CD_RESIDUO, PESO, STATUS_MOBILE) VALUES (:I, :C, 1, 2.5, :S)",
                    {{"I", ++residue},
                     {"C", coleta},
                     {"S", i < counts.first.second ? db::Value("C") : db::Value()}});
            for (int i = 0; i < counts.second.first; ++i)
                run("INSERT INTO ITEM_COLETA_RECICLADO (CD_ITEM_COLETA_RECICLADO, CD_COLETA, "
                    "CD_PRODUTO, PESO, STATUS_MOBILE, AO_DESTRUICAO) "
                    "VALUES (:I, :C, :P, 1.5, :S, 'N')",
                    {{"I", ++recycled},
                     {"C", coleta},
                     {"P", produto_},
                     {"S", i < counts.second.second ? db::Value("C") : db::Value()}});
        }
        // The key column name follows the table, so one insert serves both tables.
        for (const char* table : {"COLETA_NOTA_CLASSIFICACAO", "COLETA_TIPO_CLASSIFICACAO"}) {
            const std::string key = table == std::string("COLETA_NOTA_CLASSIFICACAO")
                                        ? "CD_COLETA_NOTA_CLASSIFICACAO"
                                        : "CD_COLETA_TIPO_CLASSIFICACAO";
            // Rows 2 ('N') and 3 (null) are never listed, so a null ATIVO is treated like 'N'.
            run(std::string("INSERT INTO ") + table + " (" + key +
                ", DESCRICAO, ATIVO) SELECT 1, 'Úmido', 'S' FROM DUAL UNION ALL "
                "SELECT 2, 'Sujo', 'N' FROM DUAL UNION ALL "
                "SELECT 3, 'Misturado', NULL FROM DUAL UNION ALL "
                "SELECT 4, 'Amassado', 'S' FROM DUAL");
        }
        // Inserted out of order. The lists return P1/3, P1/9, P2/7, ordered by product and then by
        // customer.
        run("INSERT INTO COLETA_PRODUTO_CLIENTE (CD_PRODUTO, CD_CLIENTE, AO_CONTRATO) "
            "SELECT 'P2', 7, 'S' FROM DUAL UNION ALL SELECT 'P1', 9, 'N' FROM DUAL "
            "UNION ALL SELECT 'P1', 3, 'S' FROM DUAL");
        // Started last, after every row is in place.
        serve(bind_collection_methods);
    }

    std::string produto_;
};

TEST_F(CollectionLists, CollectionsListedByKindWithTheirStatus) {
    // What each kind lists: code -> status.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        cases = {
            {"S", {{"102", "Não conferido"}, {"103", "Parcialmente conferido"}}},
            {"R", {{"103", "Não conferido"}, {"104", "Parcialmente conferido"}}},
            {"X", {{"101", ""}, {"102", ""}, {"103", ""}, {"104", ""}}},
            {"", {{"101", ""}, {"102", ""}, {"103", ""}, {"104", ""}}},
            {"s", {{"101", ""}, {"102", ""}, {"103", ""}, {"104", ""}}},
        };
    // "S" lists open collections whose residue items are not all checked. 101 has no items and 104
    // is 1/1, so both are left out. "R" does the same for recyclable items, so 102 at 1/1 is left
    // out. Any other kind, lowercase included, lists every open collection with an empty status.
    for (const auto& [kind, expected] : cases) {
        SCOPED_TRACE("kind '" + kind + "'");
        // Arguments: date "x", operator 1, the kind, and "A" for all rows with window 0 to 0.
        const auto r = get("GetJSONListaColeta/x/1/" + kind + "/A/0/0");
        std::vector<std::pair<std::string, std::string>> listed;
        for (const auto& o : objects(r)) {
            listed.emplace_back(o.at("FCd_Coleta").as_string(), o.at("FStatus").as_string());
            EXPECT_EQ(o.at("FCd_Cliente"), "900101");
            EXPECT_EQ(o.at("FNo_Cliente"), "Ferro Velho");
            EXPECT_EQ(o.at("FNo_Empresa"), "DERO Comércio Ltda");
            EXPECT_EQ(o.at("FConfere_Peso_Nota"), "N");
            // Row objects leave the count empty; only count mode fills it.
            EXPECT_EQ(o.at("FQtd_Registro"), "");
        }
        EXPECT_EQ(listed, expected);
        // Neither the operator nor the date changes anything.
        EXPECT_EQ(get("GetJSONListaColeta/01%2F01%2F2020/77/" + kind + "/A/0/0").body, r.body);
    }
}

TEST_F(CollectionLists, CollectionLogAndWindows) {
    clear_log();
    // Count mode for kind S: one object whose count is "2" and whose code is empty.
    auto r = get("GetJSONListaColeta/x/1/S/T/0/0");
    const auto count = objects(r);
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].at("FQtd_Registro"), "2");
    EXPECT_EQ(count[0].at("FCd_Coleta"), "");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Preparando para receber coleta. Total: 2",
                                                     "Coleta - Processo Finalizado.",
                                                     "----------------------------"}));
    clear_log();
    // Window 2 to 2 gives the second "S" collection, 103, and logs that one row.
    EXPECT_EQ(texts(get("GetJSONListaColeta/x/1/S/I/2/2"), "FCd_Coleta"),
              std::vector<std::string>{"103"});
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"Obtendo coleta: 103", "Coleta - Processo Finalizado.",
                                        "----------------------------"}));
    // No row: null, and the closing lines all the same.
    clear_log();
    // A window past the two rows returns a null result, and the log has only the closing lines.
    EXPECT_EQ(get("GetJSONListaColeta/x/1/S/I/3/9").body, R"({"result":[null]})");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Coleta - Processo Finalizado.",
                                                     "----------------------------"}));
}

// Every list: the count is what the windows deliver, in the all-rows order;
// the log lines of a window; the list and its twin agree.
struct ListCase {
    // The method name suffix together with its path arguments up to the kind.
    std::string subject;
    std::string key;  // the member that identifies an object in the trace
    // Values of the key member in the all-rows order, which every window must reproduce.
    std::vector<std::string> keys;
    // Prefix of the count-mode log line; the expected count is appended to it.
    std::string total_line;
    // Log line of the first row in window 1 to 2. "DESC" stands for the residue description, which
    // is read from the database.
    std::string first_row_line;
    // Line logged just before the separator on every window.
    std::string closing_line;
};

TEST_F(CollectionLists, EveryListPagesAndLogsAlike) {
    const std::vector<ListCase> cases = {
        {"Coleta/x/1/R",
         "FCd_Coleta",
         {"103", "104"},
         "Preparando para receber coleta. Total: ",
         "Obtendo coleta: 103",
         "Coleta - Processo Finalizado."},
        {"ColetaNota/x/1",
         "FDescricao",
         {"Úmido", "Amassado"},
         "Preparando para receber notas da coleta. Total: ",
         "Obtendo notas da coleta: Úmido",
         "Coleta Nota - Processo Finalizado."},
        {"ColetaTipo/x/1",
         "FCd_Coleta_Tipo_Classificacao",
         {"1", "4"},
         "Preparando para receber tipos de coleta. Total: ",
         "Obtendo tipos de coleta: Úmido",
         "Coleta Tipo - Processo Finalizado."},
        {"ColetaProdutoCliente/x/1",
         "FCd_Cliente",
         {"3", "9", "7"},
         "Preparando para receber produtos. Total: ",
         "Obtendo produto: P1 - Cliente: 3",
         "Coleta Produto/ Cliente - Processo Finalizado."},
        {"ItemColetaReciclado/x/1",
         "FCd_Item_Coleta_Reciclado",
         {"1", "2", "3", "4", "5", "6", "7"},
         "Preparando para receber produtos. Total: ",
         "Obtendo Reciclado: " + produto_ + " - Coleta: 102",
         "ItemColetaResiduo - Processo Finalizado."},
        {"ItemColetaResiduo/x/1",
         "FCd_Item_Coleta_Residuo",
         {"1", "2", "3", "4", "5", "6"},
         "Preparando para receber residuo. Total: ",
         "Obtendo Residuo: DESC - Coleta: 102",
         "ItemColetaResiduo - Processo Finalizado."},
    };
    // The demo database supplies residue 1, so its description is read rather than written into
    // the cases.
    const std::string residuo = column("SELECT DESCRICAO FROM RESIDUO WHERE CD_RESIDUO = 1").at(0);
    // Taken by value so the "DESC" replacement changes only this copy.
    for (auto c : cases) {
        SCOPED_TRACE(c.subject);
        if (auto at = c.first_row_line.find("DESC"); at != std::string::npos)
            c.first_row_line.replace(at, 4, residuo);
        const auto all = get("GetJSONLista" + c.subject + "/A/0/0");
        EXPECT_EQ(texts(all, c.key.c_str()), c.keys);
        // The twin method without JSON in its name must reply byte for byte the same.
        EXPECT_EQ(get("GetLista" + c.subject + "/A/0/0").body, all.body);

        clear_log();
        const auto count = objects(get("GetJSONLista" + c.subject + "/T/0/0"));
        ASSERT_EQ(count.size(), 1u);
        EXPECT_EQ(std::string(count[0].at("FQtd_Registro").as_string()),
                  std::to_string(c.keys.size()));
        EXPECT_EQ(log_lines().at(0), c.total_line + std::to_string(c.keys.size()));

        std::vector<std::string> windows;
        // Windows of two rows starting at 1, 3, 5 and so on. With seven keys the last window, 7 to
        // 8, holds one row, and the pages joined must equal the all-rows list.
        for (std::size_t first = 1; first <= c.keys.size(); first += 2) {
            clear_log();
            const auto page = texts(get("GetJSONLista" + c.subject + "/I/" + std::to_string(first) +
                                        "/" + std::to_string(first + 1)),
                                    c.key.c_str());
            windows.insert(windows.end(), page.begin(), page.end());
            const auto lines = log_lines();
            // One log line per row plus the closing line and the separator.
            ASSERT_EQ(lines.size(), page.size() + 2);
            if (first == 1) {
                EXPECT_EQ(lines.front(), c.first_row_line);
            }
            EXPECT_EQ(lines[lines.size() - 2], c.closing_line);
            EXPECT_EQ(lines.back(), "----------------------------");
        }
        EXPECT_EQ(windows, c.keys);
    }
}

TEST_F(CollectionLists, ItemsMappedFromTheirViews) {
    // Recyclable item 1 belongs to collection 102 and is its only recyclable, checked, hence
    // status "C".
    const auto reciclado = objects(get("GetJSONListaItemColetaReciclado/x/1/I/1/1"));
    ASSERT_EQ(reciclado.size(), 1u);
    const std::string unidade = column(
                                    "SELECT U.DS_UNIDADE FROM PRODUTO P LEFT JOIN UNIDADES U "
                                    "ON U.CD_UNIDADE = P.UNIDADE_ESTOQUE WHERE P.CD_PRODUTO = :P",
                                    {{"P", produto_}})
                                    .at(0);
    const std::string nome =
        column("SELECT NO_PRODUTO FROM PRODUTO WHERE CD_PRODUTO = :P", {{"P", produto_}}).at(0);
    EXPECT_EQ(boost::json::value(reciclado[0]),
              boost::json::value({{"FCd_Item_Coleta_Reciclado", "1"},
                                  {"FCd_Coleta", "102"},
                                  {"FCd_Produto", produto_},
                                  {"FNo_Produto", nome},
                                  {"FPeso", "1,5"},
                                  {"FDs_Unidade", unidade},
                                  {"FStatus_Mobile", "C"},
                                  {"FAo_Destruicao", "N"},
                                  {"FQtd_Registro", ""}}));
    // Residue item 2 is the second of 102's two unchecked items, so its status is empty.
    const auto residuo = objects(get("GetJSONListaItemColetaResiduo/x/1/I/2/2"));
    ASSERT_EQ(residuo.size(), 1u);
    EXPECT_EQ(
        boost::json::value(residuo[0]),
        boost::json::value(
            {{"FCd_Item_Coleta_Residuo", "2"},
             {"FCd_Coleta", "102"},
             {"FCd_Residuo", "1"},
             {"FPeso", "2,5"},
             {"FDescricao", column("SELECT DESCRICAO FROM RESIDUO WHERE CD_RESIDUO = 1").at(0)},
             {"FStatus_Mobile", ""},
             {"FQtd_Registro", ""}}));
    // The first row by product, then customer, is P1 for customer 3.
    const auto produtos = objects(get("GetJSONListaColetaProdutoCliente/x/1/I/1/1"));
    ASSERT_EQ(produtos.size(), 1u);
    EXPECT_EQ(boost::json::value(produtos[0]), boost::json::value({{"FCd_Produto", "P1"},
                                                                   {"FCd_Cliente", "3"},
                                                                   {"FAo_Contrato", "S"},
                                                                   {"FQtd_Registro", ""}}));
    // The collectable products: the view's, by code.
    const auto codes = texts(get("GetJSONListaColetaProduto/x/1/A/0/0"), "FCd_Produto");
    // The collectable products are exactly the active products flagged AO_COLETA, ordered by code.
    EXPECT_EQ(codes, column("SELECT CD_PRODUTO FROM PRODUTO WHERE AO_COLETA = 'S' AND ATIVO = 'S' "
                            "ORDER BY CD_PRODUTO"));
    // Guards against the comparison passing on two empty lists.
    EXPECT_FALSE(codes.empty());
}

}  // namespace
}  // namespace dero::methods::collection::test
