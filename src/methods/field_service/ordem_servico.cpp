// GetListaOrdemServico: the open service lines that concern a technician,
// from the three kinds of document that sell services, each with his open
// appropriations and their worked intervals, the equipment concerned and
// the customer's signature already collected.

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "log/client_text.hpp"
#include "media/base64.hpp"
#include "methods/field_service/field_service.hpp"
#include "methods/field_service/service_pictures.hpp"
#include "methods/lists/operator_code.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::methods::field_service {

namespace {

using shared::ChildArray;
using shared::ChildFetch;
using shared::ListDeclaration;
using transfer::TOrdemServico;
using transfer::TOrdemServicoApropriado;
using transfer::TOrdemServicoHora;

// ---------------------------------------------------------------------------
// The statement: one select per kind of service line, joined by UNION.

// A kind of service line: its lines, its documents and the column that
// numbers the document.
struct Source {
    // The literal SQL text, quotes included, put in the TIPO column and compared with
    // APRO_SERV_ORC.TIPO. It is pasted into the statement as it stands.
    const char* tipo;      // "'S'", "'C'", "'O'"
    // The lines table under the alias SO; every select of the union reads the line columns through
    // that alias.
    const char* lines;     // service lines SO
    // The document table under the alias O, together with the INNER JOIN that ties it to SO.
    const char* document;  // documents O and the join
    // Selected under the name CD_COTACAO whatever the table is, so the three selects of the union
    // line up and the list maps a single column.
    const char* number;    // the document number, as CD_COTACAO
};

// New-style quotations, TIPO 'S': the only kind whose lines can be shown by reach and status rule,
// through new_quotation_select.
constexpr Source kNewQuotations{"'S'", "SERVICOS_COTACAO_NEW SO",
                                " INNER JOIN COTACAO_NEW O ON SO.CD_COTACAO = O.CD_COTACAO",
                                "SO.CD_COTACAO"};
// Older quotations, TIPO 'C': shown only through an open appropriation of the technician, through
// appropriated_select.
constexpr Source kQuotations{"'C'", "SERVICOS_COTACAO SO",
                             " INNER JOIN COTACAO O ON SO.CD_COTACAO = O.CD_COTACAO",
                             "SO.CD_COTACAO"};
// Quote orders, TIPO 'O', numbered by CD_ORCAMENTO: shown only through an open appropriation of
// the technician, like older quotations.
constexpr Source kQuoteOrders{"'O'", "SERVICOS_ORCAMENTO SO",
                              " INNER JOIN ORCAMENTO O ON SO.CD_ORCAMENTO = O.CD_ORCAMENTO",
                              "SO.CD_ORCAMENTO"};

// The calling technician's appropriations of the line, of the line's own
// kind. He may hold several on one line: the signature is that of his
// newest one that has one, and the line is closed only when none of his is
// open.
std::string appropriation_columns(const Source& s) {
    // The shared tail of the three subqueries: appropriations of this line (NREG) whose TIPO is
    // this source's. An appropriation of another kind with the same NREG is not counted.
    const std::string his =
        std::string(" FROM APRO_SERV_ORC AO WHERE AO.NREG = SO.NREG AND AO.TIPO = ") + s.tipo;
    // The signature is the image of the appropriation with the highest code among his that have
    // one. SERVICO_ENCERRADO takes the MIN of his flags, with null read as 'N'. Because 'N' sorts
    // before 'S', flags S and N give N, flags S and S give S, and no appropriation at all gives N
    // through the outer NVL. APROPRIADO_OUTRO_OPERADOR is 'S' when another operator holds one of
    // this kind on the line.
    return "(SELECT AS1.IMAGEM_ASSINATURA FROM APRO_SERV_ORC AS1"
           " WHERE AS1.CD_SERV_APRO_ORC = (SELECT MAX(AO.CD_SERV_APRO_ORC)" +
           his +
           " AND AO.CD_OPERADOR = :CD_OPERADOR AND AO.IMAGEM_ASSINATURA IS NOT NULL))"
           " IMAGEM_ASSINATURA,"
           " NVL((SELECT MIN(NVL(AO.AO_ENCERRADO, 'N'))" +
           his +
           " AND AO.CD_OPERADOR = :CD_OPERADOR), 'N') SERVICO_ENCERRADO,"
           " CASE WHEN EXISTS (SELECT AO.NREG" +
           his +
           " AND AO.CD_OPERADOR <> :CD_OPERADOR) THEN 'S' ELSE 'N' END"
           " APROPRIADO_OUTRO_OPERADOR, ";
}

// Builds the columns common to the three selects, in the same order in each, as UNION needs.
// data_previsao is the expression for DATA_PREVISAO, which differs by kind. The text ends after
// the mandatory joins, and each caller appends its own joins and WHERE clause.
std::string select_list(const Source& s, const char* data_previsao) {
    // QTD_HORAS_TRATADA is the plain number text when parameter AO_UTILIZA_HR_FRAC is 'S' and
    // F_FULLTIMETOSTR_TRIM otherwise, cut to 8 characters either way. NOME_CLIENTE prefers the
    // trimmed nickname, and OBSERVACAO falls back from the line to the document.
    return std::string("SELECT SO.NREG, ") + s.number + " CD_COTACAO, SO.CD_SEQUENCIA, " + s.tipo +
           " TIPO, SO.CD_SERVICO, S.DS_SERVICO, O.CD_CLIENTE,"
           " NVL(TRIM(C.APELIDO), C.NO_CLIENTE||' '||C.SOBRENOME) NOME_CLIENTE,"
           " S.CD_INDICE, I.DS_INDICE, SO.QTD_HORAS,"
           " SUBSTR(DECODE(F_VERIFICA_PARAMETRO('AO_UTILIZA_HR_FRAC'), 'S',"
           " TO_CHAR(SO.QTD_HORAS), F_FULLTIMETOSTR_TRIM(SO.QTD_HORAS)), 1, 8) QTD_HORAS_TRATADA,"
           " NVL(SO.OBSERVACAO, O.OBSERVACAO) OBSERVACAO, O.PLACA, " +
           appropriation_columns(s) + data_previsao +
           " DATA_PREVISAO, CO.NO_CONTATO, CO.TELEFONE,"
           " E.DS_ENDERECO||', '||E.NR_ENDERECO||' - '||E.BAIRRO||' - '||E.CIDADE||'/'||"
           "E.ESTADO||' - CEP: '||E.CEP ENDERECO"
           " FROM " +
           s.lines + s.document +
           " INNER JOIN CLIENTE C ON O.CD_CLIENTE = C.CD_CLIENTE"
           " INNER JOIN SERVICO S ON SO.CD_SERVICO = S.CD_SERVICO"
           " INNER JOIN INDICE I ON S.CD_INDICE = I.CD_INDICE";
}

// Left joins, so a document without an address or contact still yields its line, with those
// columns null. The delivery address is preferred over the ICMS one.
constexpr const char* kOuterJoins =
    " LEFT JOIN ENDERECO E ON NVL(O.NREG_ENDERECO_ENTREGA, O.NREG_ENDERECO_ICMS) = E.NREG"
    " LEFT JOIN CONTATO CO ON O.CD_CONTATO = CO.NREG";

// Which new-style quotation lines the technician sees.
enum class Reach {
    // The order of the enumerators matters: declaration_for indexes its table by their numeric
    // values 0, 1 and 2.
    OneDocument,  // vCdOrdemServico given: every line of that quotation
    Everything,   // all-orders switch "S": lines nobody holds, and his
    His,          // the lines given to him
};

// Whether services that follow the status control wait for the approval.
enum class StatusRule { Off, On };

// Builds the first select of the union: new quotation lines whose service the technician is
// registered for in SERVICO_OPERADOR, on documents that are neither closed nor cancelled. The
// lines are narrowed by reach and, when the rule is on, by the status rule.
std::string new_quotation_select(Reach reach, StatusRule rule) {
    // Leaves the subquery unclosed; each use adds its own condition and the closing parenthesis.
    const std::string exists_s =
        "EXISTS (SELECT AO.NREG FROM APRO_SERV_ORC AO WHERE AO.NREG = SO.NREG AND AO.TIPO = 'S'";
    // DATA_PREVISAO is the line's planned date, or else the document's delivery date followed by
    // its delivery time.
    std::string sql =
        select_list(kNewQuotations,
                    "NVL(TO_CHAR(SO.DT_PREVISAO,'DD/MM/YYYY'), O.PREVISAO_ENTREGA||' '||"
                    "TO_CHAR(O.HORARIO_ENTREGA,'HH24:MI:SS'))") +
        " INNER JOIN SERVICO_OPERADOR SSO ON SO.CD_SERVICO = SSO.CD_SERVICO"
        " AND SSO.CD_OPERADOR = :CD_OPERADOR" +
        kOuterJoins + " WHERE O.AOENCERRAMENTO <> 'S' AND ";
    switch (reach) {
        case Reach::OneDocument:
            // Selects every line of that document that the technician serves, whoever holds it.
            sql += "O.CD_COTACAO = :CD_ORDEM_SERVICO";
            break;
        case Reach::Everything:
            // Gives (NOT EXISTS(any 'S' appropriation) OR EXISTS(one of his)). The outer
            // parentheses keep the OR apart from the ANDs that follow.
            sql += "(NOT " + exists_s + ") OR " + exists_s + " AND AO.CD_OPERADOR = :CD_OPERADOR))";
            break;
        case Reach::His:
            sql += exists_s + " AND AO.CD_OPERADOR = :CD_OPERADOR)";
            break;
    }
    // With the rule on, a service flagged AO_MUDA_STATUS_CONTROLE = 'S' is shown only when the
    // document has an approver and a status row whose CD_STATUS is :CD_STATUS_APROVADO. A service
    // flagged 'N' passes both tests.
    if (rule == StatusRule::On)
        sql +=
            " AND ( (S.AO_MUDA_STATUS_CONTROLE = 'S') AND (O.APROVADA_REPROVADA_POR IS NOT NULL)"
            " OR (S.AO_MUDA_STATUS_CONTROLE = 'N') )"
            " AND ( (EXISTS (SELECT SN.CD_STATUS_COTACAO_NEW FROM STATUS_COTACAO_NEW SN"
            " WHERE SN.CD_STATUS = :CD_STATUS_APROVADO AND SN.CD_COTACAO = O.CD_COTACAO))"
            " OR (NVL(S.AO_MUDA_STATUS_CONTROLE,'N') = 'N') )";
    // Added for every combination of reach and rule.
    sql += " AND O.AO_CANCELADO <> 'S'";
    return sql;
}

// Quotation and quote-order lines: only those with an open appropriation
// of the technician.
std::string appropriated_select(const Source& s) {
    // The inner join with AP yields one row per open appropriation of his. No AP column is
    // selected, so those rows are identical and UNION folds them into one.
    return select_list(s, "TO_CHAR(SO.DT_PREVISAO, 'DD/MM/YYYY')") +
           " INNER JOIN APRO_SERV_ORC AP ON AP.NREG = SO.NREG AND AP.TIPO = " + s.tipo +
           kOuterJoins +
           " WHERE O.AOENCERRAMENTO <> 'S' AND AP.AO_ENCERRADO <> 'S'"
           " AND AP.CD_OPERADOR = :CD_OPERADOR";
}

// UNION also drops exact duplicates across the three selects, and ORDER BY 1 sorts by NREG. The
// filter in declaration() reads this result as X.
std::string inner_statement(Reach reach, StatusRule rule) {
    return new_quotation_select(reach, rule) + " UNION " + appropriated_select(kQuotations) +
           " UNION " + appropriated_select(kQuoteOrders) + " ORDER BY 1";
}

// ---------------------------------------------------------------------------
// The children of a window.

constexpr const char* kAppropriations =
    "SELECT A.CD_SERV_APRO_ORC, A.NREG, A.CD_OPERADOR,"
    " TO_CHAR(A.DT_INI_PREV,'DD/MM/YYYY HH24:mi:ss') DT_INI_PREV,"
    " TO_CHAR(A.DT_FIM_PREV,'DD/MM/YYYY HH24:mi:ss') DT_FIM_PREV,"
    " TO_CHAR(A.DT_INI_REAL,'DD/MM/YYYY HH24:mi:ss') DT_INI_REAL,"
    " TO_CHAR(A.DT_FIM_REAL,'DD/MM/YYYY HH24:mi:ss') DT_FIM_REAL,"
    " A.STATUS, A.OBSERVACAO_OPERADOR, A.AO_ENCERRADO"
    " FROM V_APRO_SERV_ORC A"
    " WHERE A.DT_FIM_REAL IS NULL AND A.AO_ENCERRADO = 'N' AND A.TIPO IN ('S','O','C')"
    " AND A.CD_OPERADOR = :CD_OPERADOR AND A.NREG";

// HORA is the interval's length in hours. A date difference counts days, so it is multiplied by
// 24: 90 minutes gives 0.0625 × 24 = 1.5. An interval that is still open is measured up to the
// current time. The text ends at the key column named as .key below.
constexpr const char* kIntervals =
    "SELECT H.*, SUBSTR(F_FULLTIMETOSTR((NVL(H.HORA_FIM, SYSDATE) - H.HORA_INI) * 24), 1, 10) HORA"
    " FROM HORA_TRAB_SERV_ORC H WHERE H.CD_SERV_APRO_ORC";

// The child of each appropriation: its intervals, keyed by CD_SERV_APRO_ORC, filling
// FOrdemServicoHora.
ChildArray<TOrdemServicoApropriado> intervals() {
    return shared::children<TOrdemServicoApropriado, TOrdemServicoHora>({
        .statement = kIntervals,
        .key = "CD_SERV_APRO_ORC",
        // Intervals that start together keep the order they were recorded in.
        .order_by = " ORDER BY H.HORA_INI, H.NREG",
        .fields = {{"NREG", &TOrdemServicoHora::FCd_Ordem_Servico_Hora},
                   {"HORA_INI", &TOrdemServicoHora::FHora_Inicio},
                   {"HORA_FIM", &TOrdemServicoHora::FHora_Fim},
                   {"JUSTIFICATIVA", &TOrdemServicoHora::FObservacao},
                   {"LATITUDE_INI", &TOrdemServicoHora::FLatitude_Ini},
                   {"LONGITUDE_INI", &TOrdemServicoHora::FLongitude_Ini},
                   {"LATITUDE_FIM", &TOrdemServicoHora::FLatitude_Fim},
                   {"LONGITUDE_FIM", &TOrdemServicoHora::FLongitude_Fim}},
        .array = &TOrdemServicoApropriado::FOrdemServicoHora,
    });
}

// The child of each service line: the technician's unfinished, open appropriations of the three
// kinds, keyed by the line's NREG. It takes :CD_OPERADOR from the call's binds, and each
// appropriation carries its intervals as a grandchild.
ChildArray<TOrdemServico> appropriations() {
    return shared::children<TOrdemServico, TOrdemServicoApropriado>({
        .statement = kAppropriations,
        .key = "NREG",
        // Earliest planned first; those planned together by their code.
        .order_by = " ORDER BY A.DT_INI_PREV, A.CD_SERV_APRO_ORC",
        .fields = {{"CD_SERV_APRO_ORC", &TOrdemServicoApropriado::FCd_Serv_Apro_Orc},
                   {"CD_OPERADOR", &TOrdemServicoApropriado::FCd_Operador},
                   {"DT_INI_PREV", &TOrdemServicoApropriado::FDt_Ini_Prev},
                   {"DT_FIM_PREV", &TOrdemServicoApropriado::FDt_Fim_Prev},
                   {"DT_INI_REAL", &TOrdemServicoApropriado::FDt_Ini_Real},
                   {"DT_FIM_REAL", &TOrdemServicoApropriado::FDt_Fim_Real},
                   {"STATUS", &TOrdemServicoApropriado::FStatus},
                   {"OBSERVACAO_OPERADOR", &TOrdemServicoApropriado::FObservacao_Operador}},
        .array = &TOrdemServico::FOrdemServicoApropriado,
        .call_binds = {"CD_OPERADOR"},
        .children = {intervals()},
    });
}

// Equipment: the customer's numbered asset named on the quotation ('P'),
// else a device registered on it ('E'); the first row of the two in column
// order. The owner columns select a whole window at once.
constexpr const char* kAssets =
    "SELECT 0 SEQUENCIA, 'Patrimônio' DESC_TIPO, 'P' TIPO, N.CD_NUMERO_SERIE, MAR.DS_MARCA,"
    " M.DS_MODELO, I.DEFEITO, I.DETALHE, N.NREG,"
    " TO_CHAR(I.CD_ITENS_NUMERO_SERIE) CD_ITENS_NUMERO_SERIE,"
    " N.CD_CLIENTE DONO_CLIENTE, I.CD_COTACAO DONO_COTACAO"
    " FROM SERVICOS_INFORMADO_COTACAO_NEW N, ITENS_NUMERO_SERIE I, MODELOS M, MARCAS MAR"
    " WHERE N.NREG = I.CD_SERV_INFO_COT_NEW AND N.CD_MODELO = M.CD_MODELO(+)"
    " AND N.CD_MARCA = MAR.CD_MARCA(+) AND ";
// Devices have no owner customer (DONO_CLIENTE is null), so any line of the quotation may take
// them. SEQUENCIA 1 sorts them after assets.
constexpr const char* kDevices =
    " UNION SELECT 1 SEQUENCIA, 'Equipamento' DESC_TIPO, 'E' TIPO, NULL CD_NUMERO_SERIE,"
    " T.MARCA DS_MARCA, T.MODELO DS_MODELO, 'Não informado' DEFEITO, NULL DETALHE, T.NREG,"
    " 'Não informado' CD_ITENS_NUMERO_SERIE, NULL DONO_CLIENTE, C.CD_COTACAO DONO_COTACAO"
    " FROM COTACAO_NEW_TELEFONIA C, TELEFONIA T WHERE C.NREG_TELEFONIA = T.NREG AND ";
// SEQUENCIA comes first, so an asset (0) is chosen before a device (1) of the same quotation.
constexpr const char* kEquipmentOrder = " ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10";

// Copies candidate row r of found into the line; FMarca joins brand and model with a dash.
void fill_equipment(TOrdemServico& order, const db::ResultSet& found, std::size_t r) {
    order.FCd_Numero_Serie = found.text(r, "CD_NUMERO_SERIE");
    order.FMarca = found.text(r, "DS_MARCA") + " - " + found.text(r, "DS_MODELO");
    order.FDefeito = found.text(r, "DEFEITO");
}

// Gives the same answer in two ways: one query per line, or one query per slice of the window's
// quotation numbers, matched in memory.
ChildArray<TOrdemServico> equipment() {
    return {[](ServerModule& module, const db::ResultSet& rows, std::vector<TOrdemServico>& items,
               ChildFetch fetch, const db::Binds&) {
        if (fetch == ChildFetch::PerRow) {
            // ROWNUM is applied to the already ordered subquery, so the single row kept is the
            // first candidate in column order.
            const std::string sql = std::string("SELECT * FROM (SELECT * FROM (") + kAssets +
                                    "N.CD_CLIENTE = :CD_CLIENTE AND I.CD_COTACAO = :CD_COTACAO" +
                                    kDevices + "C.CD_COTACAO = :CD_COTACAO)" + kEquipmentOrder +
                                    ") WHERE ROWNUM = 1";
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const auto found =
                    module.connection().query(sql, {{"CD_CLIENTE", rows.text(r, "CD_CLIENTE")},
                                                    {"CD_COTACAO", rows.text(r, "CD_COTACAO")}});
                // A line without any candidate keeps its equipment fields as they were.
                if (!found.empty())
                    fill_equipment(items[r], found, 0);
            }
            return;
        }
        // Every candidate of the window's documents, by document and then in
        // column order; an order takes the first that is its customer's or
        // a device.
        const auto keys = shared::detail::window_keys(rows, "CD_COTACAO");
        // Each slice carries its own IN list and binds, so a large window is read in several
        // queries.
        for (const auto& slice : shared::detail::key_slices(keys)) {
            // Ordered by DONO_COTACAO and then by the same columns as the per-row query. Within a
            // quotation the candidates therefore come in the same order, and the first match
            // equals the per-row choice.
            const std::string sql = std::string("SELECT Q.* FROM (") + kAssets + "I.CD_COTACAO" +
                                    slice.in_list + kDevices + "C.CD_COTACAO" + slice.in_list +
                                    ") Q ORDER BY 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10";
            const auto found = module.connection().query(sql, slice.binds);
            const std::size_t owner = found.column("DONO_COTACAO");
            const std::size_t client = found.column("DONO_CLIENTE");
            // Marks the lines already given equipment; the first candidate that fits wins.
            // Example: lines r0 (quotation 10, customer 7) and r1 (quotation 10, customer 8), with
            // an asset of customer 7 and a device as candidates. r0 takes the asset; r1 skips it
            // because the customer differs and takes the device.
            std::vector<bool> done(rows.size(), false);
            for (std::size_t c = 0; c < found.size(); ++c) {
                const std::size_t k = keys.index_of(found.rows[c][owner].to_text());
                // A candidate whose quotation is not in the window is skipped.
                if (k == shared::detail::WindowKeys::npos)
                    continue;
                // Only assets carry an owner customer. A device's null there lets it match any
                // line of its quotation.
                const bool asset = !found.rows[c][client].is_null();
                for (std::size_t r : keys.rows[k]) {
                    if (done[r])
                        continue;
                    if (asset && found.rows[c][client].to_text() != rows.text(r, "CD_CLIENTE"))
                        continue;
                    fill_equipment(items[r], found, c);
                    done[r] = true;
                }
            }
        }
    }};
}

// The signature collected for the technician's appropriation, as Base64 of
// the file's bytes. A missing file leaves the field empty; so does one that
// is not a readable JPEG, which is logged, so that one bad file does not
// deny the technician his orders.
ChildArray<TOrdemServico> signatures() {
    // Works the same way in both fetch modes: one file read per line that names a signature.
    return {[](ServerModule& module, const db::ResultSet& rows, std::vector<TOrdemServico>& items,
               ChildFetch, const db::Binds&) {
        const std::string folder = service_folder(module);
        const std::size_t column = rows.column("IMAGEM_ASSINATURA");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The name of the newest signed appropriation of the technician, as chosen by
            // appropriation_columns.
            const std::string name = rows.rows[r][column].to_text();
            if (name.empty())
                continue;
            // host_file refuses names that lead out of the service folder, so such a row is
            // skipped like a missing file.
            const auto file = host_file(module, folder, name);
            if (!file)
                continue;
            std::ifstream in(*file, std::ios::binary);
            if (!in)
                continue;
            // Reads the whole file, since readable_jpeg checks both its start and its end.
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()};
            if (!readable_jpeg(bytes)) {
                module.log("Assinatura não é uma imagem JPEG legível, enviada vazia: " +
                           log::client_text(folder + name));
                continue;
            }
            items[r].FImagem_Assinatura = media::base64_encode(bytes);
        }
    }};
}

// ---------------------------------------------------------------------------

ListDeclaration<TOrdemServico> declaration(Reach reach, StatusRule rule) {
    // The filter drops lines without a customer and lines whose appropriations by the technician
    // are all closed (SERVICO_ENCERRADO 'S'). row_line labels each line in the log by its
    // CD_COTACAO.
    return {
        .inner = inner_statement(reach, rule),
        .filter = " WHERE X.CD_CLIENTE IS NOT NULL AND X.SERVICO_ENCERRADO = 'N'",
        .fields = {{"NREG", &TOrdemServico::FNreg},
                   {"CD_COTACAO", &TOrdemServico::FCd_Cotacao},
                   {"CD_SEQUENCIA", &TOrdemServico::FCd_Sequencia},
                   {"TIPO", &TOrdemServico::FTipo},
                   {"CD_SERVICO", &TOrdemServico::FCd_Servico},
                   {"DS_SERVICO", &TOrdemServico::FNo_Servico},
                   {"CD_CLIENTE", &TOrdemServico::FCd_Cliente},
                   {"NOME_CLIENTE", &TOrdemServico::FNo_Cliente},
                   {"CD_INDICE", &TOrdemServico::FCd_Indice},
                   {"DS_INDICE", &TOrdemServico::FNo_Indice},
                   {"QTD_HORAS", &TOrdemServico::FQtd_Horas},
                   {"QTD_HORAS_TRATADA", &TOrdemServico::FQtd_Horas_Tratada},
                   {"OBSERVACAO", &TOrdemServico::FObservacao},
                   {"PLACA", &TOrdemServico::FPlaca},
                   {"APROPRIADO_OUTRO_OPERADOR", &TOrdemServico::FApropriado_Outro_Operador},
                   {"DATA_PREVISAO", &TOrdemServico::FDt_Previsao},
                   {"NO_CONTATO", &TOrdemServico::FNo_Contato},
                   {"TELEFONE", &TOrdemServico::FTelefone},
                   {"ENDERECO", &TOrdemServico::FEndereco}},
        .count_field = &TOrdemServico::FQtd_Registro,
        .total_line = "Preparando para receber ordens de serviço. Total: ",
        .row_line = shared::row_line("Obtendo ordem de serviço: ", "CD_COTACAO"),
        .closing_line = "Ordem Serviço - Processo Finalizado.",
        .children = {signatures(), equipment(), appropriations()},
    };
}

// Every form of the statement, built once.
const ListDeclaration<TOrdemServico>& declaration_for(Reach reach, StatusRule rule) {
    // Six forms, three reaches by two rules, built on first use. C++ initialises a function-local
    // static once, even when calls run at the same time. The index is reach × 2 + rule: His (2)
    // with the rule On (1) gives 5.
    static const std::array<ListDeclaration<TOrdemServico>, 6> kDeclarations = [] {
        std::array<ListDeclaration<TOrdemServico>, 6> all;
        // Relies on the enumerators' numeric values, 0 to 2 for Reach and 0 to 1 for StatusRule.
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 2; ++s)
                all[static_cast<std::size_t>(r * 2 + s)] =
                    declaration(static_cast<Reach>(r), static_cast<StatusRule>(s));
        return all;
    }();
    return kDeclarations[static_cast<std::size_t>(static_cast<int>(reach) * 2 +
                                                  static_cast<int>(rule))];
}

std::optional<transfer::TListaOrdemServico> run(ServerModule& module, std::string_view vCd_Operador,
                                                std::string_view vTipo,
                                                std::string_view vCdOrdemServico,
                                                std::int32_t vInicio, std::int32_t vFim,
                                                ChildFetch fetch) {
    // The operator code is checked before any query uses it.
    lists::check_operator_code(vCd_Operador);
    // Only the text 'S' turns the status rule on.
    const bool status_rule =
        shared::Checa_Parametro(module, "TRABALHA_APROPRIACAO_STATUS", false) == "S";
    // Read whether or not the rule is on, but bound only when it is.
    const std::string approved = shared::Checa_Parametro(module, "PAR_APROVADO_COT", false);

    const auto rows = module.connection().query(
        "SELECT AO_MOBILE_TODAS_ORDENS FROM OPERADOR WHERE CD_OPERADOR =:COD",
        {{"COD", std::string(vCd_Operador)}});
    // When no operator row is found the switch is empty, which is not 'S', so the technician gets
    // Reach::His.
    const std::string all_orders =
        rows.empty() ? std::string() : rows.text(0, "AO_MOBILE_TODAS_ORDENS");
    module.log("Sincroniza todas as ordens: " + all_orders);

    // A document number takes precedence over the all-orders switch.
    const Reach reach = !vCdOrdemServico.empty() ? Reach::OneDocument
                        : all_orders == "S"      ? Reach::Everything
                                                 : Reach::His;
    // The binds match the placeholders of the chosen form. CD_ORDEM_SERVICO exists only in the
    // OneDocument select and CD_STATUS_APROVADO only with the rule on. CD_OPERADOR appears in
    // every form and is also used by the appropriations child.
    db::Binds binds{{"CD_OPERADOR", std::string(vCd_Operador)}};
    if (reach == Reach::OneDocument)
        binds.push_back({"CD_ORDEM_SERVICO", std::string(vCdOrdemServico)});
    if (status_rule)
        binds.push_back({"CD_STATUS_APROVADO", approved});
    // vTipo, vInicio and vFim choose the page, and fetch chooses how the equipment child reads.
    return shared::list_of(&transfer::TListaOrdemServico::FListaOrdemServico, module,
                           declaration_for(reach, status_rule ? StatusRule::On : StatusRule::Off),
                           std::move(binds), shared::Page::of(vTipo, vInicio, vFim), fetch);
}

}  // namespace

// The unnamed second argument is accepted and not used; the equipment child reads one query per
// window slice.
std::optional<transfer::TListaOrdemServico> GetListaOrdemServico(
    ServerModule& module, std::string_view, std::string_view vCd_Operador, std::string_view vTipo,
    std::string_view vCdOrdemServico, std::int32_t vInicio, std::int32_t vFim) {
    return run(module, vCd_Operador, vTipo, vCdOrdemServico, vInicio, vFim, ChildFetch::PerWindow);
}

// The same list, with equipment read by one query per line.
std::optional<transfer::TListaOrdemServico> GetListaOrdemServicoPorLinha(
    ServerModule& module, std::string_view, std::string_view vCd_Operador, std::string_view vTipo,
    std::string_view vCdOrdemServico, std::int32_t vInicio, std::int32_t vFim) {
    return run(module, vCd_Operador, vTipo, vCdOrdemServico, vInicio, vFim, ChildFetch::PerRow);
}

// Registers GetListaOrdemServico under the name "OrdemServico", handing it the His/Off form.
void bind_ordem_servico(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaOrdemServico>(table, "OrdemServico",
                                            declaration_for(Reach::His, StatusRule::Off));
}

}  // namespace dero::methods::field_service
