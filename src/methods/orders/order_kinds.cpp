/*
 * Keeps the fixed table of the four document kinds and finds a kind by an exact, case-sensitive
 * match of its code, falling back to the budget label.
 */
#include "methods/orders/order_kinds.hpp"

#include <array>

namespace dero::methods::orders {

namespace {

const std::array<OrderKind, 4>& kinds() {
    // A function-local static is built once on first use, so the pointers that order_kind returns
    // stay valid for the rest of the program.
    static const std::array<OrderKind, 4> table = {{
        {"C",
         "Cotação",
         "COTACAO",
         "CD_COTACAO",
         "COTACAO",
         {"COTACAO-P", "COTACAO-S"},
         "Atualizando forma e tipo de pagamento da cotação: "},
        {"V",
         "Venda Balcão",
         "VENDAS_BALCAO",
         "NR_VENDA",
         "VENDA_BALCAO",
         {"VENDAS BALCAO"},
         "Atualizando forma e tipo de pagamento da venda: "},
        {"S",
         "Ctrl. Serviço",
         "COTACAO_NEW",
         "CD_COTACAO",
         "COTACAO_NEW",
         {"COTACAO_NEW-P", "COTACAO_NEW-S"},
         "Atualizando forma e tipo de pagamento do ctrl. Serviço: "},
        {"O",
         "Orçamento",
         "ORCAMENTO",
         "CD_ORCAMENTO",
         "ORCAMENTO",
         {"ORCAMENTO-P", "ORCAMENTO-S"},
         "Atualizando forma e tipo de pagamento do orçamento: "},
    }};
    return table;
}

}  // namespace

// A linear scan over the four entries.
const OrderKind* order_kind(std::string_view code) {
    for (const auto& kind : kinds())
        if (kind.code == code)
            return &kind;
    return nullptr;
}

std::string_view order_label(std::string_view code) {
    const OrderKind* kind = order_kind(code);
    // An empty, unknown or lowercase code gets the same label as kind "O".
    return kind ? kind->label : "Orçamento";
}

}  // namespace dero::methods::orders
