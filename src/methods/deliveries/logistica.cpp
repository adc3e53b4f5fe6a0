// GetListaLogistica: the deliveries designated to a carrier, each with its
// items, its volumes and the contents of each volume; row calls mark the
// deliveries they send. RetornaSQLItensLogistica: the text of one
// delivery's item statement.

#include <string>
#include <vector>

#include "methods/deliveries/deliveries.hpp"
#include "methods/deliveries/delivery_sql.hpp"
#include "methods/shared/list_method.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::deliveries {

namespace {

using shared::ChildFetch;
using transfer::TItensLogistica;
using transfer::TLogistica;
using transfer::TVolumeItensLogistica;
using transfer::TVolumeLogistica;

// The view of a document's lines, chosen by the delivery's document type.
struct LineView {
    const char* tipo_venda;  // nullptr: every type the others do not take
    const char* view;
};
constexpr LineView kLineViews[] = {
    {"V", "V_DETALHES_VB_LOGISTICA"},
    {"O", "V_DETALHES_ORC_LOGISTICA"},
    {"T", "V_DETALHES_TRANSF_LOGISTICA"},
    {nullptr, "V_DETALHES_SAIDA_ESTOQUE"},
};

const char* line_view(std::string_view tipo_venda) {
    for (const auto& v : kLineViews)
        if (v.tipo_venda && tipo_venda == v.tipo_venda)
            return v.view;
    return kLineViews[std::size(kLineViews) - 1].view;
}

// The delivery's own item row of the document line B.
constexpr const char* kOwnItem =
    " FROM ITENS_LOGISTICA I WHERE I.CD_ITEM = B.PRODUTO AND I.CD_LOGISTICA = L.CD_LOGISTICA"
    " AND I.NREG_ITENS = B.NREG)";

// The quantity still open on the line B: what the document sold, less what
// the other customer deliveries of the document carry and what came back.
// `tipo_venda` is the document type the returns are of.
std::string open_quantity(std::string_view tipo_venda) {
    return "(B.QUANTIDADE - (SELECT NVL(SUM(IX.QTD), 0) FROM LOGISTICA LX, ITENS_LOGISTICA IX"
           " WHERE IX.CD_LOGISTICA = LX.CD_LOGISTICA AND LX.NR_VENDA = B.CODIGO"
           " AND IX.CD_ITEM = B.PRODUTO AND IX.NREG_ITENS = B.NREG AND LX.TIPO = 'C'"
           " AND LX.CD_LOGISTICA <> L.CD_LOGISTICA))"
           " - (SELECT NVL(SUM(QTD), 0) FROM DEVOLUCAO D WHERE D.TIPO = " +
           std::string(tipo_venda) + " AND D.CHAVE_ORI = B.CODIGO AND D.CD_PRODUTO = B.CD_PRODUTO)";
}

// The item statement up to the inner query's FROM.
std::string item_select(std::string_view tipo_venda, std::string_view extra_columns) {
    const std::string open = open_quantity(tipo_venda);
    return std::string(
               "SELECT X.*, CASE WHEN X.QTD < X.QTD_AUX THEN 'S' ELSE '' END QTDLOG,"
               " CASE WHEN (SELECT VALOR FROM PARAMETRO"
               " WHERE CHAVE = 'UTILIZA_VOLUME_LOGISTICA') = 'S' THEN 0 ELSE X.QTD END"
               " QTD_VOLUME FROM (SELECT ") +
           std::string(extra_columns) +
           "B.PRODUTO CD_PRODUTO, B.NREG NREG_ITENS, B.NO_PRODUTO,"
           " NVL((SELECT IL.NREG_CONFERENCIA FROM ITENS_LOGISTICA IL"
           " WHERE IL.CD_LOGISTICA = L.CD_LOGISTICA AND IL.CD_ITEM = B.PRODUTO"
           " AND IL.NREG_ITENS = B.NREG AND ROWNUM = 1), 0) NREG_CONFERENCIA,"
           " (SELECT I.QTD" +
           kOwnItem + " QTD_AUX, NVL((SELECT I.QTD" + kOwnItem + ", " + open + ") QTD, " + open +
           " MAX, (SELECT I.CD_ITEM_LOGISTICA" + kOwnItem + " CD_ITEM_LOGISTICA";
}

std::string quoted(std::string_view value) {
    std::string text = "'";
    for (char c : value) {
        text += c;
        if (c == '\'')
            text += '\'';
    }
    return text + "'";
}

// The items of the deliveries of one line view: the list's engine completes
// "L.CD_LOGISTICA" with the window's codes (or one delivery's) and the
// returns are those of each delivery's own document type.
std::string window_items(const char* view) {
    return item_select("L.TIPO_VENDA", "L.CD_LOGISTICA, ") + " FROM PRODUTO P, " + view +
           " B, LOGISTICA L WHERE P.CD_PRODUTO = B.CD_PRODUTO AND B.CODIGO = L.NR_VENDA"
           " AND B.PRODUTO IN (SELECT CD_ITEM FROM ITENS_LOGISTICA I"
           " WHERE I.CD_LOGISTICA = L.CD_LOGISTICA AND B.NREG = I.NREG_ITENS)"
           " AND L.CD_LOGISTICA";
}

// A delivery's items in document line order (the database gives no order
// of its own), the same whichever way they are read.
constexpr const char* kItemsOrder = " ORDER BY X.CD_LOGISTICA, X.NREG_ITENS, X.CD_PRODUTO";

const std::vector<shared::ColumnField<TItensLogistica>> kItemFields = {
    {"CD_PRODUTO", &TItensLogistica::FCd_Produto},
    {"NREG_ITENS", &TItensLogistica::FNreg_Itens},
    {"NO_PRODUTO", &TItensLogistica::FNo_Produto},
    {"NREG_CONFERENCIA", &TItensLogistica::FNreg_Conferencia},
    {"QTD", &TItensLogistica::FQuantidade_Original},
    {"CD_ITEM_LOGISTICA", &TItensLogistica::FCd_Item_Logistica},
    {"QTD_VOLUME", &TItensLogistica::FQuantidade},
};

// One kind of item children per line view, each for the deliveries whose
// type selects it.
std::vector<shared::ChildArray<TLogistica>> item_kinds() {
    std::vector<shared::ChildArray<TLogistica>> kinds;
    for (const auto& v : kLineViews) {
        const char* view = v.view;
        kinds.push_back(shared::children<TLogistica, TItensLogistica>({
            .statement = window_items(view),
            .key = "CD_LOGISTICA",
            .order_by = kItemsOrder,
            .fields = kItemFields,
            .array = &TLogistica::FItensLogistica,
            .after = ") X",
            .rows =
                [view](const shared::Row& row) {
                    return line_view(row.text("TIPO_VENDA")) == view;
                },
        }));
    }
    return kinds;
}

// Volumes and their contents in key order.
shared::ChildArray<TLogistica> volume_kind() {
    return shared::children<TLogistica, TVolumeLogistica>({
        .statement = "SELECT * FROM VOLUME_LOGISTICA WHERE CD_LOGISTICA",
        .key = "CD_LOGISTICA",
        .order_by = " ORDER BY CD_VOLUME_LOGISTICA",
        .fields = {{"CD_VOLUME_LOGISTICA", &TVolumeLogistica::FCd_Volume_Logistica},
                   {"NR_VOLUME", &TVolumeLogistica::FNr_Volume},
                   {"CODIGO_BARRA", &TVolumeLogistica::FCodigo_Barra}},
        .array = &TLogistica::FVolumeLogistica,
        .children = {shared::children<TVolumeLogistica, TVolumeItensLogistica>({
            .statement = "SELECT * FROM VOLUME_ITENS_LOGISTICA WHERE CD_VOLUME_LOGISTICA",
            .key = "CD_VOLUME_LOGISTICA",
            .order_by = " ORDER BY CD_VOLUME_ITENS_LOGISTICA",
            .fields = {{"CD_VOLUME_ITENS_LOGISTICA",
                        &TVolumeItensLogistica::FCd_Volume_Itens_Logistica},
                       {"CD_ITEM_LOGISTICA", &TVolumeItensLogistica::FCd_Item_Logistica},
                       {"QUANTIDADE", &TVolumeItensLogistica::FQuantidade}},
            .array = &TVolumeLogistica::FVolumeItensLogistica,
        })},
    });
}

shared::ListDeclaration<TLogistica> deliveries() {
    auto children = item_kinds();
    children.push_back(volume_kind());
    return {
        .inner = std::string("SELECT L.CD_LOGISTICA, L.TIPO_VENDA, L.NR_VENDA, L.STATUS, L.TIPO,"
                             " L.CD_CLIENTE, EN.NREG NREG_ENDERECO, L.CD_TRANSPORTADORA,"
                             " L.CD_ROMANEIO, L.DT_DESIGNACAO, L.ASSINATURA_ROMANEIO, SUBSTR(") +
                 sql::kObservation + " || CHR(13) || L.OBS_DESIG, 1, 250) OBS_DESIG," +
                 " L.NR_NOTA, L.CD_RETIRADA, " + sql::kSupplier +
                 " CD_FORNECEDOR FROM LOGISTICA L, CLIENTE C, ENDERECO EN"
                 " WHERE L.CD_CLIENTE = C.CD_CLIENTE AND EN.NREG = " +
                 sql::kAddress +
                 " AND L.CD_TRANSPORTADORA = :CD_TRANSPORTADORA AND L.STATUS = 'D' ORDER BY 1",
        .filter = " WHERE X.CD_LOGISTICA IS NOT NULL",
        .fields = {{"CD_LOGISTICA", &TLogistica::FCd_Logistica},
                   {"TIPO_VENDA", &TLogistica::FTipo_Venda},
                   {"NR_VENDA", &TLogistica::FNr_Venda},
                   {"STATUS", &TLogistica::FStatus},
                   {"TIPO", &TLogistica::FTipo},
                   {"CD_CLIENTE", &TLogistica::FCd_Cliente},
                   {"NREG_ENDERECO", &TLogistica::FNreg_Endereco},
                   {"CD_TRANSPORTADORA", &TLogistica::FCd_Transportadora},
                   {"CD_ROMANEIO", &TLogistica::FCd_Romaneio},
                   {"DT_DESIGNACAO", &TLogistica::FDt_Designacao},
                   {"OBS_DESIG", &TLogistica::FObs_Designacao},
                   {"NR_NOTA", &TLogistica::FNr_Nota},
                   {"CD_RETIRADA", &TLogistica::FCd_Retirada},
                   {"CD_FORNECEDOR", &TLogistica::FCd_Fornecedor}},
        .count_field = &TLogistica::FQtd_Registro,
        .total_line = "Preparando para receber logísticas. Total: ",
        .row_line =
            [](const shared::Row& row) {
                return "Obtendo logística: " + row.text("CD_LOGISTICA") +
                       " - Tipo: " + row.text("TIPO_VENDA") + " - Código: " + row.text("NR_VENDA");
            },
        .closing_line = "Logística - Processo Finalizado.",
        .children = std::move(children),
    };
}

const shared::ListDeclaration<TLogistica> kLogisticas = deliveries();

constexpr const char* kMark =
    "UPDATE LOGISTICA SET AO_MOBILE = 'S', DT_SINCRONISMO_MOBILE = SYSDATE"
    " WHERE DT_SINCRONISMO_MOBILE IS NULL AND CD_LOGISTICA";

// Marks the deliveries sent as sent to the mobile; only the first download
// of a delivery sets the time. Together, once the list is built, so that a
// call that fails marks nothing: by statements of at most 500 codes
// (Oracle takes 1000 values in an IN list) in one transaction, or one
// statement per delivery the way the list was first written.
void mark_sent(ServerModule& module, const std::vector<TLogistica>& sent, ChildFetch way) {
    db::Connection& c = module.connection();
    if (way == ChildFetch::PerRow) {
        for (const auto& d : sent)
            c.execute(std::string(kMark) + " = :CD_LOGISTICA",
                      {{"CD_LOGISTICA", db::Value(d.FCd_Logistica)}});
        return;
    }
    constexpr std::size_t kPerStatement = 500;
    const bool own = !c.in_transaction();
    if (own)
        c.begin();
    try {
        for (std::size_t from = 0; from < sent.size(); from += kPerStatement) {
            const std::size_t to = std::min(sent.size(), from + kPerStatement);
            std::string sql = std::string(kMark) + " IN (";
            db::Binds binds;
            for (std::size_t i = from; i < to; ++i) {
                std::string name = "C" + std::to_string(i - from);
                sql += (i == from ? ":" : ", :") + name;
                binds.push_back({std::move(name), db::Value(sent[i].FCd_Logistica)});
            }
            c.execute(sql + ")", binds);
        }
        if (own)
            c.commit();
    } catch (...) {
        if (own)
            c.rollback();
        throw;
    }
}

std::optional<transfer::TListaLogistica> run(ServerModule& module,
                                             std::string_view vCd_Transportadora,
                                             std::string_view vTipo, std::int32_t vInicio,
                                             std::int32_t vFim, ChildFetch way) {
    auto list = detail::carrier_list(&transfer::TListaLogistica::FListaLogistica, module,
                                     kLogisticas, vCd_Transportadora, vTipo, vInicio, vFim, way);
    if (list && shared::Page::of(vTipo, vInicio, vFim).mode != shared::Page::Mode::Count)
        mark_sent(module, list->FListaLogistica, way);
    return list;
}

}  // namespace

std::optional<transfer::TListaLogistica> GetListaLogistica(ServerModule& module, std::string_view,
                                                           std::string_view vCd_Transportadora,
                                                           std::string_view vTipo,
                                                           std::int32_t vInicio,
                                                           std::int32_t vFim) {
    return run(module, vCd_Transportadora, vTipo, vInicio, vFim, ChildFetch::PerWindow);
}

std::optional<transfer::TListaLogistica> GetListaLogisticaPorEntrega(
    ServerModule& module, std::string_view, std::string_view vCd_Transportadora,
    std::string_view vTipo, std::int32_t vInicio, std::int32_t vFim) {
    return run(module, vCd_Transportadora, vTipo, vInicio, vFim, ChildFetch::PerRow);
}

std::string RetornaSQLItensLogistica(std::string_view vCdLogistica, std::string_view vTipoVenda,
                                     std::string_view vNrVenda) {
    const std::string codigo = quoted(vCdLogistica);
    return item_select(quoted(vTipoVenda), "") + " FROM PRODUTO P, " + line_view(vTipoVenda) +
           " B, (SELECT * FROM LOGISTICA L WHERE L.CD_LOGISTICA = " + codigo +
           ") L WHERE P.CD_PRODUTO = B.CD_PRODUTO AND B.CODIGO = L.NR_VENDA(+)"
           " AND B.CODIGO = " +
           quoted(vNrVenda) +
           " AND B.PRODUTO IN (SELECT CD_ITEM FROM ITENS_LOGISTICA I WHERE I.CD_LOGISTICA = " +
           codigo + " AND B.NREG = I.NREG_ITENS)) X";
}

void detail::bind_logistica(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaLogistica>(table, "Logistica", kLogisticas);
    server::rpc::bind_method(table, "RetornaSQLItensLogistica", RetornaSQLItensLogistica);
}

}  // namespace dero::methods::deliveries
