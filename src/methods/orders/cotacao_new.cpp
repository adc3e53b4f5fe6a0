/*
 * Serves the serial-number conference of COTACAO_NEW quotations. Three windowed lists feed the
 * handheld: open quotations, their lines, and the active units of their products.
 * SincronizarCotacao_new takes the conference back. The JSON upload is parsed and its record
 * numbers checked, then ConferenceUpload walks each quotation's lines. For each line it moves
 * every matching scanned unit out of stock, recomputes quantity, weight and value from the units
 * now attached, and updates the line. kOpenLines and kActiveWithUnits make the lists describe the
 * same lines.
 */
#include "methods/orders/cotacao_new.hpp"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "errors/error_kind.hpp"
#include "methods/orders/cancela_pedido.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"
#include "methods/shared/upload_runner.hpp"
#include "regional/regional.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utSincronizaConfSaida.hpp"

namespace dero::methods::orders {

namespace {

using server::session::ServerModule;
using shared::ListDeclaration;
using transfer::TCotacao_new;
using transfer::TNrSerie_Cotacao_new;
using transfer::TProdutos_Cotacao_new;

// --- The lists ------------------------------------------------------------------

// Open, not cancelled quotations; lines not rejected, of serial-controlled
// products.
constexpr const char* kOpenLines =
    "   AND C.CD_COTACAO = P.CD_COTACAO"
    "   AND P.CD_PRODUTO = PR.CD_PRODUTO"
    "   AND C.AOENCERRAMENTO = 'N'"
    "   AND C.AO_CANCELADO = 'N'"
    "   AND P.ITEM_REJEITADO = 'N'"
    "   AND NVL(PR.AO_CONTROLA_NUMERO_DE_SERIE,'N') = 'S'";
// Active products with at least one active serial number.
constexpr const char* kActiveWithUnits =
    "   AND NVL(PR.ATIVO,'N') = 'S'"
    "   AND (SELECT COUNT(*) FROM NUMERO_DE_SERIE NS"
    "         WHERE NS.CD_PRODUTO = PR.CD_PRODUTO AND NS.ATIVO = 'S') > 0";

// Every list is ordered by its key, so that windows neither skip nor repeat.
const ListDeclaration<TCotacao_new> kCotacoes{
    .inner = std::string("SELECT C.CD_COTACAO, C.DT_COTACAO, C.CD_CLIENTE,"
                         "       CLI.NO_CLIENTE||' '||CLI.SOBRENOME RAZAO_SOCIAL, CLI.APELIDO,"
                         "       C.OBSERVACAO"
                         "  FROM COTACAO_NEW C, PECAS_COTACAO_NEW P, PRODUTO PR, CLIENTE CLI"
                         " WHERE C.CD_CLIENTE = CLI.CD_CLIENTE") +
             kOpenLines + kActiveWithUnits +
             " GROUP BY C.CD_COTACAO, C.DT_COTACAO, C.CD_CLIENTE,"
             "          CLI.NO_CLIENTE||' '||CLI.SOBRENOME, CLI.APELIDO, C.OBSERVACAO"
             " ORDER BY C.CD_COTACAO",
    .filter = " WHERE X.CD_COTACAO IS NOT NULL",
    .fields = {{"CD_COTACAO", &TCotacao_new::FCd_Cotacao},
               {"DT_COTACAO", &TCotacao_new::FData},
               {"CD_CLIENTE", &TCotacao_new::FCd_Cliente},
               {"RAZAO_SOCIAL", &TCotacao_new::FRazao_Social},
               {"APELIDO", &TCotacao_new::FNome_Fantasia},
               {"OBSERVACAO", &TCotacao_new::FObservacao}},
    .count_field = &TCotacao_new::FQtd_Registro,
    .total_line = "Preparando para receber controle de serviço. Total: ",
    .row_line =
        [](const shared::Row& row) {
            // One log line per quotation, naming its number.
            return "Obtendo Controle de serviço " + row.text("CD_COTACAO") + " para conferências";
        },
    .closing_line = "Controle de serviço - Processo Finalizado.",
};

// One row per line, with no grouping, ordered by quotation and then NREG. A line without weight
// reports 0.
const ListDeclaration<TProdutos_Cotacao_new> kProdutos{
    .inner = std::string("SELECT C.CD_COTACAO, PR.CD_PRODUTO, PR.NO_PRODUTO, P.QUANTIDADE,"
                         "       NVL(P.PESO_TOTAL,0) PESO, P.NREG, P.CD_SEQUENCIA"
                         "  FROM COTACAO_NEW C, PECAS_COTACAO_NEW P, PRODUTO PR"
                         " WHERE 1 = 1") +
             kOpenLines + kActiveWithUnits + " ORDER BY C.CD_COTACAO, P.NREG",
    .filter = " WHERE X.CD_COTACAO IS NOT NULL",
    .fields = {{"CD_COTACAO", &TProdutos_Cotacao_new::FCd_Cotacao},
               {"CD_PRODUTO", &TProdutos_Cotacao_new::FCd_Produto},
               {"NO_PRODUTO", &TProdutos_Cotacao_new::FNo_Produto},
               {"PESO", &TProdutos_Cotacao_new::FPeso},
               {"QUANTIDADE", &TProdutos_Cotacao_new::FQuantidade},
               {"NREG", &TProdutos_Cotacao_new::FNreg},
               {"CD_SEQUENCIA", &TProdutos_Cotacao_new::FSequencia}},
    .count_field = &TProdutos_Cotacao_new::FQtd_Registro,
    .total_line = "Preparando para receber produtos. Total: ",
    .row_line =
        [](const shared::Row& row) {
            return "Obtendo Produto " + row.text("NO_PRODUTO") +
                   " do Controle de serviço para conferências";
        },
    .closing_line = "Produtos do Controle de serviço - Processo Finalizado.",
};

// Units that are active and not rented, of any product found on an open serial-controlled line.
// Unlike the other two lists, this one does not apply kActiveWithUnits. Company and stock location
// are not filtered here; the upload checks them per unit.
const ListDeclaration<TNrSerie_Cotacao_new> kNumeros{
    .inner = std::string("SELECT N.CD_NUMERO_SERIE, N.CD_NUMERO_SERIE_FOR, N.CD_PRODUTO, N.PESO"
                         "  FROM NUMERO_DE_SERIE N"
                         " WHERE N.ATIVO = 'S'"
                         "   AND NVL(N.ITEM_LOCACAO,'N') = 'N'"
                         "   AND N.CD_PRODUTO IN (SELECT P.CD_PRODUTO"
                         "         FROM COTACAO_NEW C, PECAS_COTACAO_NEW P, PRODUTO PR"
                         "        WHERE 1 = 1") +
             kOpenLines + " GROUP BY P.CD_PRODUTO) ORDER BY N.CD_NUMERO_SERIE, N.NREG",
    .filter = " WHERE X.CD_NUMERO_SERIE IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TNrSerie_Cotacao_new::FCd_Produto},
               {"CD_NUMERO_SERIE", &TNrSerie_Cotacao_new::FNr_Serie},
               {"CD_NUMERO_SERIE_FOR", &TNrSerie_Cotacao_new::FNr_Serie_For},
               {"PESO", &TNrSerie_Cotacao_new::FPeso}},
    .count_field = &TNrSerie_Cotacao_new::FQtd_Registro,
    .total_line = "Preparando para receber grupo. Total: ",
    .row_line =
        [](const shared::Row& row) {
            // One log line per unit, naming its serial number.
            return "Obtendo Número de série " + row.text("CD_NUMERO_SERIE") + " para conferência";
        },
    .closing_line = "Conferência de número de série - Processo Finalizado.",
};

// --- The conference ---------------------------------------------------------------

constexpr std::string_view kSelectHeader =
    "------------SELECT ------------------------------------------------------";
// These headers and dash lines frame the statements written to the log.
constexpr std::string_view kUpdateHeader =
    "------------UPDATE ------------------------------------------------------";
constexpr std::string_view kSelectDashes =
    "------------------------------------------------------------------------";
constexpr std::string_view kUpdateDashes = "------------------------------------------------------";

// The totals of the units attached to a line, after `nreg`: the weight, the
// count, and the value (value x weight of the coil records when they carry
// weight, else the line's unit value per unit; a line of quantity 0 has
// none, rather than failing the conference on a division by zero).
std::string totals_statement(std::string_view nreg) {
    // `nreg` is pasted in as text: ":NREG" for execution, a quoted literal for the log. With no
    // GROUP BY the query always returns one row, all 0 when no unit is attached. Example: coil
    // weights 10 and 5 with values 2 and 3 give 35. Without coil weight, a line of 90 for quantity
    // 3 with two units gives 30 + 30 = 60.
    return "SELECT NVL(SUM(N.PESO),0) PESO, COUNT(*) QTD, CASE WHEN SUM(NVL(CB.PESO,0)) > 0 THEN "
           "NVL(SUM(NVL(CB.VALOR,0) * NVL(CB.PESO,0)),0) ELSE NVL(SUM(NVL(PC.VL_TOTAL,0) / "
           "NULLIF(NVL(QUANTIDADE,0),0)),0) END VL_TOTAL FROM PECAS_COTACAO_NEW PC, PRODUTO P, "
           "NUMERO_DE_SERIE N, CSV_BOBINA CB WHERE PC.CD_PRODUTO = P.CD_PRODUTO AND "
           "P.AO_CONTROLA_NUMERO_DE_SERIE = 'S' AND PC.NREG = " +
           std::string(nreg) +
           " AND N.CHAVE_DEST_CTL = PC.NREG AND SEQ_DEST_CTL = PC.CD_SEQUENCIA AND "
           "N.CD_NUMERO_SERIE = CB.LOTE_PI(+)";
}

// The line's update; `value` gives each value's place (a bind or a literal).
template <class Value>
std::string update_statement(bool with_unit, Value value, std::string_view nreg) {
    // `value` maps a bind name to its place in the text. Passing the literal formatter or the
    // placeholder formatter yields the logged and the executed statement in the same shape.
    std::string sql = "UPDATE PECAS_COTACAO_NEW   SET QUANTIDADE = " + value("QTD") +
                      " ,PESO_TOTAL     = " + value("PESO") +
                      " ,VL_TOTAL       = " + value("VL_TOTAL");
    // VL_UNITARIO is written only when units exist; otherwise the line keeps its old unit price.
    if (with_unit)
        sql += " ,VL_UNITARIO    = " + value("VL_UNITARIO");
    sql += " WHERE NREG      = ";
    sql += nreg;
    return sql;
}

// A whole number from the handheld (a quotation or a line record).
std::int64_t record_number(const std::string& text, std::string_view what) {
    // A plain base-10 integer that fills the whole text. "12a" stops at 'a' and raises "Cotação
    // inválido: '12a'". An empty text, a sign of '+', spaces or an out-of-range value all raise
    // BadArgument.
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw Error(ErrorKind::BadArgument, std::string(what) + " inválido: '" + text + "'");
    return n;
}

// Holds the parsed upload between the check and body steps.
struct Conference {
    transfer::TListaSincronizaConfSaida list;
};

// Used once per upload. It keeps references to the module, the call and the connection, so it must
// not outlive them.
class ConferenceUpload {
  public:
    ConferenceUpload(ServerModule& module, const Conference& call)
        : module_(module), call_(call), connection_(module.connection()) {}

    shared::UploadEnd run() {
        // The last quotation number handled, for the commit line. It stays empty when the upload
        // lists no quotation.
        std::string last;
        for (const auto& cotacao : call_.list.FListaSincronizaConfSaida) {
            // The number goes on as parsed, so "007" becomes 7 in the binds and in the note text.
            const std::int64_t cd_cotacao = record_number(cotacao.FCd_Cotacao, "Cotação");
            const auto company =
                connection_.query("SELECT ID FROM COTACAO_NEW WHERE CD_COTACAO = :CD_COTACAO",
                                  {{"CD_COTACAO", cd_cotacao}});
            // When the quotation is not found, the id is null. N.ID = NULL then matches no unit,
            // so every scan is skipped, but the line totals are still rewritten.
            const db::Value id = company.empty() ? db::Value() : company.rows[0][0];
            for (const auto& line : cotacao.FItensCotacao)
                conference(cotacao, std::to_string(cd_cotacao), id, line);
            last = std::to_string(cd_cotacao);
        }
        return {.commit_line = "Commit - Controle de serviço " + last + " atualizada com êxito !"};
    }

  private:
    void conference(const transfer::TSincronizaConfSaidaCotacao& cotacao,
                    const std::string& cd_cotacao, const db::Value& id,
                    const transfer::TSincronizaConfSaidaProduto& line) {
        const std::int64_t nreg = record_number(line.FNreg, "Registro da peça");
        // A missing line gives a null location and an empty product, so none of its scans can
        // match.
        const auto stock = connection_.query(
            "SELECT CD_ESTOQUE, CD_PRODUTO FROM PECAS_COTACAO_NEW WHERE NREG = :NREG",
            {{"NREG", nreg}});
        const db::Value estoque = stock.empty() ? db::Value() : stock.rows[0][0];
        const std::string produto = stock.empty() ? std::string() : stock.text(0, "CD_PRODUTO");

        for (const auto& numero : line.FNumerosSerie) {
            // Active, of the quotation's company, in the line's stock location
            // and of the line's product; anything else is skipped.
            const auto unit = connection_.query(
                "SELECT * FROM NUMERO_DE_SERIE N   WHERE N.CD_NUMERO_SERIE = :CD_NUMERO_SERIE"
                " AND N.ATIVO  = 'S' AND N.ID = :ID AND N.CD_ESTOQUE = :CD_ESTOQUE",
                {{"CD_NUMERO_SERIE", numero.FCd_Numero_serie},
                 {"ID", id},
                 {"CD_ESTOQUE", estoque}});
            // The product is compared after the query, as text. A unit that is not found or is of
            // another product is skipped without a log line.
            if (unit.empty() || unit.text(0, "CD_PRODUTO") != produto)
                continue;
            auto field = [&](std::string_view column) { return unit.text(0, column); };
            // The result is ignored: a failed movement is logged inside the call and the loop goes
            // on. The destination fields carry the line's NREG and sequence, which is exactly what
            // totals_statement joins on, so the moved unit counts below.
            F_Movimenta_Numero_de_Serie(
                module_, connection_,
                {.vNREG_NUMERO_SERIE = field("NREG"),
                 .vTIPO_MOV = "S",
                 .vID = field("ID"),
                 .vCD_ESTOQUE = field("CD_ESTOQUE"),
                 .vCD_CLIENTE = field("CD_CLIENTE"),
                 .vCHAVE = field("CHAVE"),
                 .vSEQUENCIA = field("SEQUENCIA"),
                 .vTIPO = field("TIPO"),
                 .vCD_OPERADOR = cotacao.FCd_Operador,
                 .vOBSERVACAO = "Saída pelo Controle de Serviço Nr: " + cd_cotacao,
                 .vNR_LOTE = field("NR_LOTE"),
                 .vNREG_CONF = field("NREG_CONF"),
                 .vCD_ITENS_PROD = field("CD_ITENS_PROD"),
                 .vNREG_ENDERECAMENTO = field("NREG_ENDERECAMENTO"),
                 .vNREG_ENDERECAMENTO_SAIDA = field("NREG_ENDERECAMENTO_SAIDA"),
                 .vCD_OPERADOR_SAIDA_CTL = cotacao.FCd_Operador,
                 .vCHAVE_DEST_CTL = std::to_string(nreg),
                 .vSEQ_DEST_CTL = line.FSequencia});
        }

        // The line becomes what its units now are. The log shows each
        // statement with its values written in.
        const std::string nreg_text = std::to_string(nreg);
        // Runs with the bind, but logs the literal form; the logged text is not the text that ran.
        const auto totals = connection_.query(totals_statement(":NREG"), {{"NREG", nreg}});
        module_.log(kSelectHeader);
        module_.log(totals_statement("'" + nreg_text + "'"));
        module_.log(kSelectDashes);

        // The aggregate row always exists, so rows[0] is present even for a line with no units.
        const double qtd = totals.rows[0][totals.column("QTD")].as_number();
        const double peso = totals.rows[0][totals.column("PESO")].as_number();
        const double total = totals.rows[0][totals.column("VL_TOTAL")].as_number();
        db::Binds binds{{"QTD", qtd}, {"PESO", peso}, {"VL_TOTAL", total}, {"NREG", nreg}};
        // Example: a total of 60 over 2 units gives a unit price of 30. With 0 units there is no
        // bind and no column, so nothing is divided by zero.
        if (qtd > 0)
            binds.push_back({"VL_UNITARIO", total / qtd});
        // Formats a bind's number regionally, in quotes, for the log. A name with no bind gives
        // empty text.
        const auto literal = [&](std::string_view name) {
            for (const auto& b : binds)
                if (b.name == name)
                    return "'" + regional::format_number(b.value.as_number()) + "'";
            return std::string();
        };
        const auto placeholder = [](std::string_view name) { return ":" + std::string(name); };
        module_.log(kUpdateHeader);
        module_.log(update_statement(qtd > 0, literal, nreg_text));
        module_.log(kUpdateDashes);
        // Placeholders and binds agree in both cases, because VL_UNITARIO appears in the text only
        // when its bind was added.
        connection_.execute(update_statement(qtd > 0, placeholder, ":NREG"), binds);
    }

    ServerModule& module_;
    const Conference& call_;
    db::Connection& connection_;
};

}  // namespace

// Both leading string arguments are ignored, and no bind is passed to the statement.
std::optional<transfer::TListaCotacao_new> GetListaCotacao_new(ServerModule& module,
                                                               std::string_view, std::string_view,
                                                               std::string_view vTipo,
                                                               std::int32_t vInicio,
                                                               std::int32_t vFim) {
    return shared::list_of(&transfer::TListaCotacao_new::FListaCotacao_new, module, kCotacoes, {},
                           shared::Page::of(vTipo, vInicio, vFim));
}

std::optional<transfer::TListaProdutos_Cotacao_new> GetListaProdutos_Cotacao_new(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaProdutos_Cotacao_new::FListaProdutos_Cotacao_new,
                           module, kProdutos, {}, shared::Page::of(vTipo, vInicio, vFim));
}

std::optional<transfer::TListaNrSerie_Cotacao_new> GetListaNrSerie_Cotacao_new(
    ServerModule& module, std::string_view, std::string_view, std::string_view vTipo,
    std::int32_t vInicio, std::int32_t vFim) {
    return shared::list_of(&transfer::TListaNrSerie_Cotacao_new::FListaNrSerie_Cotacao_new, module,
                           kNumeros, {}, shared::Page::of(vTipo, vInicio, vFim));
}

// setup returns nullopt when the JSON does not read as the expected list. check runs the same
// record-number parses as the body, throwing BadArgument on the first bad one without querying the
// database. body runs the conference and gives back its commit line.
bool SincronizarCotacao_new(ServerModule& module, const boost::json::value& JSONConferenciaSaida) {
    return shared::run_upload<Conference>(
        module,
        {.method = "SincronizarCotacao_new",
         .reception_line = "Criando variáveis para receber conferência dos números de série...",
         .setup = [&]() -> std::optional<Conference> {
             auto list =
                 transfer::from_json<transfer::TListaSincronizaConfSaida>(JSONConferenciaSaida);
             if (!list)
                 return std::nullopt;
             return Conference{std::move(*list)};
         },
         .check =
             [](Conference& call) {
                 for (const auto& cotacao : call.list.FListaSincronizaConfSaida) {
                     record_number(cotacao.FCd_Cotacao, "Cotação");
                     for (const auto& line : cotacao.FItensCotacao)
                         record_number(line.FNreg, "Registro da peça");
                 }
             },
         .body = [&](Conference& call,
                     shared::FileLedger&) { return ConferenceUpload(module, call).run(); }});
}

// Registers the three lists and the upload method; each list goes in under its own name, together
// with its declaration.
void bind_cotacao_new(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaCotacao_new>(table, "Cotacao_new", kCotacoes);
    shared::bind_list<GetListaProdutos_Cotacao_new>(table, "Produtos_Cotacao_new", kProdutos);
    shared::bind_list<GetListaNrSerie_Cotacao_new>(table, "NrSerie_Cotacao_new", kNumeros);
    server::rpc::bind_method(table, "SincronizarCotacao_new", SincronizarCotacao_new);
}

}  // namespace dero::methods::orders
