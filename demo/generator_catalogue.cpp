// Products with stock, bar codes, packages, pictures, scaled prices, serial
// numbers, complements and weekday offers; the groups granted to operators.

#include <algorithm>
#include <cmath>

#include "generator_context.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
// Shared null Value for the optional columns of the rows below.
const V null;

const std::vector<std::string> nouns = {"Martelo",  "Chave",   "Alicate",   "Cabo",    "Disjuntor",
                                        "Tomada",   "Cano",    "Registro",  "Tinta",   "Pincel",
                                        "Parafuso", "Bucha",   "Mangueira", "Tesoura", "Detergente",
                                        "Vassoura", "Caderno", "Caneta"};
const std::vector<std::string> adjectives = {"Profissional", "Reforçado",  "Econômico",
                                             "Premium",      "Inox",       "Compacto",
                                             "Industrial",   "Residencial"};
const std::vector<std::string> dishes = {"Feijoada",     "Picanha",       "Moqueca", "Risoto",
                                         "Suco",         "Refrigerante",  "Pudim",   "Mousse",
                                         "Batata frita", "Isca de peixe", "Salada",  "Caipirinha"};
const std::vector<std::string> units = {"UN", "UN", "UN", "CX", "KG", "LT", "MT", "PC"};

}  // namespace

void make_catalogue(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    // At least 60 products. For example, scale 400 gives 100 products and scale 100 gives 60.
    const std::int64_t count = std::max<std::int64_t>(60, ctx.options.scale / 4);

    Table produto(c, ctx.counts, "PRODUTO",
                  {"CD_PRODUTO",
                   "CD_PRODUTO_ORIGINAL",
                   "CD_PRODUTO_ADICIONAL",
                   "CODIGO_BARRA",
                   "NO_PRODUTO",
                   "CD_GRUPO",
                   "CD_PLANO_CONTAS_PRODUTO",
                   "CD_FABRICANTE",
                   "UNIDADE_ESTOQUE",
                   "VL_VENDA",
                   "VL_CUSTO",
                   "PC_MARGEM",
                   "PC_IPI",
                   "PC_ICMS",
                   "QTD_MINIMA",
                   "AO_MULTIPLO_VENDA_MINIMA",
                   "ATIVO",
                   "AO_ENVIA_MOBILE",
                   "DINAMICO1",
                   "DINAMICO2",
                   "OBRIGA_OBSERVACAO_VENDA_MOBILE",
                   "TIPO_COMPOSICAO",
                   "AO_CONTROLA_NUMERO_DE_SERIE",
                   "AO_UTILIZA_LOTE",
                   "AO_CONTROLA_LOTE_AUTOMATICO",
                   "AO_OBRIGA_DATA_VALIDADE",
                   "AO_COLETA",
                   "PESO"});
    Table estoque(c, ctx.counts, "PRODUTO_ESTOQUE",
                  {"CD_PRODUTO", "CD_ESTOQUE", "QTD_ESTOQUE", "ENDERECO"});
    Table barra(c, ctx.counts, "CODIGO_BARRA", {"CD_PRODUTO", "CODIGO_BARRA"});
    Table embalagem(c, ctx.counts, "EMBALAGEM_PRODUTO",
                    {"CD_PRODUTO", "CODIGO_BARRA", "QUANTIDADE", "DESCRICAO"});
    Table imagem(c, ctx.counts, "IMAGEM_PRODUTO",
                 {"NREG", "CD_PRODUTO", "CD_IMAGEM", "AO_EXCLUIDA", "TAMANHO_IMG", "AO_MOBILE"});
    Table escalonado(c, ctx.counts, "PRODUTO_ESCALONADO",
                     {"NREG", "CD_PRODUTO", "QUANTIDADE", "TIPO_DESCONTO", "VL_PERCENTUAL", "ID"});
    Table serie(c, ctx.counts, "NUMERO_DE_SERIE",
                {"NREG", "CD_NUMERO_SERIE", "CD_NUMERO_SERIE_FOR", "CD_PRODUTO", "PESO", "ATIVO",
                 "ITEM_LOCACAO", "ID", "CD_ESTOQUE"});
    Table bobina(c, ctx.counts, "CSV_BOBINA", {"LOTE_PI", "PESO", "VALOR"});
    Table complemento(c, ctx.counts, "PRODUTO_COMPLEMENTO",
                      {"CD_PRODUTO_COMPLEMENTO", "CD_PRODUTO", "DESCRICAO", "VALOR"});
    Table semana(c, ctx.counts, "PRODUTO_DIA_SEMANA", {"CD_PRODUTO", "DIA_SEMANA"});
    std::int64_t image_nreg = 0, step_nreg = 0, serial_nreg = 0, complement = 0;

    for (std::int64_t i = 1; i <= count; ++i) {
        // Product i gets code 1000 + i (i = 1 gives "1001") and sits at index i - 1 of
        // ctx.products, which make_documents relies on when it filters by index.
        const std::string code = std::to_string(1000 + i);
        // Every tenth product belongs to the restaurant menu (groups 9-11).
        const bool restaurant = i % 10 == 0;
        // For example, restaurant i = 10, 20 and 30 get groups 10, 11 and 9. The other products
        // cycle through groups 1 to 8, so i = 9 is back in group 1.
        const std::int64_t group = restaurant ? 9 + (i / 10) % 3 : (i - 1) % 8 + 1;
        // These flags depend only on i and draw nothing. Serial excludes restaurant products and
        // composite excludes serial ones, so no product is both serial and composite. For example,
        // i = 3 is serial, i = 5 is composite, i = 4 uses lots and i = 2 is collected.
        const bool active = i % 33 != 0;
        const bool to_mobile = i % 20 != 7;
        const bool serial = !restaurant && i % 19 == 3;
        const bool composite = !restaurant && !serial && i % 47 == 5;
        const bool lot = !restaurant && i % 9 == 4;
        const bool collect = !restaurant && i % 17 == 2;
        const double cost = r.money(2, 400);
        const double margin = static_cast<double>(r.between(20, 80));
        // The sale price is the cost raised by the margin percent and rounded to cents. For
        // example, cost 10.00 with margin 25 gives 12.50.
        const double sale = std::round(cost * (1 + margin / 100.0) * 100.0) / 100.0;
        // The restaurant name makes one draw, so + is enough there. The other name makes three
        // draws and uses join to keep their order.
        const std::string name =
            restaurant ? r.pick(dishes) + " " + std::to_string(i)
                       : join({r.pick(nouns), " ", r.pick(adjectives), " ", std::to_string(i)});
        // The braced elements are evaluated in order, so this row's draws happen top to bottom on
        // every compiler. The main bar code for i = 1 is "789" followed by "1000000001". VL_VENDA
        // is null when i is a multiple of 31.
        produto.row({code,
                     r.chance(60) ? V("REF-" + code) : null,
                     i % 10 == 3 ? V("ADC" + code) : null,
                     r.chance(80) ? V("789" + std::to_string(1000000000 + i)) : null,
                     name,
                     group,
                     (i - 1) % 4 + 1,
                     (i - 1) % 8 + 1,
                     restaurant ? "UN" : r.pick(units),
                     i % 31 == 0 ? null : V(sale),
                     cost,
                     margin,
                     r.chance(40) ? 0 : (i % 2 == 0 ? 5 : 10),
                     i % 2 == 0 ? 12 : 18,
                     r.chance(50) ? null : V(r.between(1, 6)),
                     r.chance(20) ? "S" : "N",
                     active ? "S" : "N",
                     to_mobile ? "S" : "N",
                     r.chance(30) ? V("Cor " + std::to_string(i % 7)) : null,
                     null,
                     i % 25 == 0 ? "S" : "N",
                     composite ? "C" : "S",
                     serial ? "S" : "N",
                     lot ? "S" : "N",
                     lot && i % 2 == 0 ? "S" : "N",
                     lot ? "S" : "N",
                     collect ? "S" : "N",
                     r.money(0.1, 30)});
        // ctx.products keeps every product, inactive and restaurant ones included. The lists below
        // are subsets that later parts draw from.
        ctx.products.push_back(code);
        if (serial)
            ctx.serial_products.push_back(code);
        if (composite)
            ctx.composite_products.push_back(code);
        // Only restaurant dishes that are active and sent to mobile go to the restaurant list.
        if (restaurant && active && to_mobile)
            ctx.restaurant_products.push_back(code);
        if (collect)
            ctx.collect_products.push_back(code);

        // Stock at both locations of company 1 (a few negative), some at company 2.
        for (int stock = 1; stock <= 3; ++stock) {
            // The chance is drawn only for location 3. Locations 1 and 2 are always written and
            // take no draw here.
            if (stock == 3 && !r.chance(30))
                continue;
            // About 5% of the quantities are negative (-1 to -5), the rest are 0 to 500. The
            // address looks like "A-12-3".
            estoque.row({code, stock, r.chance(5) ? -r.between(1, 5) : r.between(0, 500),
                         join({"A-", std::to_string(r.between(1, 20)), "-",
                               std::to_string(r.between(1, 9))})});
        }
        if (r.chance(20))
            barra.row({code, "200" + std::to_string(1000000000 + i)});
        if (r.chance(15))
            embalagem.row({code, "300" + std::to_string(1000000000 + i), 12, "Caixa com 12"});
        // chance(45) is drawn first for every product, restaurant ones included, which always get
        // a picture. This keeps the draw count the same either way.
        if (r.chance(45) || restaurant) {
            // Sometimes an older, deleted picture before the current one.
            if (r.chance(20)) {
                // The older picture is flagged deleted and picks any of the first 16 entries, so
                // ctx.pictures must hold at least 16 files.
                imagem.row({++image_nreg, code,
                            ctx.pictures[static_cast<std::size_t>(r.between(0, 15))], "S", "N",
                            "S"});
            }
            // The current picture cycles by i % 16, so neighbouring products get different files.
            imagem.row({++image_nreg, code, ctx.pictures[static_cast<std::size_t>(i % 16)], "N",
                        "N", "S"});
        }
        if (!restaurant && r.chance(8)) {
            // Three steps: quantity 1 with type V and 0, quantity 10 with type M and 2, quantity
            // 50 with type V and 10. The last two values come from integer q / 5.
            for (int q : {1, 10, 50}) {
                escalonado.row(
                    {++step_nreg, code, q, q == 10 ? "M" : "V", q == 1 ? 0 : q / 5, null});
            }
        }
        if (serial) {
            // Each serial product gets five numbers, "NS1003-1" to "NS1003-5" for code 1003. Only
            // the fifth is flagged ITEM_LOCACAO, and the first two also get a CSV_BOBINA row keyed
            // by the same number.
            for (int u = 1; u <= 5; ++u) {
                ++serial_nreg;
                const std::string number = "NS" + code + "-" + std::to_string(u);
                serie.row({serial_nreg, number, "F" + digits(r, 8), code, r.money(5, 50), "S",
                           u == 5 ? "S" : "N", 1, 1});
                if (u <= 2)
                    bobina.row({number, r.money(5, 50), r.money(10, 40)});
            }
        }
        if (restaurant) {
            // The complement keys run on across all dishes, so each dish gets two consecutive
            // numbers.
            complemento.row({++complement, code, "Sem cebola", 0});
            complemento.row({++complement, code, "Porção extra", r.money(3, 15)});
            if (r.chance(30))
                semana.row({code, r.between(1, 7)});
        }
    }
    // Reported after the loop, so each count covers every product.
    for (const char* table : {"PRODUTO", "PRODUTO_ESTOQUE", "CODIGO_BARRA", "EMBALAGEM_PRODUTO",
                              "IMAGEM_PRODUTO", "PRODUTO_ESCALONADO", "NUMERO_DE_SERIE",
                              "CSV_BOBINA", "PRODUTO_COMPLEMENTO", "PRODUTO_DIA_SEMANA"}) {
        ctx.done(table);
    }

    // Groups granted to the sales representatives (operator 1 holds them all),
    // price indices they may sell, services the technicians do.
    Table grupo_mobile(c, ctx.counts, "GRUPO_MOBILE", {"CD_OPERADOR", "CD_GRUPO"});
    Table indice_mobile(c, ctx.counts, "INDICE_MOBILE", {"CD_OPERADOR", "CD_INDICE"});
    // ctx.sales_operators comes from make_people, which runs earlier. Operator 1 gets all 8 groups
    // and 5 indices with no draw, because || stops before chance(60).
    for (std::int64_t op : ctx.sales_operators) {
        for (int g = 1; g <= 8; ++g) {
            if (op == 1 || r.chance(60))
                grupo_mobile.row({op, g});
        }
        for (int i = 1; i <= 5; ++i) {
            if (op == 1 || r.chance(50))
                indice_mobile.row({op, i});
        }
    }
    Table servico_operador(c, ctx.counts, "SERVICO_OPERADOR", {"CD_SERVICO", "CD_OPERADOR"});
    for (std::int64_t op : ctx.technicians) {
        for (std::int64_t s : ctx.services) {
            // Services 1 to 3 go to every technician. The chance is drawn only for other operator
            // and service pairs.
            if (op == 1 || s <= 3 || r.chance(50))
                servico_operador.row({s, op});
        }
    }
    ctx.done("GRUPO_MOBILE");
    ctx.done("INDICE_MOBILE");
    ctx.done("SERVICO_OPERADOR");
}

}  // namespace dero::demo::gen
