/*
 * Seeds receiving data for the tests. The constructor empties entry lines before entries, so no
 * line is left pointing at a removed entry, then inserts a unit, supplier 9901, two companies with
 * one stock location each, and three products with different lot flags. entry and line then add
 * rows through named bound parameters.
 */
#include "methods/receiving/receiving_rows.hpp"

namespace dero::methods::receiving::test {

ReceivingRows::ReceivingRows(db::Connection& db) : db_(db) {
    for (const char* sql : {
             "DELETE FROM ITENS_ENTRADA_ESTOQUE",
             "DELETE FROM ENTRADA_ESTOQUE",
             "INSERT INTO UNIDADES (CD_UNIDADE, DS_UNIDADE) VALUES ('RX', 'Caixa de teste')",
             "INSERT INTO FORNECEDOR (CD_FORNECEDOR, DS_FORNECEDOR) VALUES (9901, "
             "'Fornecedor de teste')",
             "INSERT INTO EMPRESA (ID, NOME_EMPRESA) VALUES (931, 'Empresa A')",
             "INSERT INTO EMPRESA (ID, NOME_EMPRESA) VALUES (932, 'Empresa B')",
             "INSERT INTO ESTOQUE (CD_ESTOQUE, DESCRICAO, ID) VALUES (931, 'Depósito A', 931)",
             "INSERT INTO ESTOQUE (CD_ESTOQUE, DESCRICAO, ID) VALUES (932, 'Depósito B', 932)",
             "INSERT INTO PRODUTO (CD_PRODUTO, CD_PRODUTO_ORIGINAL, CODIGO_BARRA, NO_PRODUTO,"
             " AO_UTILIZA_LOTE, AO_CONTROLA_LOTE_AUTOMATICO, AO_OBRIGA_DATA_VALIDADE)"
             " VALUES ('R-Z', 'Z-ORIG', '7890000000017', 'Zimbro', NULL, NULL, NULL)",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, AO_UTILIZA_LOTE,"
             " AO_CONTROLA_LOTE_AUTOMATICO, AO_OBRIGA_DATA_VALIDADE)"
             " VALUES ('R-A', 'Abacaxi', 'S', 'S', 'S')",
             "INSERT INTO PRODUTO (CD_PRODUTO, NO_PRODUTO, AO_UTILIZA_LOTE,"
             " AO_CONTROLA_LOTE_AUTOMATICO, AO_OBRIGA_DATA_VALIDADE)"
             " VALUES ('R-M', 'Manga', 'S', 'N', 'N')",
         })
        db_.execute(sql);
}

// Inserts an entry of supplier 9901 with a fixed date; its document number is NF- followed by the
// entry number, e.g. NF-101 for 101.
void ReceivingRows::entry(std::int64_t nr, std::int64_t estoque, const char* encerrado,
                          const char* cancelado) {
    db_.execute(
        "INSERT INTO ENTRADA_ESTOQUE (NR_ENTRADA, DT_ENTRADA, CD_FORNECEDOR, CD_ESTOQUE,"
        " NR_DOCUMENTO, AOENCERRAMENTO, AO_CANCELADO)"
        " VALUES (:NR, TO_DATE('05/12/2026','DD/MM/YYYY'), 9901, :ESTOQUE, :DOC, :ENC, :CANC)",
        {{"NR", nr},
         {"ESTOQUE", estoque},
         {"DOC", "NF-" + std::to_string(nr)},
         {"ENC", encerrado},
         {"CANC", cancelado}});
}

// Inserts a line in unit RX; quantidade and espelho are bound as doubles, so a quantity such as
// 2.5 keeps its fraction.
void ReceivingRows::line(std::int64_t nreg, std::int64_t nr, const std::string& produto,
                         double quantidade, double espelho) {
    db_.execute(
        "INSERT INTO ITENS_ENTRADA_ESTOQUE (NREG, NR_ENTRADA, CD_PRODUTO, UNIDADE_ENTRADA,"
        " QTD_ENTRADA, QTD_ESPELHO) VALUES (:NREG, :NR, :PRODUTO, 'RX', :QTD, :ESPELHO)",
        {{"NREG", nreg},
         {"NR", nr},
         {"PRODUTO", produto},
         {"QTD", quantidade},
         {"ESPELHO", espelho}});
}

}  // namespace dero::methods::receiving::test
