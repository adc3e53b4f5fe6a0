/*
 * Adds quotation data to the order database. The constructor fills in customer 900001's personal
 * fields, an address, payment form and type 901, company 901's address and a composite product
 * T-KIT. add_quotation then writes a COTACAO header pointing at those rows, plus product lines,
 * their composite shares and services. Every row add_quotation writes takes its NREG from one
 * counter in the fixture, starting at 990001, so rows stay distinct across several quotations in a
 * test.
 */
#include "methods/orders/quotation_fixture.hpp"

namespace dero::methods::orders::test {

namespace {

// An empty optional becomes a null Value, so the column is written as NULL.
db::Value maybe(const std::optional<double>& v) {
    return v ? db::Value(*v) : db::Value();
}

}  // namespace

// The base constructor has already seeded customer 900001 and company 901, so these UPDATEs find
// their rows.
QuotationDatabase::QuotationDatabase() {
    for (const char* sql : {
             "UPDATE CLIENTE SET SOBRENOME = 'da Silva', RG = '12.345.678-9', "
             "CPF = '123.456.789-09', EMAIL = 'cliente@example.com', "
             "TELEFONE = '(11) 2222-3333', CELULAR = '(11) 99999-8888' WHERE CD_CLIENTE = 900001",
             "INSERT INTO ENDERECO (NREG, CD_CLIENTE, TP_ENDERECO, DS_ENDERECO, NR_ENDERECO, "
             "BAIRRO, CIDADE, ESTADO) VALUES (990001, 900001, 1, 'Rua das Flores', '123', "
             "'Jardim América', 'São Paulo', 'SP')",
             "INSERT INTO FORMAS_DE_PAGAMENTO (CD_FORMA_PAGTO, DESCRICAO) VALUES (901, "
             "'30/60 dias')",
             "INSERT INTO TIPO_DE_PAGAMENTO (CD_TIPO_PAGTO, DS_TIPO_PAGTO) VALUES (901, "
             "'Boleto bancário')",
             "UPDATE EMPRESA SET ENDERECO_EMPRESA = 'Av. Central, 10', BAIRRO_EMPRESA = 'Centro', "
             "CIDADE_EMPRESA = 'Campinas', ESTADO_EMPRESA = 'SP', "
             "TELEFONE_EMPRESA = '(19) 3000-0000', CGC_EMPRESA = '12.345.678/0001-90' "
             "WHERE ID = 901",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, CD_PRODUTO_ORIGINAL, VL_VENDA, "
             "TIPO_COMPOSICAO, ATIVO) VALUES ('T-KIT', 'Kit composto', 'ORIG-KIT', 100, 'C', "
             "'S')",
         })
        db().execute(sql);
}

void QuotationDatabase::add_quotation(std::int32_t code, const std::vector<Peca>& pecas,
                                      const std::vector<Servico>& servicos) {
    // Only the code varies; the date, customer, company, payment form and type, address, freight
    // 12.5 and total discount 3 are the same for every quotation.
    db().execute(
        "INSERT INTO COTACAO (CD_COTACAO, DT_COTACAO, CD_CLIENTE, ID, CD_FORMA_PAGTO, "
        "CD_TIPO_PAGTO, NREG_ENDERECO_CLI, VL_FRETE, VL_TOTAL_DESCONTO) "
        "VALUES (:COD, TO_DATE('05/03/2026', 'DD/MM/YYYY'), 900001, 901, 901, 901, 990001, "
        "12.5, 3)",
        {{"COD", db::Value(code)}});
    // Sequence numbers start at 1 per quotation, and products and services are numbered
    // separately, which is why it is reset before the services.
    int sequence = 0;
    for (const auto& p : pecas) {
        const std::int64_t nreg = next_nreg_++;
        db().execute(
            "INSERT INTO PECAS_COTACAO (NREG, CD_COTACAO, CD_SEQUENCIA, CD_PRODUTO, QUANTIDADE, "
            "VL_UNITARIO, VL_INFO_AGENCIAMENTO, VL_DESCONTO, VL_ACRESCIMO, VL_TOTAL_LIQUIDO, "
            "VL_IPI, VL_ICMS, VL_ICMS_SUB, VL_PIS, VL_COFINS, AO_ICMS_ZF, AO_PIS_ZF, "
            "AO_COFINS_ZF, ITEM_REJEITADO) VALUES (:NREG, :COD, :SEQ, :PRODUTO, :QTD, :UNIT, "
            ":AGENC, :DESC, :ACRES, :LIQ, :IPI, :ICMS, :SUB, :PIS, :COFINS, :ICMS_ZF, :PIS_ZF, "
            ":COFINS_ZF, :REJ)",
            {{"NREG", db::Value(nreg)},
             {"COD", db::Value(code)},
             {"SEQ", db::Value(++sequence)},
             {"PRODUTO", db::Value(p.produto)},
             {"QTD", maybe(p.quantidade)},
             {"UNIT", maybe(p.unitario)},
             {"AGENC", maybe(p.agenciamento)},
             {"DESC", maybe(p.desconto)},
             {"ACRES", maybe(p.acrescimo)},
             {"LIQ", maybe(p.total_liquido)},
             {"IPI", maybe(p.ipi)},
             {"ICMS", maybe(p.icms)},
             {"SUB", maybe(p.icms_sub)},
             {"PIS", maybe(p.pis)},
             {"COFINS", maybe(p.cofins)},
             {"ICMS_ZF", db::Value(p.icms_zf)},
             {"PIS_ZF", db::Value(p.pis_zf)},
             {"COFINS_ZF", db::Value(p.cofins_zf)},
             {"REJ", db::Value(p.rejeitado)}});
        // Each share points at its line through NREG_PECAS and is written with product T-1 and the
        // share's own TIPO_VENDA.
        for (const auto& s : p.shares) {
            db().execute(
                "INSERT INTO ITENS_VENDA_COMPOSTO (NREG, TIPO_VENDA, NREG_PECAS, CD_PRODUTO, "
                "VL_IPI, VL_ICMS, VL_ICMS_SUB, VL_PIS, VL_COFINS) VALUES (:NREG, :TIPO, :PECA, "
                "'T-1', :IPI, :ICMS, :SUB, :PIS, :COFINS)",
                {{"NREG", db::Value(next_nreg_++)},
                 {"TIPO", db::Value(s.tipo_venda)},
                 {"PECA", db::Value(nreg)},
                 {"IPI", maybe(s.ipi)},
                 {"ICMS", maybe(s.icms)},
                 {"SUB", maybe(s.icms_sub)},
                 {"PIS", maybe(s.pis)},
                 {"COFINS", maybe(s.cofins)}});
        }
    }
    sequence = 0;
    for (const auto& s : servicos) {
        // Service code 9001 is fixed; only the total, discount and rejected flag come from the
        // description.
        db().execute(
            "INSERT INTO SERVICOS_COTACAO (NREG, CD_COTACAO, CD_SEQUENCIA, CD_SERVICO, VL_TOTAL, "
            "VL_DESCONTO, ITEM_REJEITADO) VALUES (:NREG, :COD, :SEQ, 9001, :TOTAL, :DESC, :REJ)",
            {{"NREG", db::Value(next_nreg_++)},
             {"COD", db::Value(code)},
             {"SEQ", db::Value(++sequence)},
             {"TOTAL", maybe(s.total)},
             {"DESC", maybe(s.desconto)},
             {"REJ", db::Value(s.rejeitado)}});
    }
}

}  // namespace dero::methods::orders::test
