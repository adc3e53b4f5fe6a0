// Waste collections and their schedule, stock inventories, goods-receiving
// entries, purchase requests, and the restaurant's tables, tabs and entries.

#include <algorithm>

#include "generator_context.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
const V null;

void make_collections(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    // The count has a floor of four collections. For example, scale 10000 gives 20, and scale 1000
    // gives max(4, 2) = 4.
    const std::int64_t count = std::max<std::int64_t>(4, ctx.options.scale / 500);
    Table coleta(c, ctx.counts, "COLETA",
                 {"CD_COLETA", "CD_CLIENTE", "ID", "DT_COLETA", "STATUS", "CONFERE_PESO_NOTA"});
    Table residuo(c, ctx.counts, "ITEM_COLETA_RESIDUO",
                  {"CD_ITEM_COLETA_RESIDUO", "CD_COLETA", "CD_RESIDUO", "PESO", "STATUS_MOBILE"});
    Table reciclado(c, ctx.counts, "ITEM_COLETA_RECICLADO",
                    {"CD_ITEM_COLETA_RECICLADO", "CD_COLETA", "CD_PRODUTO", "PESO", "STATUS_MOBILE",
                     "AO_DESTRUICAO"});
    Table fornecedor(c, ctx.counts, "FORNECEDOR_COLETA", {"CD_COLETA", "CD_FORNECEDOR"});
    Table produto_cliente(c, ctx.counts, "COLETA_PRODUTO_CLIENTE",
                          {"CD_PRODUTO", "CD_CLIENTE", "AO_CONTRATO"});
    Table agenda(c, ctx.counts, "AGENDAMENTO_COLETA",
                 {"CD_AGENDAMENTO", "TIPO", "CD_CLIENTE", "CD_COLETA", "CD_OPERADOR",
                  "DT_AGENDAMENTO", "OBSERVACAO"});
    std::int64_t residue_item = 0, recycled_item = 0, schedule = 0;
    for (std::int64_t k = 1; k <= count; ++k) {
        const std::int64_t customer = r.pick(ctx.customers);
        // Only the last collection gets status "F"; all others get "A". Collection dates fall
        // between zero and ten days back.
        coleta.row({k, customer, 1, V(ctx.day(-static_cast<int>(r.between(0, 10)))),
                    k == count ? "F" : "A", "N"});
        // The first collection always gets exactly two residue items. Other collections get a
        // drawn count, which may be zero.
        const std::int64_t residues = k == 1 ? 2 : r.between(0, 3);
        for (std::int64_t i = 0; i < residues; ++i) {
            // Every residue item of collection 2 has STATUS_MOBILE "C". Items of other collections
            // get "C" only when chance(30) succeeds.
            residuo.row({++residue_item, k, r.between(1, 6), r.money(1, 500),
                         k == 2 || r.chance(30) ? V("C") : null});
        }
        // Recycled items and customer products depend on r.pick(ctx.collect_products), so the
        // whole block is skipped when that list is empty.
        if (!ctx.collect_products.empty()) {
            const std::int64_t recycled = k == 1 ? 2 : r.between(0, 3);
            for (std::int64_t i = 0; i < recycled; ++i) {
                reciclado.row({++recycled_item, k, r.pick(ctx.collect_products), r.money(1, 500),
                               r.chance(30) ? V("C") : null, r.chance(10) ? "S" : "N"});
            }
            produto_cliente.row({r.pick(ctx.collect_products), customer, r.chance(50) ? "S" : "N"});
        }
        if (r.chance(70))
            fornecedor.row({k, r.pick(ctx.suppliers)});
        // Each collection gets two schedule entries, both under sales_operators[0]. The "S" entry
        // references the collection, while the "R" entry has no collection and carries a note.
        agenda.row({++schedule, "S", customer, k, ctx.sales_operators[0],
                    V(ctx.day(static_cast<int>(r.between(0, 7)), 9)), null});
        agenda.row({++schedule, "R", customer, null, ctx.sales_operators[0],
                    V(ctx.day(static_cast<int>(r.between(0, 7)), 14)), "Levar caçamba"});
    }
    for (const char* table :
         {"COLETA", "ITEM_COLETA_RESIDUO", "ITEM_COLETA_RECICLADO", "FORNECEDOR_COLETA",
          "COLETA_PRODUTO_CLIENTE", "AGENDAMENTO_COLETA"}) {
        ctx.done(table);
    }
}

void make_inventories(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    Table inventario(c, ctx.counts, "INVENTARIO_ESTOQUE",
                     {"NR_INVENTARIO", "DT_INVENTARIO", "CD_ESTOQUE", "STATUS", "DT_ENCERRAMENTO",
                      "DT_CANCELAMENTO"});
    Table itens(c, ctx.counts, "ITENS_INVENTARIO_ESTOQUE",
                {"NREG", "NR_INVENTARIO", "CD_PRODUTO", "CD_PRODUTO_DISPLAY", "UNIDADE_ESTOQUE",
                 "QTD_ESTOQUE", "QTD_CONTADA", "QTD_CONFERIDA", "VL_CUSTO", "AUTORIZADO"});
    // 1 and 2 open with items, 3 open without items, 4 closed, 5 cancelled.
    inventario.row({1, V(ctx.day(-2)), 1, "A", null, null});
    inventario.row({2, V(ctx.day(-1)), 2, "A", null, null});
    inventario.row({3, V(ctx.day(0)), 1, "A", null, null});
    inventario.row({4, V(ctx.day(-60)), 1, "F", V(ctx.day(-55)), null});
    inventario.row({5, V(ctx.day(-30)), 2, "C", null, V(ctx.day(-29))});
    std::int64_t nreg = 0;
    // Items use at most the first 200 products.
    const std::size_t size = std::min<std::size_t>(ctx.products.size(), 200);
    for (int inv : {1, 2, 4, 5}) {
        // Inventory 1 takes every product. Inventories 2, 4 and 5 take every third one, and
        // inventory 3 gets none. For example, with 200 products inventory 1 gets 200 items and
        // each of the others gets indices 0, 3, …, 198, which is 67 items.
        for (std::size_t i = 0; i < size; i += (inv == 1 ? 1 : 3)) {
            const std::string& produto = ctx.products[i];
            // Only inventory 1 has counted quantities, and only on every fourth product (i = 0, 4,
            // 8, …). Everywhere else counted and checked quantities are 0.
            const double counted =
                inv == 1 && i % 4 == 0 ? static_cast<double>(r.between(0, 50)) : 0;
            itens.row({++nreg, inv, produto, produto, "UN", r.between(0, 100), counted, counted,
                       r.money(2, 300), "S"});
        }
    }
    ctx.done("INVENTARIO_ESTOQUE");
    ctx.done("ITENS_INVENTARIO_ESTOQUE");
}

void make_receiving(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    // The floor of twelve keeps the three special entries distinct from each other and leaves nine
    // ordinary entries before them.
    const std::int64_t count = std::max<std::int64_t>(12, ctx.options.scale / 500);
    Table entrada(c, ctx.counts, "ENTRADA_ESTOQUE",
                  {"NR_ENTRADA", "DT_ENTRADA", "CD_FORNECEDOR", "CD_ESTOQUE", "NR_DOCUMENTO",
                   "AOENCERRAMENTO", "AO_CANCELADO"});
    Table itens(c, ctx.counts, "ITENS_ENTRADA_ESTOQUE",
                {"NREG", "NR_ENTRADA", "CD_PRODUTO", "UNIDADE_ENTRADA", "QTD_ENTRADA",
                 "QTD_ESPELHO", "VL_UNITARIO"});
    std::int64_t nreg = 0;
    for (std::int64_t e = 1; e <= count; ++e) {
        // The last three: closed, cancelled, and one with a line already checked.
        const bool closed = e == count;
        const bool cancelled = e == count - 1;
        const bool started = e == count - 2;
        // Even-numbered entries go to stock 2 and odd-numbered ones to stock 1.
        entrada.row({e, V(ctx.day(-static_cast<int>(r.between(0, 30)))), r.pick(ctx.suppliers),
                     e % 2 == 0 ? 2 : 1, "NF-" + digits(r, 6), closed ? "S" : "N",
                     cancelled ? "S" : "N"});
        const std::int64_t lines = r.between(1, 5);
        for (std::int64_t l = 0; l < lines; ++l) {
            const double quantity = static_cast<double>(r.between(1, 100));
            itens.row({++nreg, e, r.pick(ctx.products), "UN", quantity,
                       started && l == 0 ? quantity : -1, r.money(2, 300)});
        }
    }
    ctx.done("ENTRADA_ESTOQUE");
    ctx.done("ITENS_ENTRADA_ESTOQUE");

    Table solicitacao(c, ctx.counts, "SOLICITACAO_COMPRA",
                      {"NR_SOLICITACAO", "DATA_SOLICITACAO", "NR_PROCESSO", "SITUACAO",
                       "CD_OPERADOR", "OBSERVACAO", "AO_MOBILE"});
    Table itens_solicitacao(c, ctx.counts, "ITENS_SOLICITACAO_COMPRA",
                            {"NREG", "NR_SOLICITACAO", "CD_PRODUTO", "QTD_SOLICITADA",
                             "NR_PROCESSO", "AO_ALTERADO", "CD_ESTOQUE", "QTD_ULTIMA_COMPRA"});
    Table solicitacao_estoque(c, ctx.counts, "SOLICITACAO_COMPRA_ESTOQUE",
                              {"NR_SOLICITACAO", "CD_ESTOQUE"});
    std::int64_t item = 0;
    // There are three purchase requests, each dated s days back and each holding two items.
    // NR_PROCESSO equals the request number on both the header and its items, and every request is
    // tied to stock 1.
    for (std::int64_t s = 1; s <= 3; ++s) {
        solicitacao.row({s, V(ctx.day(-static_cast<int>(s))), s, "A", ctx.sales_operators[0],
                         "Reposição mensal", "N"});
        for (int l = 0; l < 2; ++l) {
            itens_solicitacao.row(
                {++item, s, r.pick(ctx.products), r.between(1, 50), s, "N", 1, null});
        }
        solicitacao_estoque.row({s, 1});
    }
    ctx.done("SOLICITACAO_COMPRA");
    ctx.done("ITENS_SOLICITACAO_COMPRA");
    ctx.done("SOLICITACAO_COMPRA_ESTOQUE");
}

void make_restaurant(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    Table local(c, ctx.counts, "LOCAL_REST",
                {"CD_LOCAL_REST", "NR_LOCAL_REST", "DESCRICAO", "ATIVO", "AO_BLOQUEADA"});
    for (int t = 1; t <= 20; ++t) {
        // Places 1 to 16 are labelled "Mesa", and places 17 to 20 are labelled "Balcão" numbered 1
        // to 4. Place 10 is inactive and place 5 is blocked.
        local.row({t, t, t <= 16 ? "Mesa " + std::to_string(t) : "Balcão " + std::to_string(t - 16),
                   t == 10 ? "N" : "S", t == 5 ? "S" : "N"});
    }
    // Tabs 1-10 have a customer; 7 (with a customer) and 12 (without) are
    // blocked, their closing asked; 25-30 are closed.
    Table controle(
        c, ctx.counts, "CONTROLE_CLIENTE_REST",
        {"CD_CONTROLE_CLIENTE_REST", "CD_CLIENTE", "NO_CLIENTE", "DINAMICO1", "DINAMICO2"});
    Table comanda(c, ctx.counts, "COMANDA",
                  {"CD_COMANDA", "NR_COMANDA", "CD_CONTROLE_CLIENTE_REST", "AO_BLOQUEADA",
                   "DT_ENCERRAMENTO"});
    for (int t = 1; t <= 30; ++t) {
        const bool linked = t <= 10;
        if (linked) {
            // Tab 1 is always tied to customer 1; tabs 2 to 10 get a random customer. The control
            // code equals the tab code, which is why the tab row can reference V(t).
            const std::int64_t customer = t == 1 ? 1 : r.pick(ctx.customers);
            controle.row({t, customer, "Cliente da comanda " + std::to_string(t), null, null});
        }
        // NR_COMANDA is offset by 100, so the tabs are numbered 101 to 130. The tabs from 25
        // onward get a closing time of hour 23 on ctx.day(-1).
        comanda.row({t, 100 + t, linked ? V(t) : null, t == 7 || t == 12 ? "S" : "N",
                     t >= 25 ? V(ctx.day(-1, 23)) : null});
    }
    ctx.done("LOCAL_REST");
    ctx.done("CONTROLE_CLIENTE_REST");
    ctx.done("COMANDA");

    // Places and tabs have already been passed to ctx.done at this point, so returning here leaves
    // them in place and writes no entries.
    if (ctx.restaurant_products.empty())
        return;
    Table lancamento(c, ctx.counts, "LANCAMENTO_REST",
                     {"CD_LANCAMENTO_REST", "CD_CLIENTE", "CD_COMANDA", "CD_LOCAL_REST",
                      "CD_CONTROLE_CLIENTE_REST", "DT_FECHAMENTO"});
    Table itens(c, ctx.counts, "ITENS_LANCAMENTO_REST",
                {"CD_ITENS_LANCAMENTO_REST", "CD_LANCAMENTO_REST", "CD_PRODUTO", "QUANTIDADE",
                 "CD_LOCAL_REST", "CD_OPERADOR", "OBSERVACAO", "AO_CORTESIA", "DT_LANCAMENTO",
                 "CD_OPERADOR_EXCLUSAO"});
    Table complementos(c, ctx.counts, "ITENS_LANCAMENTO_REST_COMP",
                       {"CD_ITENS_LANCAMENTO_REST", "CD_PRODUTO_COMPLEMENTO"});
    std::int64_t entry = 0, item = 0;
    // The post lambda writes one entry and then one to four items for it. It shares the entry and
    // item counters, so codes keep rising across calls. Item i is timestamped at hour 12 + i.
    auto post = [&](V comanda_code, V table_code, V control) {
        ++entry;
        lancamento.row({entry, null, comanda_code, table_code, control, null});
        const std::int64_t count = r.between(1, 4);
        for (std::int64_t i = 0; i < count; ++i) {
            ++item;
            itens.row({item, entry, r.pick(ctx.restaurant_products), r.between(1, 3), table_code,
                       r.pick(ctx.waiters), r.chance(20) ? V("Sem gelo") : null,
                       r.chance(10) ? "S" : "N",
                       V(ctx.day(0, 12 + static_cast<int>(i), static_cast<int>(r.between(0, 59)))),
                       r.chance(5) ? V(ctx.waiters[0]) : null});
            if (r.chance(30))
                complementos.row({item, r.between(1, 2)});
        }
    };
    // Each linked tab, 1 to 10, gets one entry whose control code equals the tab number.
    for (int t = 1; t <= 10; ++t)
        post(V(t), null, V(t));
    // Places 1 to 4 each get one entry with no tab and no control.
    for (int t = 1; t <= 4; ++t)
        post(null, V(t), null);
    ctx.done("LANCAMENTO_REST");
    ctx.done("ITENS_LANCAMENTO_REST");
    ctx.done("ITENS_LANCAMENTO_REST_COMP");
}

}  // namespace

// These four functions all draw from the same ctx.random, so calling them in a different order
// would change the values each one draws.
void make_operations(Context& ctx) {
    make_collections(ctx);
    make_inventories(ctx);
    make_receiving(ctx);
    make_restaurant(ctx);
}

}  // namespace dero::demo::gen
