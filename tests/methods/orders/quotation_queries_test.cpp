/*
 * Checks the quotation reads against rows written by add_quotation. For each case, the proposal
 * total from proposal_sums and from read_quotation's header must match the expected figure.
 * read_quotation must return the header fields and the non-rejected lines as seeded. A header
 * whose joined rows are missing must raise a BadArgument error naming the quotation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "errors/error_kind.hpp"
#include "methods/orders/quotation_fixture.hpp"
#include "methods/orders/quotation_queries.hpp"

namespace dero::methods::orders::test {
namespace {

using ::testing::HasSubstr;

class QuotationQueries : public QuotationDatabase {};

TEST_F(QuotationQueries, TotalOfTheProposal) {
    struct Case {
        const char* what;
        std::vector<Peca> pecas;
        std::vector<Servico> servicos;
        double total;
    };
    // In the rounding case 10 × 0.0125 = 0.125 rounds to 0.12 and 10 × 0.0135 = 0.135 rounds to
    // 0.14, giving 0.26; in the rejected case only 10 + (50 − 5) = 55 remains.
    const Case cases[] = {
        {"quantity times unit price", {{.quantidade = 3, .unitario = 10}}, {}, 30},
        {"the agency price replaces the unit price",
         {{.quantidade = 2, .unitario = 10, .agenciamento = 12}},
         {},
         24},
        {"an agency price of zero keeps the unit price",
         {{.quantidade = 2, .unitario = 10, .agenciamento = 0}},
         {},
         20},
        {"surcharge added, discount subtracted",
         {{.quantidade = 2, .unitario = 10, .desconto = 0.5, .acrescimo = 1.5}},
         {},
         21},
        {"ABNT ties round to the even digit, per line",
         {{.quantidade = 10, .unitario = 0.0125}, {.quantidade = 10, .unitario = 0.0135}},
         {},
         0.26},
        {"no quantity counts as zero", {{.quantidade = std::nullopt, .unitario = 10}}, {}, 0},
        {"IPI and ICMS substitution of a plain product",
         {{.ipi = 1.5, .icms_sub = 2.25}},
         {},
         13.75},
        {"a composite product takes its components' taxes, not its own",
         {{.produto = "T-KIT",
           .ipi = 100,
           .icms_sub = 100,
           .shares = {{.ipi = 1.10, .icms_sub = 0.5},
                      {.ipi = 2.20},
                      {.ipi = 50, .icms_sub = 50, .tipo_venda = "ORC"}}}},
         {},
         13.80},
        {"a composite product without components adds no tax",
         {{.produto = "T-KIT", .ipi = 100}},
         {},
         10},
        {"free-zone ICMS", {{.icms = 1.8, .icms_zf = "S"}}, {}, 8.2},
        {"free-zone PIS", {{.pis = 0.65, .pis_zf = "S"}}, {}, 9.35},
        {"free-zone COFINS", {{.cofins = 3, .cofins_zf = "S"}}, {}, 7},
        {"taxes without their free-zone flag are not subtracted",
         {{.icms = 1.8, .pis = 0.65, .cofins = 3}},
         {},
         10},
        {"free-zone taxes of a composite product come from its components",
         {{.produto = "T-KIT",
           .icms = 9,
           .icms_zf = "S",
           .shares = {{.icms = 0.4}, {.icms = 0.6}}}},
         {},
         9},
        {"rejected lines and services are left out",
         {{.quantidade = 1, .unitario = 10}, {.quantidade = 1, .unitario = 99, .rejeitado = "S"}},
         {{.total = 50, .desconto = 5}, {.total = 70, .rejeitado = "S"}},
         55},
        {"a service without a discount still counts",
         {},
         {{.total = 40, .desconto = std::nullopt}},
         40},
        {"no lines and no services", {}, {}, 0},
        {"a discount larger than the line", {{.unitario = 10, .desconto = 15}}, {}, -5},
        {"thousands", {{.quantidade = 1000, .unitario = 1234.567}}, {}, 1234567},
    };
    // Each case gets its own quotation, 971001 onward, since add_quotation never clears earlier
    // ones; the fixture's NREG counter keeps running across cases.
    std::int32_t code = 971000;
    for (const auto& c : cases) {
        add_quotation(++code, c.pecas, c.servicos);
        // Both ways of reaching the total must agree, within 1e-9 since the sums are doubles.
        EXPECT_NEAR(proposal_sums(db(), code).total(), c.total, 1e-9) << c.what;
        EXPECT_NEAR(*read_quotation(db(), code).header.valor_total_proposta, c.total, 1e-9)
            << c.what;
    }
}

// The customer name is NO_CLIENTE and SOBRENOME joined by a space, and the company address and
// data are built from the EMPRESA columns the fixture set; the rejected T-KIT line at sequence 2
// is dropped, leaving sequences 1 and 3 in order.
TEST_F(QuotationQueries, HeaderAndLines) {
    add_quotation(972001,
                  {{.produto = "T-2", .quantidade = 1.5, .unitario = 5.5, .total_liquido = 8.25},
                   {.produto = "T-KIT", .rejeitado = "S"},
                   {.produto = "T-1", .quantidade = 2, .total_liquido = 20}});
    const reports::Quotation q = read_quotation(db(), 972001);
    EXPECT_EQ(q.header.cd_cotacao, 972001);
    EXPECT_EQ(q.header.dt_cotacao, DateTime::date(2026, 3, 5));
    EXPECT_EQ(q.header.nome_cliente, "Cliente de teste da Silva");
    EXPECT_EQ(q.header.cidade, "São Paulo");
    EXPECT_EQ(q.header.descricao, "30/60 dias");
    EXPECT_EQ(q.header.ds_tipo_pagto, "Boleto bancário");
    EXPECT_EQ(q.header.endereco_empresa, "Av. Central, 10 - Centro - Campinas /SP");
    EXPECT_EQ(q.header.dados_empresa, "(19) 3000-0000 - CNPJ: 12.345.678/0001-90");
    EXPECT_EQ(q.header.vl_frete, 12.5);
    EXPECT_EQ(q.header.vl_total_desconto, 3);
    EXPECT_TRUE(q.header.logotipo.empty());
    // The view leaves rejected lines out; sequence order.
    ASSERT_EQ(q.lines.size(), 2u);
    EXPECT_EQ(q.lines[0].cd_produto, "T-2");
    EXPECT_EQ(q.lines[0].no_produto, "Produto dois");
    EXPECT_EQ(q.lines[0].quantidade, 1.5);
    EXPECT_EQ(q.lines[0].vl_total_liquido, 8.25);
    EXPECT_EQ(q.lines[1].cd_produto, "T-1");
}

// Each case rewrites quotation 973001 with no lines, then breaks one link: deleting the header,
// nulling the payment type, address or company, or pointing the payment form at 77, which has no
// row.
TEST_F(QuotationQueries, NoHeaderRowIsAnError) {
    struct Case {
        const char* what;
        const char* change;
    };
    const Case cases[] = {
        {"unknown number", "DELETE FROM COTACAO WHERE CD_COTACAO = 973001"},
        {"no payment type", "UPDATE COTACAO SET CD_TIPO_PAGTO = NULL WHERE CD_COTACAO = 973001"},
        {"no payment form", "UPDATE COTACAO SET CD_FORMA_PAGTO = 77 WHERE CD_COTACAO = 973001"},
        {"no address", "UPDATE COTACAO SET NREG_ENDERECO_CLI = NULL WHERE CD_COTACAO = 973001"},
        {"no company", "UPDATE COTACAO SET ID = NULL WHERE CD_COTACAO = 973001"},
    };
    for (const auto& c : cases) {
        // Without this delete the previous pass's header would still be there when add_quotation
        // inserts the same code; on the first pass it deletes nothing.
        db().execute("DELETE FROM COTACAO WHERE CD_COTACAO = 973001");
        add_quotation(973001, {});
        db().execute(c.change);
        // Returning normally counts as a failure; the error must be an Error of kind BadArgument
        // whose message names the quotation.
        try {
            read_quotation(db(), 973001);
            ADD_FAILURE() << c.what;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::BadArgument) << c.what;
            EXPECT_THAT(e.what(), HasSubstr("Cotação 973001")) << c.what;
        }
    }
}

}  // namespace
}  // namespace dero::methods::orders::test
