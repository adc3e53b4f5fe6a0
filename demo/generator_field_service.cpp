// Field service: appropriations of service lines to technicians with their
// worked intervals, and the equipment of the service-control quotations.

#include "generator_context.hpp"

namespace dero::demo::gen {
namespace {

using V = db::Value;
const V null;

}  // namespace

void make_field_service(Context& ctx) {
    auto& c = ctx.connection;
    auto& r = ctx.random;
    Table apro(
        c, ctx.counts, "APRO_SERV_ORC",
        {"CD_SERV_APRO_ORC", "NREG", "TIPO", "CD_OPERADOR", "DT_INI_PREV", "DT_FIM_PREV",
         "DTFIM_REAL", "AO_ENCERRADO", "PROMETIDO", "IMAGEM_ASSINATURA", "OBSERVACAO_OPERADOR"});
    Table hora(c, ctx.counts, "HORA_TRAB_SERV_ORC",
               {"NREG", "CD_SERV_APRO_ORC", "HORA_INI", "HORA_FIM", "FORMA_INI", "FORMA_FIM",
                "LATITUDE_INI", "LONGITUDE_INI", "LATITUDE_FIM", "LONGITUDE_FIM", "JUSTIFICATIVA"});
    Table informado(c, ctx.counts, "SERVICOS_INFORMADO_COTACAO_NEW",
                    {"NREG", "CD_CLIENTE", "CD_NUMERO_SERIE", "CD_MODELO", "CD_MARCA"});
    Table itens_serie(
        c, ctx.counts, "ITENS_NUMERO_SERIE",
        {"CD_ITENS_NUMERO_SERIE", "CD_COTACAO", "CD_SERV_INFO_COT_NEW", "DEFEITO", "DETALHE"});
    Table telefonia(c, ctx.counts, "TELEFONIA", {"NREG", "MARCA", "MODELO"});
    Table cot_telefonia(c, ctx.counts, "COTACAO_NEW_TELEFONIA", {"CD_COTACAO", "NREG_TELEFONIA"});
    std::int64_t apro_code = 0, interval = 0, equipment = 0, device = 0;

    for (const Document& doc : ctx.documents) {
        if (doc.closed)
            continue;
        // Each service line of an open document gets at most one primary appropriation, and
        // possibly a second one. Codes come from pre-incremented counters that start at zero, so
        // the first appropriation is 1.
        for (std::int64_t line : doc.service_lines) {
            // New-style lines: some nobody holds yet; the others, and every
            // line of the older sources listed here, have an appropriation.
            if (doc.kind == 'S' && r.chance(30))
                continue;
            // For kinds other than 'S', a line is kept only when chance(50) succeeds.
            if (doc.kind != 'S' && !r.chance(50))
                continue;
            const std::int64_t tech = r.pick(ctx.technicians);
            // The finished flag controls three values in the row: DTFIM_REAL, AO_ENCERRADO "S",
            // and whether the last worked interval may stay open.
            const bool finished = r.chance(15);
            const int start = static_cast<int>(r.between(-5, 5));
            ++apro_code;
            apro.row({apro_code, line, V(std::string(1, doc.kind)), tech, V(ctx.day(start, 8)),
                      V(ctx.day(start, 12)), finished ? V(ctx.day(start, 12, 30)) : null,
                      finished ? "S" : "N", "N",
                      r.chance(20) ? V("Apropriacoes\\Assinatura\\AssinaturaOS_" +
                                       std::to_string(apro_code) + ".jpg")
                                   : null,
                      r.chance(30) ? V("Cliente ausente na primeira visita") : null});
            // A second technician on a few new-style lines.
            if (doc.kind == 'S' && ctx.technicians.size() > 1 && r.chance(15)) {
                // Takes technicians[0] unless it is the primary technician, in which case it takes
                // technicians[1]. The size check guarantees index 1 exists, so the two technicians
                // always differ. This appropriation starts one day after the first.
                apro.row({++apro_code, line, "S",
                          ctx.technicians[0] == tech ? ctx.technicians[1] : ctx.technicians[0],
                          V(ctx.day(start + 1, 8)), V(ctx.day(start + 1, 10)), null, "N", "N", null,
                          null});
            }
            // Worked intervals are written only when start is zero or negative. The number of
            // intervals is drawn with between(0, 2), so it can be zero.
            if (start <= 0) {
                const std::int64_t intervals = r.between(0, 2);
                for (std::int64_t k = 0; k < intervals; ++k) {
                    const bool open_interval = !finished && k == intervals - 1 && r.chance(50);
                    // Interval k starts at hour 8 + 2k and ends at minute 30 of hour 9 + 2k. For
                    // example, k = 1 runs from 10:00 to 11:30. An open interval leaves its end
                    // time, end form and end coordinates null. Only the first interval has no
                    // justification.
                    hora.row(
                        {++interval, apro_code, V(ctx.day(start, 8 + static_cast<int>(k) * 2)),
                         open_interval ? null : V(ctx.day(start, 9 + static_cast<int>(k) * 2, 30)),
                         "A", open_interval ? null : V("A"), "-23.5505", "-46.6333",
                         open_interval ? null : V("-23.5510"), open_interval ? null : V("-46.6340"),
                         k == 0 ? null : V("Retorno após almoço")});
                }
            }
        }
        if (doc.kind == 'S') {
            if (r.chance(60)) {
                ++equipment;
                // The same equipment number becomes the informed-equipment NREG and, in the next
                // row, both the item code and CD_SERV_INFO_COT_NEW. This is how each serial-number
                // item points back to its equipment row.
                informado.row({equipment, doc.cliente, "PAT-" + digits(r, 6), r.between(1, 8),
                               r.between(1, 6)});
                itens_serie.row({equipment, doc.code, equipment, "Não liga",
                                 r.chance(50) ? V("Após queda de energia") : null});
            }
            if (r.chance(40)) {
                ++device;
                telefonia.row({device, "Samsung", "Galaxy A" + std::to_string(r.between(10, 54))});
                // Each device row is tied to the document's code as its quotation.
                cot_telefonia.row({doc.code, device});
            }
        }
    }
    // Each table is passed to ctx.done only after every document has been processed.
    for (const char* table :
         {"APRO_SERV_ORC", "HORA_TRAB_SERV_ORC", "SERVICOS_INFORMADO_COTACAO_NEW",
          "ITENS_NUMERO_SERIE", "TELEFONIA", "COTACAO_NEW_TELEFONIA"}) {
        ctx.done(table);
    }
}

}  // namespace dero::demo::gen
