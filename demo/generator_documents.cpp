// Sales documents: quotations, service-control quotations, budgets and
// counter sales with their lines, notes, invoices, returns, delivery checks,
// composite-product components and calculated fields.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "generator_context.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
// Shared null Value for the optional columns.
const V null;

// Rounds to two decimals. For example, 7 × 3.333 = 23.331 becomes 23.33.
double cents(double value) {
    return std::round(value * 100.0) / 100.0;
}

// Day and month padded to two digits and the year to four, so day 5 of month 3 starts with
// "05/03/". The buffer has room for this at four-digit years.
std::string date_text(const DateTime& d) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buffer;
}

// Table and column names for one document kind. A nullptr marks a table the kind does not have,
// and the loop below then creates no writer for it.
struct Kind {
    char code;
    const char* header;
    const char* key;
    const char* date;
    const char* lines;
    const char* line_key;
    const char* services;
    const char* notes;      // HISTORICO_OBS_* table
    const char* note_key;   // its code column
    const char* composite;  // TIPO_VENDA of ITENS_VENDA_COMPOSTO
};

// Run in this order, so ctx.documents holds all C documents first, then S, O and V. S has no notes
// or composite type, and V has no service table.
const Kind kinds[] = {
    {'C', "COTACAO", "CD_COTACAO", "DT_COTACAO", "PECAS_COTACAO", "CD_COTACAO", "SERVICOS_COTACAO",
     "HISTORICO_OBS_COTACAO", "CD_HISTORICO_OBS_COTACAO", "COT"},
    {'S', "COTACAO_NEW", "CD_COTACAO", "DT_COTACAO", "PECAS_COTACAO_NEW", "CD_COTACAO",
     "SERVICOS_COTACAO_NEW", nullptr, nullptr, nullptr},
    {'O', "ORCAMENTO", "CD_ORCAMENTO", "DT_ORCAMENTO", "PECAS_ORCAMENTO", "CD_ORCAMENTO",
     "SERVICOS_ORCAMENTO", "HISTORICO_OBS_ORCAMENTO", "CD_HISTORICO_OBS_ORCAMENTO", "ORC"},
    {'V', "VENDAS_BALCAO", "NR_VENDA", "DATA", "ITENS_VENDA_BALCAO", "NR_VENDA", nullptr,
     "HISTORICO_OBS_VENDA_BALCAO", "CD_HISTORICO_OBS_VENDA_BALCAO", "VB"},
};

// Columns every header shares. They follow the per-kind leading columns, and the header row below
// appends its values in the same order.
const std::vector<std::string> header_columns = {"CD_CLIENTE",
                                                 "ID",
                                                 "CD_OPERADOR",
                                                 "CD_OPERADOR_REALIZACAO",
                                                 "CD_CATEGORIA",
                                                 "CD_ESTOQUE",
                                                 "CD_STATUS",
                                                 "CD_FORMA_PAGTO",
                                                 "CD_TIPO_PAGTO",
                                                 "CD_TRANSPORTADORA",
                                                 "CD_CLI_FORNECEDOR",
                                                 "NREG_ENDERECO_CLI",
                                                 "NREG_ENDERECO_ENTREGA",
                                                 "NREG_ENDERECO_ICMS",
                                                 "OBSERVACAO",
                                                 "PLACA",
                                                 "PREVISAO_ENTREGA",
                                                 "HORARIO_ENTREGA",
                                                 "TIPO_COLETA_REC",
                                                 "NR_NOTA",
                                                 "CD_SERIE",
                                                 "DESCONTO",
                                                 "VL_FRETE",
                                                 "VL_TOTAL_PECAS",
                                                 "VL_TOTAL_LIQUIDO",
                                                 "VL_TOTAL_DESCONTO",
                                                 "VL_TOTAL_PRODUTO_ACRESCIMO",
                                                 "VL_TOTAL_SERVICOS",
                                                 "VL_DEVOLUCAO",
                                                 "AOENCERRAMENTO",
                                                 "DT_ENCERRAMENTO",
                                                 "AO_CANCELADO",
                                                 "APROVADA_REPROVADA_POR",
                                                 "DT_CADASTRO"};

// Columns every line table shares, after the key and the per-kind extras. The append in the line
// loop follows this order.
const std::vector<std::string> line_columns = {"NREG",
                                               "CD_SEQUENCIA",
                                               "CD_PRODUTO",
                                               "QUANTIDADE",
                                               "VL_UNITARIO",
                                               "VL_UNITARIO_ACRESCIMO",
                                               "VL_DESCONTO",
                                               "VL_ACRESCIMO",
                                               "VL_TOTAL",
                                               "VL_TOTAL_LIQUIDO",
                                               "VL_TOTAL_LIQUIDO_IMPOSTO",
                                               "PC_IPI",
                                               "PC_ICMS",
                                               "VL_IPI",
                                               "VL_ICMS",
                                               "VL_ICMS_SUB",
                                               "VL_PIS",
                                               "VL_COFINS",
                                               "AO_ICMS_ZF",
                                               "PESO_TOTAL",
                                               "ITEM_REJEITADO",
                                               "QTD_DEVOLUCAO",
                                               "CD_ESTOQUE",
                                               "CD_PRODUCAO",
                                               "CD_CFOP"};

// Columns every service table shares, after the key and, for budgets, the version.
const std::vector<std::string> service_columns = {
    "NREG",     "CD_SEQUENCIA", "CD_SERVICO",   "QUANTIDADE",     "QTD_HORAS",  "VL_UNITARIO",
    "VL_TOTAL", "VL_DESCONTO",  "VL_ACRESCIMO", "ITEM_REJEITADO", "OBSERVACAO", "DT_PREVISAO"};

void append(std::vector<db::Value>& row, std::initializer_list<db::Value> values) {
    row.insert(row.end(), values.begin(), values.end());
}

// Takes front by value and returns it with rest appended, so the caller's vector is left as it
// was.
std::vector<std::string> with(std::vector<std::string> front,
                              const std::vector<std::string>& rest) {
    front.insert(front.end(), rest.begin(), rest.end());
    return front;
}

}  // namespace

void make_documents(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    const std::int64_t n = std::max<std::int64_t>(ctx.options.scale, 5);

    Table nota(c, ctx.counts, "NOTA_FISCAL",
               {"NR_DA_NOTA", "ID", "CD_SERIE", "DT_EMISSAO", "VL_TOTAL"});
    Table itens_nota(c, ctx.counts, "ITENS_NOTA_FISCAL",
                     {"NREG", "NR_DA_NOTA", "CD_PRODUTO", "QTD", "VL_UNITARIO", "DESCONTO",
                      "VL_ACRESCIMO", "VL_TOTAL", "QTD_DEVOLUCAO"});
    Table devolucao(
        c, ctx.counts, "DEVOLUCAO",
        {"NREG", "TIPO", "CHAVE_ORI", "SEQUENCIA_ORI", "CD_PRODUTO", "QTD", "VL_UNITARIO",
         "VL_ACRESCIMO", "VL_TOTAL", "VL_TOTAL_DEV", "VL_IPI", "VL_ICMS_SUB", "DATA"});
    Table conferencia(
        c, ctx.counts, "CONFERENCIA",
        {"NREG", "TIPO", "CHAVE_ITEM", "CD_ITENS_PROD", "QTD_CONFERENCIA", "QTD_DEV"});
    Table composto(c, ctx.counts, "ITENS_VENDA_COMPOSTO",
                   {"NREG", "TIPO_VENDA", "NREG_PECAS", "CD_PRODUTO", "QTD", "QTD_TOTAL", "VL_IPI",
                    "VL_ICMS", "VL_ICMS_SUB", "VL_PIS", "VL_COFINS"});
    Table producao(c, ctx.counts, "PRODUCAO", {"CD_PRODUCAO", "CD_PRODUTO", "DT_PRODUCAO"});
    Table itens_producao(c, ctx.counts, "ITENS_PRODUCAO",
                         {"CD_ITENS_PRODUCAO", "CD_PRODUCAO", "CD_PRODUTO", "QTD_UTILIZADA"});
    Table campo(c, ctx.counts, "PRODUTO_CAMPO_CALCULADO",
                {"CD_PRODUTO_CAMPO_CALCULADO", "DESCRICAO", "AO_CONSIDERA_QTD_CONF"});
    Table itens_campo(c, ctx.counts, "ITENS_PRODUTO_CAMPO_CALCULADO",
                      {"NREG", "CD_PRODUTO_CAMPO_CALCULADO", "TIPO", "CHAVE", "NREG_CHAVE",
                       "CD_PRODUTO_PAI", "RESULTADO"});
    Table status_new(c, ctx.counts, "STATUS_COTACAO_NEW",
                     {"CD_STATUS_COTACAO_NEW", "CD_COTACAO", "CD_STATUS", "DATA"});
    campo.row({1, "Área (m²)", "S"});
    campo.row({2, "Comprimento (m)", "N"});

    std::int64_t invoice = 5000, nf_line = 0, return_nreg = 0, check_nreg = 0, composite_nreg = 0,
                 production = 0, production_item = 0, field_nreg = 0, status_nreg = 0,
                 note_nreg = 0;
    // Leaves out restaurant products (every tenth) and inactive ones (every 33rd). Index i + 1
    // equals catalogue's i, so the tests match the flags set there.
    std::vector<std::string> sellable;
    for (std::size_t i = 0; i < ctx.products.size(); ++i) {
        if ((i + 1) % 10 != 0 && (i + 1) % 33 != 0)
            sellable.push_back(ctx.products[i]);
    }

    for (const Kind& kind : kinds) {
        // Scale 100 gives 6 service-control quotations and 25 of each other kind. Scale 20 gives 6
        // and 8.
        std::int64_t count =
            kind.code == 'S' ? std::max<std::int64_t>(6, n / 20) : std::max<std::int64_t>(8, n / 4);
        // Leading header columns: the key, CD_SEQUENCIA for budgets, the date, TP_CLIENTE for
        // counter sales and CD_ORCAMENTO for quotations. The header row is built in the same
        // order.
        std::vector<std::string> hcols;
        hcols.push_back(kind.key);
        if (kind.code == 'O')
            hcols.push_back("CD_SEQUENCIA");
        hcols.push_back(kind.date);
        if (kind.code == 'V')
            hcols.push_back("TP_CLIENTE");
        if (kind.code == 'C')
            hcols.push_back("CD_ORCAMENTO");
        Table header(c, ctx.counts, kind.header, with(hcols, header_columns));
        // Leading line columns: the key, the sequence and category for budgets, and QTD_PRODUTO
        // for counter sales.
        std::vector<std::string> lcols{kind.line_key};
        if (kind.code == 'O') {
            lcols.push_back("CD_SEQUENCIA_ORC");
            lcols.push_back("CD_PROD_CATEG_COT_ORC");
        }
        if (kind.code == 'V')
            lcols.push_back("QTD_PRODUTO");
        Table lines(c, ctx.counts, kind.lines, with(lcols, line_columns));
        // Created only when the kind has a service table. The pointer keeps it alive for the whole
        // kind, since Table holds a reference and cannot be reassigned.
        std::unique_ptr<Table> services;
        if (kind.services) {
            std::vector<std::string> scols{kind.line_key};
            if (kind.code == 'O')
                scols.push_back("CD_SEQUENCIA_ORC");
            services =
                std::make_unique<Table>(c, ctx.counts, kind.services, with(scols, service_columns));
        }
        std::unique_ptr<Table> notes;
        if (kind.notes) {
            notes = std::make_unique<Table>(
                c, ctx.counts, kind.notes,
                std::vector<std::string>{kind.note_key, kind.line_key, "OBS", "DATA"});
        }

        for (std::int64_t code = 1; code <= count; ++code) {
            const std::int64_t customer = r.pick(ctx.customers);
            // The customer code itself indexes customer_operator and customer_address, so both
            // must be longer than the largest code in ctx.customers.
            const auto ci = static_cast<std::size_t>(customer);
            const std::int64_t op = ctx.customer_operator[ci];
            const int age = static_cast<int>(r.between(0, 80));
            const bool open_kind = kind.code == 'C' || kind.code == 'S';
            // Quotations close 15% of the time, budgets and counter sales 75%.
            const bool closed = open_kind ? r.chance(15) : r.chance(75);
            const bool cancelled = r.chance(3);
            // One budget in ten gets a second version. Both versions share code, customer, age and
            // the closed and cancelled flags, but each draws its own lines and totals.
            const int versions = kind.code == 'O' && r.chance(10) ? 2 : 1;
            for (int version = 1; version <= versions; ++version) {
                Document doc{kind.code, code, kind.code == 'O' ? version : 0, customer, closed,
                             {},        {}};
                double gross = 0, discount = 0, net = 0, ipi = 0, services_total = 0;
                const std::int64_t line_count = r.between(1, 4);
                // Closing falls 0 to 5 days after creation but never after the reference day. For
                // example, age 3 with draw 5 gives min(0, 2) = 0.
                const int closing_day = std::min(0, -age + static_cast<int>(r.between(0, 5)));
                const bool invoiced =
                    closed && kind.code != 'C' && kind.code != 'S' && r.chance(50);
                // The invoice number is taken before the lines, so the invoice lines and the
                // header share it.
                const std::int64_t note_number = invoiced ? ++invoice : 0;
                for (std::int64_t l = 1; l <= line_count; ++l) {
                    // On service-control quotations the first two lines use serial products when
                    // there are any.
                    const bool use_serial =
                        kind.code == 'S' && !ctx.serial_products.empty() && l <= 2;
                    // The composite draw is made only when a line is not serial, not on an S
                    // document and composites exist, so other lines take no draw here.
                    const bool use_composite = !use_serial && kind.code != 'S' &&
                                               !ctx.composite_products.empty() && r.chance(5);
                    const std::string produto = use_serial      ? r.pick(ctx.serial_products)
                                                : use_composite ? r.pick(ctx.composite_products)
                                                                : r.pick(sellable);
                    const double quantidade = static_cast<double>(r.between(1, 20));
                    const double unitario = r.money(3, 400);
                    // For example, quantity 3 at 10.00 gives total 30.00. A 5% discount is then
                    // 1.50 and a 2% surcharge 0.60, so the net is 29.10.
                    const double total = cents(quantidade * unitario);
                    const double desconto = r.chance(15) ? cents(total * 0.05) : 0;
                    const double acrescimo = r.chance(10) ? cents(total * 0.02) : 0;
                    const double vl_ipi = r.chance(40) ? cents((total - desconto) * 0.05) : 0;
                    const double liquido = cents(total - desconto + acrescimo);
                    const bool rejected = open_kind && r.chance(5);
                    // Closed budgets and counter sales return one unit on 5% of their lines. Other
                    // kinds never return.
                    const double returned =
                        closed && kind.code != 'C' && kind.code != 'S' && r.chance(5) ? 1 : 0;
                    V production_code;
                    // One counter in ctx serves every kind's line table, so line keys are unique
                    // across them. Later parts such as deliveries refer back to them through
                    // doc.lines.
                    const std::int64_t nreg = ++ctx.line_nreg;
                    // A composite line gets a production order with two components, of quantity q
                    // and 2q. Each component also gets an ITENS_VENDA_COMPOSTO row linked to this
                    // line's key.
                    if (use_composite) {
                        ++production;
                        producao.row({production, produto, V(ctx.day(-age))});
                        production_code = V(production);
                        for (int k = 0; k < 2; ++k) {
                            const std::string part = r.pick(sellable);
                            ++production_item;
                            itens_producao.row(
                                {production_item, production, part, quantidade * (k + 1)});
                            composto.row({++composite_nreg, kind.composite ? kind.composite : "COT",
                                          nreg, part, k + 1, quantidade * (k + 1),
                                          cents(vl_ipi / 2), cents(total * 0.09), 0,
                                          cents(total * 0.0065), cents(total * 0.03)});
                        }
                    }
                    // Built in place: GCC 12 at -O3 takes a moved-from
                    // temporary Value for uninitialised (a false alarm).
                    std::vector<V> row{code};
                    // Budgets insert the version, then the category: 1 to 5, or a default Value,
                    // which is what null is.
                    if (kind.code == 'O') {
                        row.emplace_back(version);
                        if (r.chance(30))
                            row.emplace_back(r.between(1, 5));
                        else
                            row.emplace_back();
                    }
                    if (kind.code == 'V')
                        row.emplace_back(quantidade);
                    // Values follow line_columns. The net with tax is liquido + vl_ipi, the stock
                    // is 2 for counter sales and 1 otherwise, and the CFOP is always 5102.
                    append(row, {nreg,
                                 l,
                                 produto,
                                 quantidade,
                                 unitario,
                                 cents(unitario * 1.0),
                                 desconto,
                                 acrescimo,
                                 total,
                                 liquido,
                                 cents(liquido + vl_ipi),
                                 vl_ipi > 0 ? 5 : 0,
                                 18,
                                 vl_ipi,
                                 cents((total - desconto) * 0.18),
                                 r.chance(10) ? V(cents(total * 0.1)) : V(0),
                                 cents(total * 0.0065),
                                 cents(total * 0.03),
                                 r.chance(5) ? "S" : "N",
                                 r.money(1, 50),
                                 rejected ? "S" : "N",
                                 returned,
                                 kind.code == 'V' ? 2 : 1,
                                 production_code,
                                 5102});
                    lines.row(std::move(row));
                    // Rejected lines are still written and kept in doc.lines, but they stay out of
                    // the header totals.
                    if (!rejected) {
                        gross += total;
                        discount += desconto;
                        net += liquido;
                        ipi += vl_ipi;
                    }
                    doc.lines.push_back({nreg, produto, quantidade});
                    if (invoiced) {
                        itens_nota.row({++nf_line, note_number, produto, quantidade, unitario,
                                        desconto, acrescimo, total, returned});
                    }
                    // Each return reverses one unit at the unit price, dated on the closing day.
                    if (returned > 0) {
                        devolucao.row({++return_nreg, kind.code == 'V' ? "V" : "O", code,
                                       kind.code == 'O' ? version : 0, produto, 1, unitario, 0,
                                       unitario, unitario, 0, 0, V(ctx.day(closing_day))});
                    }
                    // Only closed budgets and counter sales are checked, on 60% of their lines.
                    // Half the checks count the full quantity, the rest the floor of half:
                    // quantity 7 gives 3.
                    if (closed && (kind.code == 'O' || kind.code == 'V') && r.chance(60)) {
                        const double checked =
                            r.chance(50) ? quantidade : std::floor(quantidade / 2);
                        conferencia.row({++check_nreg, kind.code == 'O' ? "ORC" : "VB", nreg, null,
                                         checked, returned});
                    }
                    // Budget lines get both calculated fields, the area as 1.5 × quantity and the
                    // length as 3. Counter-sale lines get only the area, and less often.
                    if (kind.code == 'O' && r.chance(5)) {
                        itens_campo.row(
                            {++field_nreg, 1, "O", code, nreg, produto, cents(quantidade * 1.5)});
                        itens_campo.row({++field_nreg, 2, "O", code, nreg, produto, 3});
                    }
                    if (kind.code == 'V' && r.chance(3)) {
                        itens_campo.row(
                            {++field_nreg, 1, "V", code, nreg, produto, cents(quantidade * 1.5)});
                    }
                }
                // Service-control quotations get 1 to 3 services. Other kinds with a service table
                // get 0 to 2.
                if (services) {
                    const std::int64_t service_count =
                        kind.code == 'S' ? r.between(1, 3) : r.between(0, 2);
                    for (std::int64_t s = 1; s <= service_count; ++s) {
                        // Picks among the first 11 entries, so ctx.services must hold at least 11
                        // codes.
                        const std::int64_t servico =
                            ctx.services[static_cast<std::size_t>(r.between(0, 10))];
                        // Hours run from 0.5 to 8 in half steps and fill both QUANTIDADE and
                        // QTD_HORAS, so the total is hours × rate.
                        const double horas = static_cast<double>(r.between(1, 16)) / 2.0;
                        const double unitario = r.money(60, 250);
                        const double total = cents(horas * unitario);
                        const std::int64_t nreg = ++ctx.service_nreg;
                        std::vector<V> row{code};
                        if (kind.code == 'O')
                            row.push_back(version);
                        append(row, {nreg, s, servico, horas, horas, unitario, total, 0, 0, "N",
                                     r.chance(40) ? V("Levar escada") : null,
                                     r.chance(50) ? V(ctx.day(static_cast<int>(r.between(0, 10))))
                                                  : null});
                        services->row(std::move(row));
                        services_total += total;
                        doc.service_lines.push_back(nreg);
                    }
                }
                // Freight is drawn after the lines and services, so it does not change their
                // draws.
                const double frete = r.chance(30) ? r.money(10, 120) : 0;
                std::vector<V> row{code};
                if (kind.code == 'O')
                    row.push_back(version);
                // The creation date is age days back, between 08:00 and 17:59.
                row.push_back(V(ctx.day(-age, static_cast<int>(r.between(8, 17)),
                                        static_cast<int>(r.between(0, 59)))));
                if (kind.code == 'V')
                    row.push_back(r.between(1, 3));
                if (kind.code == 'C')
                    row.push_back(closed && r.chance(50) ? V(code) : null);
                const std::int64_t address = ctx.customer_address[ci];
                // Address 0 means the customer has none, so all three address columns are null.
                const V address_value = address ? V(address) : null;
                // The invoice total is net + IPI + freight, without services. It is written before
                // the header that names it.
                if (invoiced)
                    nota.row(
                        {note_number, 1, "1", V(ctx.day(closing_day)), cents(net + ipi + frete)});
                // Values follow header_columns. Status is 4 when closed and 1 when open, stock is
                // 2 for even operators, and the net total adds services, freight and IPI to the
                // lines' net.
                append(row, {customer,
                             1,
                             op,
                             op,
                             customer % 5 + 1,
                             op % 2 == 0 ? 2 : 1,
                             closed ? 4 : 1,
                             r.between(1, 4),
                             r.between(1, 3),
                             r.chance(40) ? V(r.pick(ctx.carriers)) : null,
                             r.chance(30) ? V(r.pick(ctx.suppliers)) : null,
                             address_value,
                             address_value,
                             address_value,
                             r.chance(50) ? V("Entregar no período da manhã") : null,
                             kind.code == 'S' && r.chance(50) ? V("ABC1D23") : null,
                             kind.code == 'S' ? V(date_text(ctx.day(7))) : null,
                             kind.code == 'S' ? V(ctx.day(7, 14)) : null,
                             r.chance(20) ? "C" : "E",
                             invoiced ? V(note_number) : null,
                             invoiced ? V("1") : null,
                             0,
                             frete,
                             cents(gross),
                             cents(net + services_total + frete + ipi),
                             cents(discount),
                             0,
                             cents(services_total),
                             0,
                             closed ? "S" : "N",
                             closed ? V(ctx.day(closing_day, 17)) : null,
                             cancelled ? "S" : "N",
                             kind.code == 'S' && r.chance(50) ? V(1) : null,
                             V(ctx.day(-age))});
                header.row(std::move(row));
                // Two notes keyed by the document code, the second one day after the first.
                if (notes && r.chance(40)) {
                    for (int k = 0; k < 2; ++k) {
                        notes->row({++note_nreg, code,
                                    k == 0 ? "Cliente pediu desconto"
                                           : "Aguardando aprovação do comprador",
                                    V(ctx.day(-age + k))});
                    }
                }
                // Every service-control quotation starts with status 1 on its creation day. 60%
                // move to status 3 the next day.
                if (kind.code == 'S') {
                    status_new.row({++status_nreg, code, 1, V(ctx.day(-age))});
                    if (r.chance(60))
                        status_new.row({++status_nreg, code, 3, V(ctx.day(-age + 1))});
                }
                // Cancelled documents are still written but left out of ctx.documents, so no later
                // part attaches deliveries or history to them.
                if (!cancelled)
                    ctx.documents.push_back(std::move(doc));
            }
        }
        // The kind's own tables are reported once all its documents exist. Tables shared by
        // several kinds are reported after the loop.
        ctx.done(kind.header);
        ctx.done(kind.lines);
        if (kind.services)
            ctx.done(kind.services);
        if (kind.notes)
            ctx.done(kind.notes);
    }
    for (const char* table :
         {"NOTA_FISCAL", "ITENS_NOTA_FISCAL", "DEVOLUCAO", "CONFERENCIA", "ITENS_VENDA_COMPOSTO",
          "PRODUCAO", "ITENS_PRODUCAO", "ITENS_PRODUTO_CAMPO_CALCULADO", "STATUS_COTACAO_NEW"}) {
        ctx.done(table);
    }
}

}  // namespace dero::demo::gen
