// The inventory methods over HTTP on a world of their own (the demo's
// inventories removed):
//
//   inventory 901, stock 1, open:  T-A "Alfa" (9001), T-B "Beta" (9002, counted 5),
//                                  T-C "Alfa" (9003, counts never given)
//   inventory 902, stock 1, closed: T-A (9004)
//   inventory 903, open, no items
//   inventory 904, stock 2, open:  T-B (9005)
//
// and the codes a handheld may scan: packages PK-A (12 of T-A, kept at stock
// 1), PK-B2 (two packages of T-B: not one package, but T-B's bar code field),
// PK-C (12 of T-C, which stock 1 does not keep; also T-C's bar code field),
// bar codes CB-A (T-A) and CB-N (T-N, not in the inventory), serial SN-1
// (T-B), T-A's original ORIG-A, additional ADIC-A and field 789A, X-2 (T-D's
// original and T-E's additional code), OFF1 (an inactive product's field).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "methods/collection/over_http.hpp"
#include "methods/inventory/inventory.hpp"

namespace dero::methods::inventory::test {
namespace {

using methods::test::OverHttp;

class Inventory : public OverHttp {
  protected:
    // Both inventory tables are emptied first, so 901–904 are the only inventories any test sees.
    // Products are inserted before the rows that name them, and the server is started only after
    // all the data is in place.
    Inventory() {
        for (const char* table : {"INVENTARIO_ESTOQUE", "ITENS_INVENTARIO_ESTOQUE"})
            run(std::string("DELETE FROM ") + table);
        // One PRODUTO row. A null pointer means the code is absent, and active is "S" or "N"
        // (T-OFF is the only "N").
        struct Product {
            const char *code, *name, *original, *additional, *field, *active;
        };
        for (const Product& p :
             std::vector<Product>{{"T-A", "Alfa", "ORIG-A", "ADIC-A", "789A", "S"},
                                  {"T-B", "Beta", nullptr, nullptr, "PK-B2", "S"},
                                  {"T-C", "Alfa", nullptr, nullptr, "PK-C", "S"},
                                  {"T-D", "Delta", "X-2", nullptr, nullptr, "S"},
                                  {"T-E", "Eco", nullptr, "X-2", nullptr, "S"},
                                  {"T-N", "Novo", nullptr, nullptr, nullptr, "S"},
                                  {"T-OFF", "Fora", nullptr, nullptr, "OFF1", "N"}}) {
            // Absent codes become a default-constructed db::Value rather than a text value.
            auto text = [](const char* v) { return v ? db::Value(v) : db::Value(); };
            // Every product shares group 1, account plan 1, unit UN and cost 7.5, which the
            // listing and insert tests read back.
            run("INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CD_PRODUTO_ORIGINAL, "
                "CD_PRODUTO_ADICIONAL, CODIGO_BARRA, ATIVO, CD_GRUPO, CD_PLANO_CONTAS_PRODUTO, "
                "UNIDADE_ESTOQUE, VL_CUSTO) VALUES (:C, :N, :O, :A, :F, :S, 1, 1, 'UN', 7.5)",
                {{"C", p.code},
                 {"N", p.name},
                 {"O", text(p.original)},
                 {"A", text(p.additional)},
                 {"F", text(p.field)},
                 {"S", p.active}});
        }
        // T-C is deliberately not linked to stock 1, and PK-B2 is given to T-B twice (6 and 10),
        // which makes it ambiguous as a package. T-N is kept at stock 1 but has no item in any
        // inventory. Item 9003 keeps NULL counts.
        for (const char* sql : {
                 "INSERT INTO PRODUTO_ESTOQUE (CD_PRODUTO, CD_ESTOQUE, ENDERECO) "
                 "SELECT 'T-A', 1, 'Rua 1' FROM DUAL UNION ALL SELECT 'T-B', 1, NULL FROM DUAL "
                 "UNION ALL SELECT 'T-N', 1, NULL FROM DUAL",
                 "INSERT INTO EMBALAGEM_PRODUTO (CD_PRODUTO, CODIGO_BARRA, QUANTIDADE, DESCRICAO) "
                 "SELECT 'T-A', 'PK-A', 12, 'Caixa 12' FROM DUAL UNION ALL "
                 "SELECT 'T-B', 'PK-B2', 6, 'Caixa 6' FROM DUAL UNION ALL "
                 "SELECT 'T-B', 'PK-B2', 10, 'Caixa 10' FROM DUAL UNION ALL "
                 "SELECT 'T-C', 'PK-C', 12, 'Caixa 12' FROM DUAL",
                 "INSERT INTO CODIGO_BARRA (CD_PRODUTO, CODIGO_BARRA) "
                 "SELECT 'T-A', 'CB-A' FROM DUAL UNION ALL SELECT 'T-N', 'CB-N' FROM DUAL",
                 "INSERT INTO NUMERO_DE_SERIE (NREG, CD_NUMERO_SERIE, CD_PRODUTO, ATIVO) "
                 "VALUES (990001, 'SN-1', 'T-B', 'S')",
                 "INSERT INTO INVENTARIO_ESTOQUE (NR_INVENTARIO, DT_INVENTARIO, CD_ESTOQUE, "
                 "STATUS, "
                 "DT_ENCERRAMENTO) "
                 "SELECT 901, TO_DATE('01/12/2026','DD/MM/YYYY'), 1, 'A', NULL FROM DUAL UNION ALL "
                 "SELECT 902, TO_DATE('01/11/2026','DD/MM/YYYY'), 1, 'F', "
                 "TO_DATE('05/11/2026','DD/MM/YYYY') FROM DUAL UNION ALL "
                 "SELECT 903, TO_DATE('02/12/2026','DD/MM/YYYY'), 1, 'A', NULL FROM DUAL UNION ALL "
                 "SELECT 904, TO_DATE('03/12/2026','DD/MM/YYYY'), 2, 'A', NULL FROM DUAL",
                 "INSERT INTO ITENS_INVENTARIO_ESTOQUE (NREG, NR_INVENTARIO, CD_PRODUTO, "
                 "CD_PRODUTO_DISPLAY, UNIDADE_ESTOQUE, QTD_CONTADA, QTD_CONFERIDA, VL_CUSTO, "
                 "AUTORIZADO) "
                 "SELECT 9001, 901, 'T-A', 'T-A', 'UN', 0, 0, 7.5, 'S' FROM DUAL UNION ALL "
                 "SELECT 9002, 901, 'T-B', 'T-B', 'UN', 5, 5, 7.5, 'S' FROM DUAL UNION ALL "
                 "SELECT 9003, 901, 'T-C', 'T-C', 'UN', NULL, NULL, 7.5, 'S' FROM DUAL UNION ALL "
                 "SELECT 9004, 902, 'T-A', 'T-A', 'UN', 1, 1, 7.5, 'S' FROM DUAL UNION ALL "
                 "SELECT 9005, 904, 'T-B', 'T-B', 'UN', 0, 0, 7.5, 'S' FROM DUAL",
             })
            run(sql);
        serve(bind_inventory_methods);
    }

    // Returns the first row of a one-column query; at(0) throws if the query yields no row.
    std::string one(const std::string& sql, const db::Binds& binds = {}) {
        return column(sql, binds).at(0);
    }
    // Every item as "NREG inventory product counted/checked authorised".
    std::vector<std::string> items() {
        // NVL prints '-' for a NULL count, so item 9003 reads "9003 901 T-C -/- S".
        return column(
            "SELECT NREG || ' ' || NR_INVENTARIO || ' ' || CD_PRODUTO || ' ' || "
            "NVL(TO_CHAR(QTD_CONTADA), '-') || '/' || NVL(TO_CHAR(QTD_CONFERIDA), '-') || ' ' || "
            "AUTORIZADO FROM ITENS_INVENTARIO_ESTOQUE ORDER BY NREG");
    }
    // Products whose BLOQUEADO is set, as "code=value". Scans and count updates set it to "I-"
    // plus the inventory number, e.g. "T-B=I-901".
    std::vector<std::string> locks() {
        return column(
            "SELECT CD_PRODUTO || '=' || BLOQUEADO FROM PRODUTO WHERE BLOQUEADO IS NOT NULL "
            "ORDER BY CD_PRODUTO");
    }
    // Both path parts are percent-encoded so codes with quotes or blanks reach the method whole. A
    // refused scan is still HTTP 200, with false in the body.
    std::string scan(const std::string& code, const std::string& inventory = "901") {
        const auto r = get("RetornaQtdProdutoInventario/" + ::dero::test::percent_encoded(code) +
                           "/" + ::dero::test::percent_encoded(inventory));
        EXPECT_EQ(r.status, 200) << r.body;
        return r.body;
    }
};

constexpr const char* kTrue = R"({"result":[true]})";
constexpr const char* kFalse = R"({"result":[false]})";

TEST_F(Inventory, OpenInventoriesWithTheirItemsByName) {
    // 902 is closed and 903 is open but has no items, so only 901 and 904 are listed, even though
    // 904 belongs to stock 2.
    auto r = get("GetJSONListaInventario/x/1/A/0/0");
    const auto inventories = objects(r);
    ASSERT_EQ(inventories.size(), 2u) << r.body;
    EXPECT_EQ(inventories[0].at("FNr_Inventario"), "901");
    EXPECT_EQ(inventories[0].at("FDt_Inventario"), "01/12/2026");
    EXPECT_EQ(inventories[0].at("FCd_Estoque"), "1");
    EXPECT_EQ(std::string(inventories[0].at("FDescricao").as_string()),
              one("SELECT DESCRICAO FROM ESTOQUE WHERE CD_ESTOQUE = 1"));
    EXPECT_EQ(inventories[1].at("FNr_Inventario"), "904");

    // Items by name, ties in the order they were added; a count never given is 0.
    std::vector<std::string> listed;
    for (const auto& item : inventories[0].at("FItensInventario").as_array()) {
        const auto& f = item.at("fields");
        listed.push_back(std::string(f.at("FNreg").as_string()) + " " +
                         std::string(f.at("FDescricao").as_string()) + " " +
                         std::string(f.at("FQtd_Conferida").as_string()));
    }
    // T-A and T-C are both "Alfa", so they keep NREG order (9001, 9003). 9003's NULL count is
    // delivered as 0.
    EXPECT_EQ(listed, (std::vector<std::string>{"9001 Alfa 0", "9003 Alfa 0", "9002 Beta 5"}));
    const auto& first = inventories[0].at("FItensInventario").at(0).at("fields");
    EXPECT_EQ(first.at("FCd_Produto"), "T-A");
    EXPECT_EQ(first.at("FCd_Produto_Original"), "ORIG-A");
    EXPECT_EQ(first.at("FDsEndereco"), "Rua 1");
    EXPECT_EQ(std::string(first.at("FDsGrupo").as_string()),
              one("SELECT DS_GRUPO FROM GRUPO WHERE CD_GRUPO = 1"));
    EXPECT_EQ(std::string(first.at("FDsPlano_Contas").as_string()),
              one("SELECT DS_PLANO_CONTAS FROM PLANO_CONTAS_PRODUTO "
                  "WHERE CD_PLANO_CONTAS_PRODUTO = 1"));

    // A window holds its own inventories' items only; the count and the log.
    const auto second = objects(get("GetJSONListaInventario/x/1/I/2/2"));
    // Window I/2/2 holds only the second listed inventory, 904.
    ASSERT_EQ(second.size(), 1u);
    auto item_fields = [](const boost::json::object& inventory) {
        std::vector<boost::json::value> fields;
        for (const auto& item : inventory.at("FItensInventario").as_array())
            fields.push_back(item.at("fields"));
        return fields;
    };
    EXPECT_EQ(second[0].at("FNr_Inventario"), "904");
    // Its items must equal those in the full listing, so a window does not lose or borrow another
    // inventory's items.
    EXPECT_EQ(item_fields(second[0]), item_fields(inventories[1]));
    EXPECT_EQ(item_fields(second[0]).size(), 1u);
    clear_log();
    // Mode T returns only FQtd_Registro and logs the total before the finish lines.
    EXPECT_EQ(texts(get("GetJSONListaInventario/x/1/T/0/0"), "FQtd_Registro"),
              std::vector<std::string>{"2"});
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Preparando para receber inventário. Total: 2",
                                                     "Inventário estoque - Processo Finalizado.",
                                                     "----------------------------"}));
    clear_log();
    // A window starting past the two inventories gives a null result, and the "Preparando" line is
    // not logged.
    EXPECT_EQ(get("GetJSONListaInventario/x/1/I/3/4").body, R"({"result":[null]})");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Inventário estoque - Processo Finalizado.",
                                                     "----------------------------"}));
}

TEST_F(Inventory, BarCodesOfBothKindsAndEveryRowForAWindow) {
    const std::string un = one("SELECT DS_UNIDADE FROM UNIDADES WHERE CD_UNIDADE = 'UN'");
    // CB-A is a product bar code, so it carries quantity 1 and the unit's description. The others
    // come from packages, and PK-B2 gives two rows. CB-N is absent because T-N is in no inventory.
    const std::vector<std::string> expected = {
        "T-A|" + un + "|CB-A|1|ORIG-A", "T-A|Caixa 12|PK-A|12|ORIG-A", "T-B|Caixa 10|PK-B2|10|",
        "T-B|Caixa 6|PK-B2|6|",         "T-C|Caixa 12|PK-C|12|",
    };
    // A full listing, a one-row window and a window far past the end all return the same five
    // rows, so windows do not cut the bar code list.
    for (const char* call : {"A/0/0", "I/1/1", "I/50/60"}) {
        SCOPED_TRACE(call);
        clear_log();
        std::vector<std::string> rows;
        for (const auto& o : objects(get(std::string("GetJSONListaInventario_barra/x/1/") + call)))
            rows.push_back(std::string(o.at("FCd_Produto").as_string()) + "|" +
                           std::string(o.at("FDescricao").as_string()) + "|" +
                           std::string(o.at("FCodigo_Barra").as_string()) + "|" +
                           std::string(o.at("FQuantidade").as_string()) + "|" +
                           std::string(o.at("FCd_Produto_Original").as_string()));
        EXPECT_EQ(rows, expected);
        const auto lines = log_lines();
        // Five "Obtendo" lines (one per row), then the finish line and the separator.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], "Obtendo Produto: T-A - " + un + " - Código barra: CB-A");
        EXPECT_EQ(lines[5], "Códigos de barra - Processo Finalizado.");
    }
    clear_log();
    EXPECT_EQ(texts(get("GetJSONListaInventario_barra/x/1/T/0/0"), "FQtd_Registro"),
              std::vector<std::string>{"5"});
    EXPECT_EQ(log_lines().at(0), "Preparando para receber códigos de barra. Total: 5");
}

TEST_F(Inventory, ScanFindsOneProductByEachKindOfCode) {
    struct Case {
        std::string code;
        std::string product;  // empty: no product found
        std::string added;
    };
    // The third field is the amount added. PK-A adds its package quantity of 12. PK-B2 matches two
    // packages and PK-C's product is not kept at stock 1, so both fall back to the product's bar
    // code field and add 1. X-2 is one product's original and another's additional code, so it
    // matches nothing.
    const std::vector<Case> cases = {
        {"PK-A", "T-A", "12"},    // a package
        {"PK-B2", "T-B", "1"},    // two packages: T-B's bar code field instead
        {"PK-C", "T-C", "1"},     // the package's product is not kept at the stock
        {"CB-A", "T-A", "1"},     // a product bar code
        {"SN-1", "T-B", "1"},     // a serial number
        {"T-A", "T-A", "1"},      // the product code
        {"ORIG-A", "T-A", "1"},   // original code
        {"ADIC-A", "T-A", "1"},   // additional code
        {"789A", "T-A", "1"},     // bar code field
        {"X-2", "", ""},          // two products
        {"OFF1", "", ""},         // an inactive product
        {"NADA", "", ""},         // nothing
        {"' OR 1=1 --", "", ""},  // nothing either
    };
    // NVL reads 9003's NULL counts as 0/0, so the T-C case starts from 0.
    const std::string counts =
        "SELECT NVL(QTD_CONTADA, 0) || '/' || NVL(QTD_CONFERIDA, 0) FROM "
        "ITENS_INVENTARIO_ESTOQUE WHERE NR_INVENTARIO = 901 AND CD_PRODUTO = :P";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A refused scan must leave the items and locks exactly as they were.
        const auto before_items = items();
        const auto before_locks = locks();
        if (c.product.empty()) {
            EXPECT_EQ(scan(c.code), kFalse);
            EXPECT_EQ(items(), before_items);
            EXPECT_EQ(locks(), before_locks);
            continue;
        }
        // Counts are read again for each case because earlier cases add to the same product. After
        // PK-A (12) and CB-A (13), the "T-A" case reads 13 and expects "14/14".
        const std::string before = one(counts, {{"P", c.product}});
        EXPECT_EQ(scan(c.code), kTrue);
        const double was = std::stod(before.substr(0, before.find('/')));
        const double now = was + std::stod(c.added);
        // Casting to int keeps to_string from printing "14.000000".
        const std::string expected = std::to_string(static_cast<int>(now));
        EXPECT_EQ(one(counts, {{"P", c.product}}), expected + "/" + expected);
        // A counted scan locks the product for this inventory.
        EXPECT_EQ(one("SELECT BLOQUEADO FROM PRODUTO WHERE CD_PRODUTO = :P", {{"P", c.product}}),
                  "I-901");
    }
}

TEST_F(Inventory, ScanOfAProductNotListedInsertsItOnce) {
    // The outcome must be the same whichever value the individual-cost parameter holds.
    for (const char* value : {"N", "S"}) {
        SCOPED_TRACE(value);
        // T-N's row is removed so each round's first scan inserts it again.
        run("DELETE FROM ITENS_INVENTARIO_ESTOQUE WHERE CD_PRODUTO = 'T-N'");
        run("UPDATE PARAMETRO SET VALOR = :V WHERE CHAVE = 'AO_UTILIZA_CUSTO_INDIVIDUAL_EMPRESA'",
            {{"V", value}});
        EXPECT_EQ(scan("CB-N"), kTrue);
        EXPECT_EQ(scan("CB-N"), kTrue);
        // One row with both scans counted (2/2), the unit and the cost 7,5 taken from the product,
        // AUTORIZADO "N" and DT_MOBILE set.
        EXPECT_EQ(column("SELECT NR_INVENTARIO || ' ' || CD_PRODUTO_DISPLAY || ' ' || "
                         "UNIDADE_ESTOQUE || ' ' || QTD_CONTADA || '/' || QTD_CONFERIDA || ' ' || "
                         "AUTORIZADO || ' ' || VL_CUSTO || ' ' || NVL2(DT_MOBILE, 'data', '-') "
                         "FROM ITENS_INVENTARIO_ESTOQUE WHERE CD_PRODUTO = 'T-N'"),
                  std::vector<std::string>{"901 T-N UN 2/2 N 7,5 data"});
    }
}

TEST_F(Inventory, ScanOfAnInventoryThatIsNotOpenWritesNothing) {
    const auto before_items = items();
    // Closed (902), missing (999), non-numeric and blank inventories are all refused with a single
    // log line. Only 902 is reported as "não está aberto".
    for (const char* inventory : {"902", "999", "abc", " "}) {
        SCOPED_TRACE(inventory);
        clear_log();
        EXPECT_EQ(scan("T-A", inventory), kFalse);
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(
            lines[0].find(inventory == std::string("902") ? "não está aberto" : "não encontrado"),
            std::string::npos)
            << lines[0];
    }
    EXPECT_EQ(items(), before_items);
    // The fixture sets no locks, so an empty list proves none of these scans locked T-A.
    EXPECT_TRUE(locks().empty());
}

// Handhelds scanning one product that the inventory does not list yet, all
// at once: one row, every scan counted.
TEST_F(Inventory, ConcurrentScansAddUpInOneRow) {
    // 40 scans in all. Each thread opens its own HttpClient on the same server port.
    constexpr int kThreads = 8, kScans = 5;
    std::atomic<int> refused = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            ::dero::test::HttpClient client(server_->http_port());
            for (int s = 0; s < kScans; ++s) {
                const auto r =
                    client.get(methods::test::kBase + "RetornaQtdProdutoInventario/CB-N/901");
                if (r.body != kTrue)
                    ++refused;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(refused, 0);
    // column yields exactly one element, so racing first scans inserted a single row and lost no
    // increment: 40/40.
    EXPECT_EQ(column("SELECT QTD_CONTADA || '/' || QTD_CONFERIDA FROM ITENS_INVENTARIO_ESTOQUE "
                     "WHERE CD_PRODUTO = 'T-N'"),
              std::vector<std::string>{std::to_string(kThreads * kScans) + "/" +
                                       std::to_string(kThreads * kScans)});
}

TEST_F(Inventory, SetCountReplacesBothOrChangesNothing) {
    // "2%2C5" is "2,5", since the comma is the decimal separator. It replaces both counts (5
    // becomes 2,5) rather than adding, and locks T-B.
    EXPECT_EQ(get("AtualizaProdutoInventario/9002/901/T-B/2%2C5").body, kTrue);
    EXPECT_EQ(one("SELECT QTD_CONTADA || '/' || QTD_CONFERIDA FROM ITENS_INVENTARIO_ESTOQUE "
                  "WHERE NREG = 9002"),
              "2,5/2,5");
    EXPECT_EQ(locks(), std::vector<std::string>{"T-B=I-901"});

    const auto before_items = items();
    // Locks are cleared so each refused case below can show it set none.
    run("UPDATE PRODUTO SET BLOQUEADO = NULL");
    struct Case {
        const char* path;
        const char* why;  // in the log
    };
    for (const Case& c : std::vector<Case>{
             {"9002/901/T-B/2.5", "Erro"},            // "." is no decimal separator here
             {"9002/901/T-B/dois", "Erro"},           // no number
             {"9004/902/T-A/3", "não está aberto"},   // a closed inventory's item
             {"123456/901/T-A/3", "não encontrado"},  // no such item
         }) {
        SCOPED_TRACE(c.path);
        clear_log();
        // The path is NREG/inventory/product/quantity.
        EXPECT_EQ(get(std::string("AtualizaProdutoInventario/") + c.path).body, kFalse);
        ASSERT_EQ(log_lines().size(), 1u);
        EXPECT_NE(log_lines()[0].find(c.why), std::string::npos) << log_lines()[0];
        EXPECT_EQ(items(), before_items);
        EXPECT_TRUE(locks().empty());
    }
}

// Builds the upload JSON. Each inner vector is {product, inventory, quantity}, ids run from 2
// upward, and FNreg is left empty, so items are matched by product and inventory.
std::string batch(const std::vector<std::vector<std::string>>& items) {
    std::string json =
        R"({"type":"utInventario_conferido.TListaInventario_conferido","id":1,"fields":{)"
        R"("FListaInventario_conferido":[)";
    int id = 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A comma goes before every entry except the first.
        json += i ? "," : "";
        json += R"({"type":"utInventario_conferido.TInventario_conferido","id":)" +
                std::to_string(++id) + R"(,"fields":{"FNreg":"","FQuantidade":")" + items[i][2] +
                R"(","FCd_Produto":")" + items[i][0] + R"(","FNr_Inventario":")" + items[i][1] +
                R"("}})";
    }
    return json + "]}}";
}

TEST_F(Inventory, BatchUpload) {
    // Unmatched items and the closed inventory's are passed over.
    clear_log();
    // T-A in 901 becomes 3 (replacing 0) and T-B in 904 becomes 4,5. T-ZZ has no item and is
    // skipped without a log line. 902 is closed, so its T-A stays 1/1 and it gets a log line.
    auto r = post("SincronizarInventario", batch({{"T-A", "901", "3"},
                                                  {"T-ZZ", "901", "1"},
                                                  {"T-A", "902", "9"},
                                                  {"T-B", "904", "4,5"}}));
    EXPECT_EQ(r.body, kTrue);
    EXPECT_EQ(items(), (std::vector<std::string>{"9001 901 T-A 3/3 S", "9002 901 T-B 5/5 S",
                                                 "9003 901 T-C -/- S", "9004 902 T-A 1/1 S",
                                                 "9005 904 T-B 4,5/4,5 S"}));
    // Unlike a scan or a count update, the upload locks nothing.
    EXPECT_TRUE(locks().empty());
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "Criando variáveis para receber conferência de inventário...",
                               "SincronizarInventario - Inventário 902 não está aberto.",
                               "Processo Finalizado.", "----------------------------"}));

    // A bad quantity undoes the whole list.
    const auto before = items();
    // The second entry's "2.5" is refused, and the first entry's 8 is undone with it.
    EXPECT_EQ(
        post("SincronizarInventario", batch({{"T-A", "901", "8"}, {"T-B", "901", "2.5"}})).body,
        kFalse);
    EXPECT_EQ(items(), before);

    // An empty list, JSON null, a JSON that is no list.
    EXPECT_EQ(post("SincronizarInventario", batch({})).body, kTrue);
    EXPECT_EQ(post("SincronizarInventario", "null").body, kFalse);
    // A list object of another type with no fields is rejected with HTTP 400, not just a false
    // result.
    r = post("SincronizarInventario", R"({"type":"x.Y","id":1,"fields":{}})");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(items(), before);
}

}  // namespace
}  // namespace dero::methods::inventory::test
