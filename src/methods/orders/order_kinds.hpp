#pragma once

// The four kinds of sales document a handheld sends, with everything that
// depends on the kind: the label used in logs and texts, the header table
// and its key, the table name of the surcharge grid, the tax runs and the
// log line of the payment update.

#include <string_view>
#include <vector>

namespace dero::methods::orders {

struct OrderKind {
    std::string_view code;                   // FTipo_Pedido: "C", "V", "S", "O"
    std::string_view label;                  // vSistema
    std::string_view header_table;           // COTACAO, VENDAS_BALCAO, ...
    std::string_view key_column;             // CD_COTACAO, NR_VENDA, ...
    std::string_view grid_table;             // table name for P_ATUALIZA_GRADE_ACRESCIMO
    std::vector<std::string_view> tax_runs;  // P_CALCULA_IMPOSTO kinds, in order
    std::string_view payment_log;            // followed by the document number
};

// The kind of `code`, or nullptr for any other value.
const OrderKind* order_kind(std::string_view code);

// The label of a kind; any unknown kind is labelled as a budget.
std::string_view order_label(std::string_view code);

}  // namespace dero::methods::orders
