#include "methods/orders/sincronizar_pedido.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/orders/atualiza_valores_tabelas.hpp"
#include "methods/orders/number_text.hpp"
#include "methods/orders/order_kinds.hpp"
#include "methods/shared/upload_runner.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utPedido.hpp"

namespace dero::methods::orders {

namespace {

using db::StoredProcedure;
using server::session::ServerModule;
using shared::UploadEnd;
using transfer::TItensPedido;
using transfer::TItensPedidoServico;
using transfer::TListaPedido;
using transfer::TPedido;

// The procedure objects of one call, prepared before the JSON is read so
// that their parameter lists come from the database.
struct Procedures {
    explicit Procedures(db::Connection& c)
        : pedido(c, "PCK_GESTAO_WEB.P_GERA_PEDIDO"),
          itens_pedido(c, "PCK_GESTAO_WEB.P_GERA_ITENS_PEDIDO"),
          itens_servico(c, "PCK_GESTAO_WEB.P_GERA_ITENS_SERVICO"),
          calcula_imposto(c, "PCK_FISCAL.P_CALCULA_IMPOSTO"),
          apaga_itens(c, "PCK_GESTAO_WEB.P_EXCLUI_ITENS_PEDIDO"),
          gera_vencimento(c, "PCK_FINANCEIRO.P_GERA_VENCIMENTO"),
          atualiza_grade_acrescimo(c, "P_ATUALIZA_GRADE_ACRESCIMO"),
          encerra_pedido(c, "PCK_GESTAO_WEB.P_ENCERRA_PEDIDO") {}

    StoredProcedure pedido;
    StoredProcedure itens_pedido;
    StoredProcedure itens_servico;
    StoredProcedure calcula_imposto;
    StoredProcedure apaga_itens;
    StoredProcedure gera_vencimento;
    StoredProcedure atualiza_grade_acrescimo;
    StoredProcedure encerra_pedido;
};

using Positions = std::vector<std::pair<std::size_t, db::Value>>;

// Calls a procedure with the values given by position; every other
// position is null, whatever an earlier call of the same object left there.
void call(StoredProcedure& procedure, const Positions& values) {
    procedure.clear();
    for (const auto& [position, value] : values)
        procedure.set(position, value);
    procedure.execute();
}

db::Value text(std::string_view value) {
    return db::Value(std::string(value));
}

// A line's contract: "0" stands for none.
db::Value contract(const std::string& value) {
    return value == "0" ? db::Value() : text(value);
}

const db::Value zero(std::int64_t{0});

// The company of the operator's stock location ("" when it has none).
std::string company_of(db::Connection& connection, const std::string& operador) {
    const auto rows = connection.query(
        " SELECT E.ID FROM ESTOQUE E, OPERADOR O WHERE E.CD_ESTOQUE = O.CD_ESTOQUE AND "
        "O.CD_OPERADOR = :OPERADOR",
        {{"OPERADOR", text(operador)}});
    return rows.empty() ? std::string() : rows.text(0, "ID");
}

// What a document needs that can be read and converted before the
// transaction opens.
struct Prepared {
    std::string company;  // vCodEmpresa
    db::Value total;      // the total a new document is created with
};

// One call: the procedures (prepared before the JSON is read, so that their
// parameter lists come from the database), the documents received and what
// was prepared for them.
struct OrderCall {
    Procedures procedures;
    TListaPedido list;
    std::vector<Prepared> prepared;  // one per document up to the refused one
    std::string refusal;             // why the document after the prepared ones cannot be written
};

// Refuses a call over the upload caps whole, before its transaction opens:
// one upload may not hold the database for writing without bound.
void check_limits(const TListaPedido& list, const server::session::UploadLimits& limits) {
    if (list.FListaPedido.size() > limits.documents_per_call)
        throw Error(ErrorKind::TooLarge,
                    "SincronizarPedido recusado: " + std::to_string(list.FListaPedido.size()) +
                        " documentos numa chamada, o limite é " +
                        std::to_string(limits.documents_per_call));
    for (const TPedido& p : list.FListaPedido) {
        const std::size_t lines = p.FItensPedido.size() + p.FItensPedidoServico.size();
        if (lines > limits.lines_per_document)
            throw Error(ErrorKind::TooLarge, "SincronizarPedido recusado: documento com " +
                                                 std::to_string(lines) + " linhas, o limite é " +
                                                 std::to_string(limits.lines_per_document));
    }
}

// Reads and converts, outside the transaction, what the documents need. A
// document whose total cannot be read fails the call when its turn comes,
// after the documents before it were written and logged; when it is the
// first, the call fails here, before anything was written.
void prepare(ServerModule& module, OrderCall& call) {
    for (const TPedido& p : call.list.FListaPedido) {
        Prepared d{company_of(module.connection(), p.FCd_Operador), zero};
        if (p.FCodigo_Gestao.empty() && !p.FVl_Total.empty()) {
            try {
                d.total = db::Value(client_amount(p.FVl_Total));
            } catch (const std::invalid_argument& e) {
                if (call.prepared.empty())
                    throw;
                call.refusal = e.what();
                return;
            }
        }
        call.prepared.push_back(std::move(d));
    }
}

// One call of the upload: the working values of the document being written
// and the steps that write it.
class OrderUpload {
  public:
    OrderUpload(ServerModule& module, OrderCall& call, std::int64_t& vCodigoRetorno)
        : module_(module), call_(call), sp_(call.procedures), vCodigoRetorno_(vCodigoRetorno) {}

    UploadEnd run() {
        const TListaPedido& list = call_.list;
        for (std::size_t i = 0; i < list.FListaPedido.size(); ++i) {
            if (i == call_.prepared.size())
                throw std::invalid_argument(call_.refusal);
            if (!write(list.FListaPedido[i], call_.prepared[i])) {
                // A document the order package refused: nothing of the call
                // is kept, and the handheld is told so.
                return UploadEnd{.commit = false, .commit_line = {}, .result = false};
            }
        }
        std::string line;
        if (!list.FListaPedido.empty())
            line = vSistema + ": " + log::client_text(vCodCotacao) + " gerada com sucesso !";
        return UploadEnd{.commit = true, .commit_line = line, .result = true};
    }

  private:
    db::Connection& connection() { return module_.connection(); }

    // One document; false when the order package reported an error for it.
    bool write(const TPedido& p, const Prepared& prepared) {
        const OrderKind* kind = order_kind(p.FTipo_Pedido);
        vSistema = std::string(order_label(p.FTipo_Pedido));
        vCodEmpresa = prepared.company;
        if (!p.FCodigo_Gestao.empty()) {
            vCodCotacao = p.FCodigo_Gestao;
            module_.log("Atualizando " + vSistema + ": " + log::client_text(vCodCotacao));
            update_header(p, kind);
        } else {
            create_header(p, prepared.total);
            if (!vErro.empty()) {
                module_.log("Erro ao gerar " + vSistema + ": " + log::client_text(vErro));
                return false;
            }
            module_.log("Gerando " + vSistema + ": " + log::client_text(vCodCotacao));
        }

        if (!p.FCodigo_Gestao.empty())
            call(sp_.apaga_itens,
                 {{0, text(p.FTipo_Pedido)}, {1, text(p.FCodigo_Gestao)}, {2, zero}});
        for (const TItensPedido& item : p.FItensPedido)
            write_product(p, item);
        for (const TItensPedidoServico& item : p.FItensPedidoServico)
            write_service(p, item);
        if (kind) {
            call(sp_.atualiza_grade_acrescimo, {{0, text(vCodCotacao)},
                                                {1, zero},
                                                {2, text(kind->grid_table)},
                                                {3, text(vCodEmpresa)}});
            for (std::string_view tax_run : kind->tax_runs)
                CalculaImposto(tax_run, vCodCotacao, vCodEmpresa);
        }
        vCodigoRetorno_ = document_number(vCodCotacao);
        AtualizaValoresTabelas(module_, p.FTipo_Pedido, vCodCotacao);
        if (kind)
            write_instalments(p, *kind);
        if (p.FEncerrarPedido == "S" && p.FStatus == "E")
            call(sp_.encerra_pedido,
                 {{0, text(p.FTipo_Pedido)}, {1, text(vCodCotacao)}, {2, zero}});
        return true;
    }

    // An existing document: its status or its payment form and type.
    void update_header(const TPedido& p, const OrderKind* kind) {
        const db::Binds binds{{"FORMA", text(p.FCd_Forma_Pagto)},
                              {"TIPO", text(p.FCd_Tipo_Pagto)},
                              {"CODIGO", text(vCodCotacao)}};
        if (p.FStatus == "E") {
            if (p.FTipo_Pedido != "C")
                return;
            connection().execute(
                "UPDATE COTACAO SET CD_STATUS = F_VERIFICA_PARAMETRO('CD_STATUS_COTACAO_MOBILE') "
                ",CD_FORMA_PAGTO = :FORMA ,CD_TIPO_PAGTO = :TIPO WHERE CD_COTACAO = :CODIGO",
                binds);
            module_.log("Atualizando status da cotação: " + log::client_text(vCodCotacao));
            StoredProcedure mensagem(connection(), "PCK_MOBILE.P_ENVIA_MENSAGEM_AVISO_MOBILE");
            call(mensagem, {{0, text(vCodCotacao)},
                            {1, text(p.FCd_Operador)},
                            {2, text("A PROPOSTA número " + vCodCotacao +
                                     " se tornou um PEDIDO e foi enviado via QUIRA Mobile")},
                            {3, text("C")},
                            {4, text("CD_OPERADOR_MOBILE_AVISO")},
                            {5, text(p.FCd_Cliente)}});
            return;
        }
        if (!kind)
            return;
        connection().execute(" UPDATE " + std::string(kind->header_table) +
                                 " SET CD_FORMA_PAGTO = :FORMA ,CD_TIPO_PAGTO = :TIPO WHERE " +
                                 std::string(kind->key_column) + " = :CODIGO",
                             binds);
        module_.log(std::string(kind->payment_log) + log::client_text(vCodCotacao));
    }

    // A new document through the order package: its number, or its error.
    void create_header(const TPedido& p, const db::Value& total) {
        const std::string observacao =
            p.FObservacao.empty() ? vSistema + " realizada pelo QUIRA Mobile"
                                  : vSistema + " realizada pelo QUIRA Mobile - " + p.FObservacao;
        call(sp_.pedido, {{0, text(p.FTipo_Pedido)},
                          {1, text(p.FCd_Cliente)},
                          {2, text(observacao)},
                          {3, text(vCodEmpresa)},
                          {4, total},
                          {5, zero},
                          {6, zero},
                          {7, zero},
                          {8, text("")},
                          {9, zero},
                          {10, text("")},
                          {11, text(p.FCd_Forma_Pagto)},
                          {12, text("")},
                          {15, text("0")},
                          {16, text(p.FStatus == "E" ? "M" : "R")},
                          {17, text(p.FCd_Operador)},
                          {19, text(p.FDinamico_Cliente)},
                          {20, text(p.FDinamico1)},
                          {21, text(p.FDinamico2)},
                          {22, text(p.FCd_Tipo_Pagto)},
                          {24, text(p.FCd_Estoque)},
                          {28, text(p.FNr_Documento_Financeiro)}});
        vErro = sp_.pedido.get(14).to_text();
        vCodCotacao = sp_.pedido.get(13).to_text();
    }

    // A product line; an error the package reports is logged and the line
    // left out.
    void write_product(const TPedido& p, const TItensPedido& item) {
        call(sp_.itens_pedido, {{0, text(p.FTipo_Pedido)},
                                {1, text(vCodCotacao)},
                                {2, text(item.FCd_Produto)},
                                {3, text(item.FQtd_Produto)},
                                {4, text(item.FVl_Unitario)},
                                {5, zero},
                                {6, zero},
                                {7, zero},
                                {8, zero},
                                {10, text("M")},
                                {11, contract(item.FCd_Contrato)},
                                {12, text(item.FNreg_Escalonado)},
                                {13, text(item.FVl_Unitario_Escalonado)},
                                {14, text(item.FObservacao)},
                                {15, text(item.FTp_Contrato)}});
        const std::string vErroItem = sp_.itens_pedido.get(9).to_text();
        if (!vErroItem.empty())
            module_.log("Erro ao inserir produto : " + log::client_text(item.FCd_Produto) + " - " +
                        log::client_text(vErroItem));
    }

    // A service line; position 7 carries the contract kind in and the
    // error text out.
    void write_service(const TPedido& p, const TItensPedidoServico& item) {
        call(sp_.itens_servico, {{0, text(p.FTipo_Pedido)},
                                 {1, text(vCodCotacao)},
                                 {2, text(item.FCd_Servico)},
                                 {3, text(item.FQtd_Servico)},
                                 {4, text(item.FVl_Unitario)},
                                 {5, contract(item.FCd_Contrato)},
                                 {6, text(item.FObservacao)},
                                 {7, text(item.FTp_Contrato)}});
        const std::string vErroItem = sp_.itens_servico.get(7).to_text();
        if (!vErroItem.empty())
            module_.log("Erro ao inserir serviço : " + log::client_text(item.FCd_Servico) + " - " +
                        log::client_text(vErroItem));
    }

    void CalculaImposto(std::string_view vTipo, const std::string& vCodigo,
                        const std::string& vID) {
        call(sp_.calcula_imposto,
             {{0, text(vTipo)}, {1, text(vCodigo)}, {2, zero}, {3, text(vID)}});
    }

    // The instalments, from the header's payment form and freight; the
    // first falls due the payment form's ENTRADA days from today.
    void write_instalments(const TPedido& p, const OrderKind& kind) {
        const auto rows = connection().query(
            "SELECT C.CD_FORMA_PAGTO, C.CD_TIPO_PAGTO, F.ENTRADA, C.CD_TRANSPORTADORA, C.VL_FRETE, "
            "TO_CHAR(SYSDATE + F.ENTRADA, 'DD/MM/RRRR') DT_ENTRADA FROM " +
                std::string(kind.header_table) +
                " C INNER JOIN FORMAS_DE_PAGAMENTO F ON C.CD_FORMA_PAGTO = F.CD_FORMA_PAGTO WHERE "
                "C." +
                std::string(kind.key_column) + " = :CODIGO",
            {{"CODIGO", text(vCodCotacao)}});
        if (rows.empty())
            return;
        auto integer = [&](std::string_view column) {
            const db::Value& v = rows.at(0, column);
            return v.is_null() ? zero : db::Value(v.as_integer());
        };
        const db::Value& frete = rows.at(0, "VL_FRETE");
        call(sp_.gera_vencimento, {{0, integer("CD_FORMA_PAGTO")},
                                   {1, integer("CD_TIPO_PAGTO")},
                                   {2, text(rows.text(0, "DT_ENTRADA"))},
                                   {3, text(rows.text(0, "CD_TRANSPORTADORA"))},
                                   {4, db::Value(frete.is_null() ? 0.0 : frete.as_number())},
                                   {5, text(vCodCotacao)},
                                   {6, zero},
                                   {7, text(p.FTipo_Pedido)}});
    }

    ServerModule& module_;
    OrderCall& call_;
    Procedures& sp_;
    std::int64_t& vCodigoRetorno_;
    std::string vSistema;
    std::string vCodCotacao;
    std::string vCodEmpresa;
    std::string vErro;
};

}  // namespace

bool SincronizarPedido(ServerModule& module, const boost::json::value& JSONPedido,
                       std::int64_t& vCodigoRetorno) {
    return shared::run_upload<OrderCall>(
        module, {.method = "SincronizarPedido",
                 .reception_line = "Criando variáveis para receber pedido do mobile...",
                 .setup = [&]() -> std::optional<OrderCall> {
                     Procedures procedures(module.connection());
                     auto list = transfer::from_json<TListaPedido>(JSONPedido);
                     if (!list)
                         return std::nullopt;
                     return OrderCall{std::move(procedures), std::move(*list), {}, {}};
                 },
                 .check =
                     [&](OrderCall& call) {
                         check_limits(call.list, module.context().upload_limits);
                         prepare(module, call);
                     },
                 .body =
                     [&](OrderCall& call, shared::FileLedger&) {
                         return OrderUpload(module, call, vCodigoRetorno).run();
                     }});
}

}  // namespace dero::methods::orders
