#pragma once

// The pieces of SQL that the delivery list and its reference lists share:
// what a delivery's document type (LOGISTICA.TIPO_VENDA) selects for the
// delivery row L of LOGISTICA and its customer row C of CLIENTE.

namespace dero::methods::deliveries::sql {

// The delivery address (ENDERECO.NREG): the document's delivery address,
// else its tax address; for transfers and stock exits the customer's
// delivery-type address, else any one of the customer's addresses.
#define DERO_DOCUMENT_ADDRESS(table, match) \
    "(SELECT NVL(X.NREG_ENDERECO_ENTREGA, X.NREG_ENDERECO_ICMS) FROM " table " X WHERE " match ")"
#define DERO_CUSTOMER_ADDRESS                                                          \
    "(SELECT NVL("                                                                     \
    "(SELECT E.NREG FROM CLIENTE CLI JOIN ENDERECO E ON CLI.CD_CLIENTE = E.CD_CLIENTE" \
    " WHERE E.TP_ENDERECO = F_VERIFICA_PARAMETRO('COD_TIPO_ENDERECO_ENTREGA')"         \
    " AND CLI.CD_CLIENTE = C.CD_CLIENTE), "                                            \
    "(SELECT E.NREG FROM CLIENTE CLI JOIN ENDERECO E ON CLI.CD_CLIENTE = E.CD_CLIENTE" \
    " WHERE CLI.CD_CLIENTE = C.CD_CLIENTE AND ROWNUM = 1)) FROM DUAL)"

inline constexpr const char* kAddress =
    "DECODE(L.TIPO_VENDA,"
    " 'O', " DERO_DOCUMENT_ADDRESS("ORCAMENTO",
                                   "X.CD_ORCAMENTO = L.NR_VENDA AND X.CD_SEQUENCIA = L.CD_SEQ") ","
    " 'V', " DERO_DOCUMENT_ADDRESS("VENDAS_BALCAO", "X.NR_VENDA = L.NR_VENDA") ","
    " 'S', " DERO_DOCUMENT_ADDRESS("COTACAO_NEW", "X.CD_COTACAO = L.NR_VENDA") ","
    " 'C', " DERO_DOCUMENT_ADDRESS("COTACAO", "X.CD_COTACAO = L.NR_VENDA") ","
    " 'T', " DERO_CUSTOMER_ADDRESS ","
    " 'SE', " DERO_CUSTOMER_ADDRESS ")";

// The document's observation.
#define DERO_OBSERVATION(table, match) "(SELECT X.OBSERVACAO FROM " table " X WHERE " match ")"

inline constexpr const char* kObservation =
    "DECODE(L.TIPO_VENDA,"
    " 'O', " DERO_OBSERVATION("ORCAMENTO",
                              "X.CD_ORCAMENTO = L.NR_VENDA AND X.CD_SEQUENCIA = L.CD_SEQ") ","
    " 'V', " DERO_OBSERVATION("VENDAS_BALCAO", "X.NR_VENDA = L.NR_VENDA") ","
    " 'S', " DERO_OBSERVATION("COTACAO_NEW", "X.CD_COTACAO = L.NR_VENDA") ","
    " 'C', " DERO_OBSERVATION("COTACAO", "X.CD_COTACAO = L.NR_VENDA") ","
    " 'T', " DERO_OBSERVATION("TRANSFERENCIA_ESTOQUE", "X.NR_TRANSFERENCIA = L.NR_VENDA") ","
    " 'SE', " DERO_OBSERVATION("SAIDA_ESTOQUE", "X.NR_SAIDA = L.NR_VENDA") ")";

// The supplier code named on the delivery; `customer_supplier` is how a
// stock exit reaches its customer's supplier code.
#define DERO_DOCUMENT_SUPPLIER(table, match) \
    "(SELECT X.CD_CLI_FORNECEDOR FROM " table " X WHERE " match ")"
#define DERO_SUPPLIER(customer_supplier) \
    "DECODE(L.TIPO_VENDA,"                                                                         \
    " 'O', " DERO_DOCUMENT_SUPPLIER("ORCAMENTO",                                                  \
                                    "X.CD_ORCAMENTO = L.NR_VENDA AND X.CD_SEQUENCIA = L.CD_SEQ") "," \
    " 'V', " DERO_DOCUMENT_SUPPLIER("VENDAS_BALCAO", "X.NR_VENDA = L.NR_VENDA") ","               \
    " 'S', " DERO_DOCUMENT_SUPPLIER("COTACAO_NEW", "X.CD_COTACAO = L.NR_VENDA") ","               \
    " 'C', " DERO_DOCUMENT_SUPPLIER("COTACAO", "X.CD_COTACAO = L.NR_VENDA") ","                   \
    " 'T', (SELECT EMP.CD_FORNECEDOR FROM TRANSFERENCIA_ESTOQUE X"                                 \
    " JOIN ESTOQUE EST ON X.CD_ESTOQUE_DESTINO = EST.CD_ESTOQUE"                                   \
    " JOIN EMPRESA EMP ON EST.ID = EMP.ID WHERE X.NR_TRANSFERENCIA = L.NR_VENDA),"                 \
    " 'SE', " customer_supplier ")"

// With the customer row C at hand (the delivery list) and without it (the
// supplier list).
inline constexpr const char* kSupplier = DERO_SUPPLIER("C.CD_FORNECEDOR");
inline constexpr const char* kSupplierOfCustomer =
    DERO_SUPPLIER("(SELECT X.CD_FORNECEDOR FROM CLIENTE X WHERE X.CD_CLIENTE = L.CD_CLIENTE)");

#undef DERO_DOCUMENT_ADDRESS
#undef DERO_CUSTOMER_ADDRESS
#undef DERO_OBSERVATION
#undef DERO_DOCUMENT_SUPPLIER
#undef DERO_SUPPLIER

}  // namespace dero::methods::deliveries::sql
