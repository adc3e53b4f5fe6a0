// Price tables and contracts.

#include "generator_context.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
// Default-constructed Value used for empty columns in this file.
const V null;

}  // namespace

// Needs ctx.products, ctx.services and ctx.customers filled first. Products must be numeric
// strings, because std::stoll throws on anything else. The product and service lists must not be
// empty, since r.pick draws from them.
void make_prices(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;

    // Tables 1-5: one per customer category, in force since a month ago with
    // an open end; 6: supervisors up to level 2; 7: starts next month; 8:
    // ended last month; 9: not for invoices.
    Table tabela(c, ctx.counts, "TABELA_VENDAS",
                 {"CD_TABELA_VENDAS", "DESCRICAO", "VIGENCIA_INI", "VIGENCIA_FIM", "AO_NFISCAL",
                  "CD_CATEGORIA", "SUPERVISAO", "NIVEL_APROVACAO", "COR", "ATIVO"});
    Table itens(
        c, ctx.counts, "ITENS_TABELA_VENDAS",
        {"NREG", "CD_TABELA_VENDAS", "CD_TABELA_ITEM", "CD_GRUPO", "AO_VL_CUSTO", "LUCRO_PRODUTO"});
    std::int64_t item = 0;
    const char* colours[] = {"#2E7D32", "#1565C0", "#EF6C00", "#6A1B9A", "#C62828"};
    for (int t = 1; t <= 9; ++t) {
        // Tables 6-9 reuse categories: 6 gets 1, 7 gets 2, 8 gets 3 and 9 gets 4.
        const int category = t <= 5 ? t : (t - 1) % 5 + 1;
        V start(ctx.day(-30)), end;
        if (t == 7)
            start = V(ctx.day(30));
        if (t == 8) {
            start = V(ctx.day(-90));
            end = V(ctx.day(-31));
        }
        if (t == 2)
            end = V(ctx.day(180));
        // SUPERVISAO is "S" for table 6 and empty for table 3. NIVEL_APROVACAO is 2 for table 6
        // and 3 for table 4. Colours cycle, so table 6 repeats table 1's colour.
        tabela.row({t, "Tabela " + std::to_string(t), start, end, t == 9 ? "N" : "S", category,
                    t == 6 ? V("S") : (t == 3 ? null : V("N")),
                    t == 6 ? V(2) : (t == 4 ? V(3) : null), colours[(t - 1) % 5], "S"});
        // Item codes are table times 100 plus group, so table 3, group 5 gives 305. The extra 99
        // item (399 for table 3) has no group and a fixed profit of 10.
        for (int g = 1; g <= 8; ++g) {
            itens.row({++item, t, t * 100 + g, g, g % 2 == 0 ? "S" : "N", r.between(5, 60)});
        }
        itens.row({++item, t, t * 100 + 99, null, "N", 10});
    }
    ctx.done("TABELA_VENDAS");
    ctx.done("ITENS_TABELA_VENDAS");

    // Standard contracts (customers point at them), then one own contract for
    // a few customers; one of each kind has already ended.
    Table padrao(c, ctx.counts, "CONTRATO_PADRAO",
                 {"NREG", "DESCRICAO", "DATA_INI", "DATA_FIM", "AO_PERMITE_ALTERACAO_PED"});
    Table itens_padrao(c, ctx.counts, "ITENS_CONTRATO_PADRAO",
                       {"NREG", "CD_CONTRATO", "TIPO_ITEM", "CD_ITEM", "FORMA_VL", "VALOR"});
    Table contrato(c, ctx.counts, "CONTRATO_CLIENTE",
                   {"NREG", "CD_CLIENTE", "DATA_INI", "DATA_FIM", "AO_PERMITE_ALTERACAO_PED"});
    Table itens_contrato(c, ctx.counts, "ITENS_CONTRATO_CLIENTE",
                         {"NREG", "CD_CONTRATO", "TIPO_ITEM", "CD_ITEM", "FORMA_VL", "VALOR"});
    padrao.row({1, "Contrato padrão revenda", V(ctx.day(-200)), null, "S"});
    // Contract 2 ends on the reference day; contract 3 ended the day before.
    padrao.row({2, "Contrato padrão construtoras", V(ctx.day(-200)), V(ctx.day(0)), "N"});
    padrao.row({3, "Contrato padrão antigo", V(ctx.day(-400)), V(ctx.day(-1)), "N"});
    std::int64_t nreg = 0;
    // nreg is shared, so customer contract items continue after the fifteen standard ones,
    // starting at 16. Each contract gets five items in a fixed order.
    auto items = [&](Table& table, std::int64_t contract) {
        table.row({++nreg, contract, "P", std::stoll(r.pick(ctx.products)), "V", r.money(5, 300)});
        table.row({++nreg, contract, "P", 999999, "V",
                   r.money(5, 300)});  // a product that no longer exists
        table.row({++nreg, contract, "S", r.pick(ctx.services), "V", r.money(50, 300)});
        table.row({++nreg, contract, "L", r.between(1, 4), "P", r.between(2, 10)});
        table.row({++nreg, contract, "G", r.between(1, 8), "P", r.between(2, 10)});
    };
    for (int p = 1; p <= 3; ++p)
        items(itens_padrao, p);
    std::int64_t contracts = 0;
    // Contract numbers count only the chosen customers. Every fifth one (5, 10, ...) ended
    // yesterday; the rest end in 90 days or stay open.
    for (std::int64_t customer : ctx.customers) {
        if (!r.chance(4))
            continue;
        ++contracts;
        const bool ended = contracts % 5 == 0;
        contrato.row({contracts, customer, V(ctx.day(-100)),
                      ended ? V(ctx.day(-1)) : (r.chance(50) ? null : V(ctx.day(90))),
                      r.chance(50) ? "S" : "N"});
        items(itens_contrato, contracts);
    }
    ctx.done("CONTRATO_PADRAO");
    ctx.done("ITENS_CONTRATO_PADRAO");
    ctx.done("CONTRATO_CLIENTE");
    ctx.done("ITENS_CONTRATO_CLIENTE");
}

}  // namespace dero::demo::gen
