#pragma once

// The four kinds of sales document and the tables that hold them.

#include <optional>
#include <string>
#include <string_view>

namespace dero::demo {

struct DocumentKind {
    char code;                // 'C', 'S', 'O', 'V'
    const char* header;       // COTACAO
    const char* key;          // CD_COTACAO
    const char* date;         // DT_COTACAO
    const char* sequence;     // SEQ_COTACAO
    const char* products;     // PECAS_COTACAO
    const char* product_key;  // CD_COTACAO, the line's column holding the document number
    const char* services;     // SERVICOS_COTACAO, nullptr when the kind has none
    const char* grid_name;    // table name given to P_ATUALIZA_GRADE_ACRESCIMO
    const char* tax_name;     // prefix of the tax runs: "COTACAO" ("-P", "-S")
    bool versioned;           // budgets: CD_SEQUENCIA / CD_SEQUENCIA_ORC
    bool counter_sale;        // quantity in QTD_PRODUTO as well
};

std::optional<DocumentKind> document_kind(std::string_view code);
std::optional<DocumentKind> document_kind_by_grid_name(std::string_view table);
// "COTACAO-P" -> quotation products; "VENDAS BALCAO" -> counter-sale products.
struct TaxRun {
    DocumentKind kind;
    bool services;
};
std::optional<TaxRun> tax_run(std::string_view name);

}  // namespace dero::demo
