// Deliveries of closed documents, stock transfers and stock exits, with
// items, volumes, pickup requests and a few photos, absences and odometer
// readings.

#include <algorithm>

#include "generator_context.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
// Shared null Value for the optional columns.
const V null;

}  // namespace

void make_deliveries(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    // Never below 5, so wanted below is at least 10 whatever the scale.
    const std::int64_t n = std::max<std::int64_t>(ctx.options.scale, 5);

    Table logistica(c, ctx.counts, "LOGISTICA",
                    {"CD_LOGISTICA", "TIPO_VENDA", "NR_VENDA", "CD_SEQ", "STATUS", "TIPO",
                     "CD_CLIENTE", "CD_TRANSPORTADORA", "CD_ROMANEIO", "DT_DESIGNACAO", "OBS_DESIG",
                     "NR_NOTA", "CD_RETIRADA", "AO_MOBILE", "DT_FINALIZACAO", "VALIDADO"});
    Table itens(c, ctx.counts, "ITENS_LOGISTICA",
                {"CD_ITEM_LOGISTICA", "CD_LOGISTICA", "CD_ITEM", "QTD", "NREG_ITENS",
                 "NREG_CONFERENCIA", "VL_TOTAL", "VL_IPI", "VL_ICMS_SUB"});
    Table volume(c, ctx.counts, "VOLUME_LOGISTICA",
                 {"CD_VOLUME_LOGISTICA", "CD_LOGISTICA", "NR_VOLUME", "CODIGO_BARRA"});
    Table volume_itens(
        c, ctx.counts, "VOLUME_ITENS_LOGISTICA",
        {"CD_VOLUME_ITENS_LOGISTICA", "CD_VOLUME_LOGISTICA", "CD_ITEM_LOGISTICA", "QUANTIDADE"});
    Table retirada(c, ctx.counts, "RETIRADA_PEDIDO",
                   {"NREG", "CD_CLIENTE", "CD_CLIENTE_AUTORIZADO", "CHAVE", "SEQUENCIA", "TIPO",
                    "NO_CLIENTE", "CPF", "RG", "DATA_CADASTRO", "CD_DOCUMENTO",
                    "SOLICITACAO_COLETA", "PESSOA", "CD_OPERADOR", "CD_TRANSPORTADORA"});
    Table nota(c, ctx.counts, "NOTA_FISCAL",
               {"NR_DA_NOTA", "ID", "CD_SERIE", "DT_EMISSAO", "VL_TOTAL"});
    Table foto(c, ctx.counts, "LOGISTICA_FOTO",
               {"CD_LOGISTICA_FOTO", "CD_LOGISTICA", "CD_TRANSPORTADORA", "DT_FOTO", "ARQUIVO_FOTO",
                "TIPO_FOTO"});
    // Invoice numbers start at 90001, above the 5001 that make_documents starts from. code is the
    // key of LOGISTICA and also the NREG and CD_RETIRADA of its pickup request.
    std::int64_t code = 0, item = 0, vol = 0, vol_item = 0, invoice = 90000, photo = 0;

    // Writes one delivery: an optional invoice, the pickup request, the LOGISTICA row, one item
    // per line, optional volumes and an optional photo. Kinds 'T' and 'E' come from the transfers
    // and exits further down; the others are document kinds.
    auto deliver = [&](char kind, std::int64_t number, std::int64_t version, std::int64_t customer,
                       const std::vector<Line>& lines) {
        ++code;
        const std::int64_t roll = r.between(1, 100);
        // Rolls 1 to 45 give D, 46 to 75 give P and 76 to 100 give F. P is the only unassigned
        // status, so it has no carrier, route, assignment date or note.
        const char* status = roll <= 45 ? "D" : (roll <= 75 ? "P" : "F");
        const bool assigned = status[0] != 'P';
        // pick is drawn only for assigned deliveries. The photo row uses carrier only for status
        // F, which is always assigned.
        const std::int64_t carrier = assigned ? r.pick(ctx.carriers) : 0;
        const bool invoiced = r.chance(35);
        if (invoiced)
            nota.row({++invoice, 1, "1", V(ctx.day(-static_cast<int>(r.between(0, 20)))),
                      r.money(50, 5000)});
        const std::string type(1, kind == 'E' ? 'S' : kind);
        retirada.row({code, customer, null, number, version, kind == 'E' ? "SE" : type,
                      "Recebedor " + std::to_string(code),
                      r.chance(50) ? V("123.456.789-0" + std::to_string(code % 10)) : null, null,
                      V(ctx.day(-3)), null, "N", "F", ctx.sales_operators[0],
                      assigned ? V(carrier) : null});
        // The route number is code % 50 + 1, from 1 to 50. Only F rows are flagged AO_MOBILE and
        // get a finish time, one day back at 15:00.
        logistica.row({code, kind == 'E' ? "SE" : type, number, version, status, "C", customer,
                       assigned ? V(carrier) : null, assigned ? V(code % 50 + 1) : null,
                       assigned ? V(ctx.day(-static_cast<int>(r.between(0, 3)), 9)) : null,
                       assigned ? V("Entregar até as 18h") : null, invoiced ? V(invoice) : null,
                       code, status[0] == 'F' ? "S" : "N",
                       status[0] == 'F' ? V(ctx.day(-1, 15)) : null, "N"});
        std::vector<std::int64_t> items_of_delivery;
        for (const Line& line : lines) {
            ++item;
            // Each item points back to the document line through line.nreg. NREG_CONFERENCIA is
            // 700000 plus the item key.
            itens.row({item, code, line.produto, line.quantidade, line.nreg, 700000 + item,
                       r.money(10, 900), r.chance(30) ? V(r.money(1, 40)) : null, null});
            items_of_delivery.push_back(item);
        }
        // chance(50) is drawn even when there are no items. The first volume holds every item, and
        // a second volume holds them only with a further 50% draw.
        if (r.chance(50) && !items_of_delivery.empty()) {
            const std::int64_t volumes = r.between(1, 2);
            for (std::int64_t v = 1; v <= volumes; ++v) {
                ++vol;
                volume.row({vol, code, v, "VOL" + std::to_string(code) + "-" + std::to_string(v)});
                if (v == 1 || r.chance(50)) {
                    for (std::int64_t it : items_of_delivery)
                        volume_itens.row({++vol_item, vol, it, 1});
                }
            }
        }
        if (status[0] == 'F' && r.chance(50)) {
            foto.row({++photo, code, carrier, V(ctx.day(-1, 15)),
                      "Imagem_" + std::to_string(photo) + ".jpg", "E"});
        }
    };

    // Documents are scanned in creation order, so the first eligible ones get deliveries until
    // wanted is reached. Scale 300 gives 30.
    const std::int64_t wanted = std::max<std::int64_t>(10, n / 10);
    std::int64_t made = 0;
    for (const Document& doc : ctx.documents) {
        if (made >= wanted)
            break;
        // Closed budgets and counter sales qualify, as do open quotations of either kind, but only
        // with a 15% draw. Cancelled documents never reach ctx.documents.
        const bool eligible = doc.closed ? (doc.kind == 'O' || doc.kind == 'V')
                                         : (doc.kind == 'C' || doc.kind == 'S');
        if (!eligible || doc.lines.empty())
            continue;
        if (!doc.closed && !r.chance(15))
            continue;
        deliver(doc.kind, doc.code, doc.version, doc.cliente, doc.lines);
        ++made;
    }

    // Stock transfers between the two companies and stock exits to customers.
    Table transferencia(
        c, ctx.counts, "TRANSFERENCIA_ESTOQUE",
        {"NR_TRANSFERENCIA", "CD_ESTOQUE_ORIGEM", "CD_ESTOQUE_DESTINO", "DATA", "OBSERVACAO"});
    Table itens_transferencia(c, ctx.counts, "ITENS_TRANSFERENCIA_ESTOQUE",
                              {"NREG", "NR_TRANSFERENCIA", "CD_PRODUTO", "QUANTIDADE"});
    Table saida(c, ctx.counts, "SAIDA_ESTOQUE",
                {"NR_SAIDA", "CD_ESTOQUE", "CD_CLIENTE", "DATA", "OBSERVACAO"});
    Table itens_saida(c, ctx.counts, "ITENS_SAIDA_ESTOQUE",
                      {"NREG", "NR_SAIDA", "CD_PRODUTO", "QUANTIDADE"});
    // One counter runs over both transfer and exit items, so their NREG values continue from one
    // table to the other.
    std::int64_t line_nreg = 0;
    // Three transfers from stock 1 to stock 3, each with two products of quantity 10. Each is
    // delivered to a random customer.
    for (std::int64_t t = 1; t <= 3; ++t) {
        transferencia.row({t, 1, 3, V(ctx.day(-2)), "Reposição da filial"});
        std::vector<Line> lines;
        for (int k = 0; k < 2; ++k) {
            const std::string produto = r.pick(ctx.products);
            itens_transferencia.row({++line_nreg, t, produto, 10});
            lines.push_back({line_nreg, produto, 10});
        }
        deliver('T', t, 0, r.pick(ctx.customers), lines);
    }
    // Three exits from stock 1, each with one product of quantity 2, delivered to the customer
    // named on the exit.
    for (std::int64_t s = 1; s <= 3; ++s) {
        const std::int64_t customer = r.pick(ctx.customers);
        saida.row({s, 1, customer, V(ctx.day(-2)), "Remessa para demonstração"});
        std::vector<Line> lines;
        const std::string produto = r.pick(ctx.products);
        itens_saida.row({++line_nreg, s, produto, 2});
        lines.push_back({line_nreg, produto, 2});
        deliver('E', s, 0, customer, lines);
    }

    // A failed attempt and an odometer reading for the first carrier.
    Table ausencia(c, ctx.counts, "LOGISTICA_AUSENCIA",
                   {"CD_LOGISTICA_AUSENCIA", "CD_LOGISTICA", "CD_TRANSPORTADORA", "DT_TENTATIVA",
                    "OBSERVACAO"});
    // Refers to delivery 1, which exists because the six transfer and exit deliveries above always
    // run. ctx.carriers must not be empty.
    ausencia.row({1, 1, ctx.carriers[0], V(ctx.day(-1, 10)), "CLIENTE AUSENTE"});
    Table km(c, ctx.counts, "CONTROLE_KM_VEICULO",
             {"CD_CONTROLE_KM_VEICULO", "CD_TRANSPORTADORA", "NREG_VEICULO", "DATA", "KM"});
    km.row({1, ctx.carriers[0], 1, V(ctx.day(-1, 7)), 125400});
    for (const char* table :
         {"LOGISTICA", "ITENS_LOGISTICA", "VOLUME_LOGISTICA", "VOLUME_ITENS_LOGISTICA",
          "RETIRADA_PEDIDO", "LOGISTICA_FOTO", "TRANSFERENCIA_ESTOQUE",
          "ITENS_TRANSFERENCIA_ESTOQUE", "SAIDA_ESTOQUE", "ITENS_SAIDA_ESTOQUE",
          "LOGISTICA_AUSENCIA", "CONTROLE_KM_VEICULO"}) {
        ctx.done(table);
    }
}

}  // namespace dero::demo::gen
