/*
 * A fixed table of four document kinds is searched linearly by code letter, by grid table name or
 * by tax-run name. Each lookup returns a copy of the matching entry, or nullopt when nothing
 * matches.
 */
#include "routines/document_kinds.hpp"

#include <array>

namespace dero::demo {
namespace {

// The 'V' entry has no service table (nullptr), so callers must test services before using it.
const std::array<DocumentKind, 4> kinds = {{
    {'C', "COTACAO", "CD_COTACAO", "DT_COTACAO", "SEQ_COTACAO", "PECAS_COTACAO", "CD_COTACAO",
     "SERVICOS_COTACAO", "COTACAO", "COTACAO", false, false},
    {'S', "COTACAO_NEW", "CD_COTACAO", "DT_COTACAO", "SEQ_COTACAO_NEW", "PECAS_COTACAO_NEW",
     "CD_COTACAO", "SERVICOS_COTACAO_NEW", "COTACAO_NEW", "COTACAO_NEW", false, false},
    {'O', "ORCAMENTO", "CD_ORCAMENTO", "DT_ORCAMENTO", "SEQ_ORCAMENTO", "PECAS_ORCAMENTO",
     "CD_ORCAMENTO", "SERVICOS_ORCAMENTO", "ORCAMENTO", "ORCAMENTO", true, false},
    {'V', "VENDAS_BALCAO", "NR_VENDA", "DATA", "SEQ_VENDAS_BALCAO", "ITENS_VENDA_BALCAO",
     "NR_VENDA", nullptr, "VENDA_BALCAO", "VENDAS BALCAO", false, true},
}};

}  // namespace

std::optional<DocumentKind> document_kind(std::string_view code) {
    for (const auto& kind : kinds) {
        // Only a one-character code can match, so "OO" or an empty code gives nullopt.
        if (code.size() == 1 && code[0] == kind.code)
            return kind;
    }
    return std::nullopt;
}

std::optional<DocumentKind> document_kind_by_grid_name(std::string_view table) {
    for (const auto& kind : kinds) {
        if (table == kind.grid_name)
            return kind;
    }
    return std::nullopt;
}

// Counter sales match the bare name and only ever as a products run. Other kinds need a "-P" or
// "-S" suffix: "ORCAMENTO-S" gives budget services.
std::optional<TaxRun> tax_run(std::string_view name) {
    for (const auto& kind : kinds) {
        const std::string prefix = kind.tax_name;
        if (kind.counter_sale) {
            if (name == prefix)
                return TaxRun{kind, false};
            continue;
        }
        if (name == prefix + "-P")
            return TaxRun{kind, false};
        if (name == prefix + "-S")
            return TaxRun{kind, true};
    }
    return std::nullopt;
}

}  // namespace dero::demo
