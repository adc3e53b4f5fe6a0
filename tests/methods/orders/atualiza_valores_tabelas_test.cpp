/*
 * Tests the order totals helpers: rounding to cents, the freight sign, parsing of document numbers
 * and client amounts, and AtualizaValoresTabelas. The Totals fixture writes a header, product
 * lines and service lines straight into the tables for a document kind. It then runs the update
 * and reads the header's total columns back. Every total column starts at 7.77, so a column the
 * update leaves alone still reads 7.77. A shared NREG counter keeps every inserted line unique
 * within a test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "methods/orders/atualiza_valores_tabelas.hpp"
#include "methods/orders/number_text.hpp"
#include "methods/orders/order_fixture.hpp"

namespace dero::methods::orders::test {
namespace {

TEST(RoundTo2, TiesGoToTheEvenCent) {
    const std::pair<double, double> cases[] = {
        {0.125, 0.12}, {0.375, 0.38}, {-0.125, -0.12}, {10.0, 10.0}, {55.004, 55.0}, {1.2351, 1.24},
    };
    // A non-tie such as 1.2351 rounds normally to 1.24, and a negative tie keeps its sign, so
    // -0.125 gives -0.12.
    for (auto [in, out] : cases)
        EXPECT_DOUBLE_EQ(RoundTo2(in), out) << in;
}

// "C" forces the freight negative and "E" forces it positive, whatever the stored sign. Another
// flag keeps the value as given, and zero stays zero.
TEST(VerificaValorFrete, CollectedFreightIsNegative) {
    EXPECT_EQ(VerificaValorFrete(15, "C"), -15);
    EXPECT_EQ(VerificaValorFrete(-15, "C"), -15);
    EXPECT_EQ(VerificaValorFrete(-15, "E"), 15);
    EXPECT_EQ(VerificaValorFrete(15, ""), 15);
    EXPECT_EQ(VerificaValorFrete(0, "C"), 0);
}

TEST(NumberText, DocumentNumbersAre32BitIntegers) {
    EXPECT_EQ(document_number("123"), 123);
    EXPECT_EQ(document_number("-5"), -5);
    EXPECT_EQ(document_number("2147483647"), 2147483647);
    // The inner catch checks that the message quotes the input, then rethrows so that EXPECT_THROW
    // still sees the exception.
    for (const char* bad : {"", "2147483648", "12a", " 1", "1.0", "++1", "-"}) {
        EXPECT_THROW(
            {
                try {
                    document_number(bad);
                } catch (const std::invalid_argument& e) {
                    EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
                    throw;
                }
            },
            std::invalid_argument)
            << bad;
    }
    // A dot is the decimal separator, so a second dot makes the text invalid.
    EXPECT_DOUBLE_EQ(client_amount("1234.50"), 1234.5);
    EXPECT_THROW(client_amount("1.234.50"), std::invalid_argument);
}

// Documents written straight into the tables, so that every total is known.
class Totals : public OrderDatabase {
  protected:
    // Table and key names for one document kind. The services table is absent for counter sales.
    struct Header {
        const char* table;
        const char* key;
        const char* lines;
        const char* services;  // nullptr for counter sales
    };

    // Any kind other than "C", "O" or "V" (such as "S") maps to the COTACAO_NEW tables.
    static Header header_of(const std::string& kind) {
        if (kind == "C")
            return {"COTACAO", "CD_COTACAO", "PECAS_COTACAO", "SERVICOS_COTACAO"};
        if (kind == "O")
            return {"ORCAMENTO", "CD_ORCAMENTO", "PECAS_ORCAMENTO", "SERVICOS_ORCAMENTO"};
        if (kind == "V")
            return {"VENDAS_BALCAO", "NR_VENDA", "ITENS_VENDA_BALCAO", nullptr};
        return {"COTACAO_NEW", "CD_COTACAO", "PECAS_COTACAO_NEW", "SERVICOS_COTACAO_NEW"};
    }

    // Header `code` of `kind` with freight, collection flag and discount;
    // every total column starts at 7.77 so that untouched ones show.
    void header(const std::string& kind, int code, double frete, const char* coleta,
                double desconto = 0) {
        const Header h = header_of(kind);
        const std::string date = kind == "V" ? "DATA" : kind == "O" ? "DT_ORCAMENTO" : "DT_COTACAO";
        std::string columns =
            std::string(h.key) + ", " + date +
            ", CD_CLIENTE, VL_FRETE, TIPO_COLETA_REC, DESCONTO, VL_TOTAL_LIQUIDO, "
            "VL_TOTAL_PECAS, VL_TOTAL_DESCONTO, VL_TOTAL_ACRESCIMO, "
            "VL_TOTAL_PRODUTO_ACRESCIMO, VL_TOTAL_SERVICO_ACRESCIMO, "
            "VL_TOTAL_SERVICOS";
        // Customer 900001 is fixed, and the document date is the database's SYSDATE.
        std::string values =
            ":C, SYSDATE, 900001, :F, :K, :D, 7.77, 7.77, 7.77, 7.77, 7.77, 7.77, 7.77";
        // Budget rows carry a sequence of 1, on the header here and as CD_SEQUENCIA_ORC on each
        // line below.
        if (kind == "O") {
            columns += ", CD_SEQUENCIA";
            values += ", 1";
        }
        db().execute(
            "INSERT INTO " + std::string(h.table) + " (" + columns + ") VALUES (" + values + ")",
            {{"C", db::Value(code)},
             {"F", db::Value(frete)},
             {"K", db::Value(coleta)},
             {"D", db::Value(desconto)}});
    }

    // extra_columns and extra_values are appended as they are, so each must start with ", " and
    // list its items in matching order.
    void product(const std::string& kind, int code, const char* produto, double qty, double price,
                 const std::string& extra_columns = "", const std::string& extra_values = "",
                 const char* rejeitado = "N") {
        const Header h = header_of(kind);
        std::string columns = std::string("NREG, ") + h.key +
                              ", CD_SEQUENCIA, CD_PRODUTO, QUANTIDADE, VL_UNITARIO, "
                              "ITEM_REJEITADO";
        // The line's NREG and CD_SEQUENCIA both take :N, the next counter value.
        std::string values = ":N, :C, :N, :P, :Q, :U, :R";
        if (kind == "V") {
            columns += ", QTD_PRODUTO";
            values += ", :Q";
        }
        if (kind == "O") {
            columns += ", CD_SEQUENCIA_ORC";
            values += ", 1";
        }
        db().execute("INSERT INTO " + std::string(h.lines) + " (" + columns + extra_columns +
                         ") VALUES (" + values + extra_values + ")",
                     {{"N", db::Value(++nreg_)},
                      {"C", db::Value(code)},
                      {"P", db::Value(produto)},
                      {"Q", db::Value(qty)},
                      {"U", db::Value(price)},
                      {"R", db::Value(rejeitado)}});
    }

    // Inserts one service 9001 with the given total, no discount and not rejected.
    void service(const std::string& kind, int code, double total) {
        const Header h = header_of(kind);
        std::string columns = std::string("NREG, ") + h.key +
                              ", CD_SEQUENCIA, CD_SERVICO, VL_TOTAL, VL_DESCONTO, ITEM_REJEITADO";
        std::string values = ":N, :C, :N, 9001, :T, 0, 'N'";
        if (kind == "O") {
            columns += ", CD_SEQUENCIA_ORC";
            values += ", 1";
        }
        db().execute(
            "INSERT INTO " + std::string(h.services) + " (" + columns + ") VALUES (" + values + ")",
            {{"N", db::Value(++nreg_)}, {"C", db::Value(code)}, {"T", db::Value(total)}});
    }

    double column(const std::string& kind, int code, const std::string& name) {
        const Header h = header_of(kind);
        return scalar("SELECT " + name + " FROM " + h.table + " WHERE " + h.key + " = :C",
                      {{"C", db::Value(code)}})
            .as_number();
    }

    // The counter is incremented before use, so the first line gets 990001 and nreg_ always holds
    // the NREG of the last line inserted.
    std::int64_t nreg_ = 990000;
};

TEST_F(Totals, FreightSignAndTotalsPerKind) {
    struct Case {
        const char* kind;
        double frete;
        const char* coleta;
        double liquido;
    };
    // Lines 2 x 10.00 and (except counter sales) one service of 50.00.
    const Case cases[] = {
        {"C", 15, "C", 55.00},   // collected by the customer: freight subtracts
        {"C", 15, "E", 85.00},   // delivered: freight adds
        {"C", -15, "E", 85.00},  // the sign comes from the flag only
        {"O", -15, "E", 55.00},  // a budget adds its freight as stored
        {"O", 15, "C", 85.00},
        {"V", 15, "C", 35.00},  // counter sale: products and freight as stored
    };
    // Each case gets a fresh document code, from 950001 upwards.
    int code = 950000;
    for (const auto& c : cases) {
        ++code;
        header(c.kind, code, c.frete, c.coleta, 1.5);
        product(c.kind, code, "T-1", 2, 10, ", VL_DESCONTO", ", 0.25");
        if (std::string(c.kind) != "V")
            service(c.kind, code, 50);
        AtualizaValoresTabelas(module(), c.kind, std::to_string(code));

        SCOPED_TRACE(std::string(c.kind) + " " + c.coleta + " " + std::to_string(c.frete));
        // The line discount of 0.25 comes off the products.
        EXPECT_DOUBLE_EQ(column(c.kind, code, "VL_TOTAL_LIQUIDO"), c.liquido - 0.25);
        EXPECT_DOUBLE_EQ(column(c.kind, code, "VL_TOTAL_PECAS"), 20.0);
        EXPECT_DOUBLE_EQ(column(c.kind, code, "VL_TOTAL_DESCONTO"), 1.75);
        // For a counter sale, the surcharge total is written as zero and the service and surcharge
        // columns stay at 7.77. Other kinds keep their surcharge total at 7.77.
        if (std::string(c.kind) == "V") {
            EXPECT_DOUBLE_EQ(column(c.kind, code, "VL_TOTAL_ACRESCIMO"), 0.0);
            for (const char* untouched :
                 {"VL_TOTAL_SERVICOS", "VL_TOTAL_SERVICO_ACRESCIMO", "VL_TOTAL_PRODUTO_ACRESCIMO"})
                EXPECT_DOUBLE_EQ(column(c.kind, code, untouched), 7.77) << untouched;
        } else {
            EXPECT_DOUBLE_EQ(column(c.kind, code, "VL_TOTAL_SERVICOS"), 50.0);
            EXPECT_DOUBLE_EQ(column(c.kind, code, "VL_TOTAL_ACRESCIMO"), 7.77);
        }
    }
}

TEST_F(Totals, ServiceControlQuotationIsLeftAlone) {
    // Kind "S" is written to the COTACAO_NEW tables, and the update must leave its sentinel totals
    // unchanged.
    header("S", 960001, 15, "C");
    product("S", 960001, "T-1", 2, 10);
    AtualizaValoresTabelas(module(), "S", "960001");
    EXPECT_DOUBLE_EQ(column("S", 960001, "VL_TOTAL_LIQUIDO"), 7.77);
    EXPECT_DOUBLE_EQ(column("S", 960001, "VL_TOTAL_PECAS"), 7.77);
}

TEST_F(Totals, RejectedLinesLeaveTheProductTotals) {
    header("C", 960002, 0, "E");
    // The last argument "S" marks the line as rejected, so its 20.00 is left out of both the
    // product total and the net total.
    product("C", 960002, "T-1", 2, 10, "", "", "S");
    service("C", 960002, 50);
    AtualizaValoresTabelas(module(), "C", "960002");
    EXPECT_DOUBLE_EQ(column("C", 960002, "VL_TOTAL_PECAS"), 0.0);
    EXPECT_DOUBLE_EQ(column("C", 960002, "VL_TOTAL_LIQUIDO"), 50.0);
}

TEST_F(Totals, TaxesAddAndFreeZoneExemptionsSubtract) {
    db().execute(
        "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, TIPO_COMPOSICAO) VALUES ('T-KIT', 'Kit', "
        "'C')");
    header("C", 960003, 0, "E");
    product("C", 960003, "T-1", 2, 10, ", VL_IPI, VL_ICMS_SUB, AO_ICMS_ZF, VL_ICMS",
            ", 1.00, 2.00, 'S', 0.50");
    // A composite product: its own tax column is ignored, its components' count.
    product("C", 960003, "T-KIT", 1, 10, ", VL_IPI", ", 99");
    // The components point at the kit line through NREG_PECAS = nreg_, the last NREG inserted.
    // Their own NREGs are 990101 and 990102.
    for (auto [nreg, ipi] : {std::pair{1, 1.10}, {2, 2.20}})
        db().execute(
            "INSERT INTO ITENS_VENDA_COMPOSTO (NREG, TIPO_VENDA, NREG_PECAS, CD_PRODUTO, VL_IPI) "
            "VALUES (:N, 'COT', :L, 'T-1', :I)",
            {{"N", db::Value(990100 + nreg)}, {"L", db::Value(nreg_)}, {"I", db::Value(ipi)}});
    // The kit's own VL_IPI of 99 is ignored, and its components' 1.10 + 2.20 count instead.
    // AO_ICMS_ZF 'S' makes the line's VL_ICMS of 0.50 subtract.
    AtualizaValoresTabelas(module(), "C", "960003");
    // 30.00 of products + IPI 1.00 + 3.30 + ICMS ST 2.00 - exempt ICMS 0.50.
    EXPECT_DOUBLE_EQ(column("C", 960003, "VL_TOTAL_LIQUIDO"), 35.80);
}

TEST_F(Totals, MissingHeaderIsAnError) {
    // No header row exists for document 123456, so the update throws before changing anything.
    EXPECT_THROW(AtualizaValoresTabelas(module(), "C", "123456"), std::invalid_argument);
}

}  // namespace
}  // namespace dero::methods::orders::test
