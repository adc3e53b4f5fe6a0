// SincronizarCompra: purchase requests from the handheld. Every request gets
// a new number, used as request and process number, its header, its lines
// and one row per stock location it names; all requests in one transaction.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "methods/receiving/client_number.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/shared/upload_runner.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utCompra.hpp"

namespace dero::methods::receiving {

namespace {

using shared::UploadEnd;
using transfer::TCompra;
using transfer::TItensCompra;
using transfer::TListaCompra;

// Read once per request inside write. The sequence value is the number the request's header, lines
// and location rows all share.
constexpr const char* kNextRequest = " SELECT SEQ_SOLICITACAO_COMPRAS.NEXTVAL QTD FROM DUAL ";

// :NR is bound twice, so the request number is also the process number. The situation 'A' and the
// mobile flag 'S' are fixed. DATA must match DD/MM/YYYY HH24:MI:SS or the insert fails.
constexpr const char* kHeader =
    "INSERT INTO SOLICITACAO_COMPRA (NR_SOLICITACAO, DATA_SOLICITACAO, NR_PROCESSO, SITUACAO,"
    " CD_OPERADOR, OBSERVACAO, AO_MOBILE)"
    " VALUES (:NR, TO_DATE(:DATA,'DD/MM/YYYY HH24:MI:SS'), :NR, 'A', :CD_OPERADOR, :OBSERVACAO,"
    " 'S')";

// Each line draws its own NREG from a second sequence. The package function supplies the last
// purchase quantity for the product.
constexpr const char* kLine =
    "INSERT INTO ITENS_SOLICITACAO_COMPRA (NR_SOLICITACAO, CD_PRODUTO, QTD_SOLICITADA,"
    " NR_PROCESSO, AO_ALTERADO, CD_ESTOQUE, NREG, QTD_ULTIMA_COMPRA)"
    " VALUES (:NR, :CD_PRODUTO, :QTD_SOLICITADA, :NR, 'S', :CD_ESTOQUE,"
    " SEQ_ITENS_SOL_COMPRA.NEXTVAL, PCK_ESTOQUE.F_RETORNA_QTD_ULTIMA_COMPRA(:CD_PRODUTO))";

// One row per stock location of the request's lines.
constexpr const char* kLocations =
    "INSERT INTO SOLICITACAO_COMPRA_ESTOQUE (NR_SOLICITACAO, CD_ESTOQUE)"
    " SELECT :NR, CD_ESTOQUE FROM ITENS_SOLICITACAO_COMPRA WHERE NR_SOLICITACAO = :NR"
    " GROUP BY CD_ESTOQUE";

// The numbers of one request, read before the transaction opens.
struct RequestNumbers {
    db::Value operador;
    // Index l matches FItensCompra[l] of the same request.
    std::vector<std::pair<db::Value, db::Value>> lines;  // quantity, stock location
};

// numbers[r] belongs to list.FListaCompra[r]. write indexes both by the same r, so convert must
// have filled numbers first.
struct PurchaseCall {
    TListaCompra list;
    std::vector<RequestNumbers> numbers;  // one per request
};

// Walks requests and lines in list order, so the indexes line up. The first text that is no number
// throws std::invalid_argument, and no insert has run by then.
void convert(PurchaseCall& call) {
    for (const TCompra& c : call.list.FListaCompra) {
        RequestNumbers& request = call.numbers.emplace_back();
        request.operador = client_number("FCd_Operador", c.FCd_Operador);
        for (const TItensCompra& i : c.FItensCompra)
            request.lines.emplace_back(client_number("FQtd_Solicitada", i.FQtd_Solicitada),
                                       client_number("FCd_Estoque", i.FCd_Estoque));
    }
}

// Each request is written in a fixed order: number, header, lines, then locations. For example,
// two requests with three lines and with none get two headers and three lines. Only the first
// request gets location rows.
UploadEnd write(ServerModule& module, const PurchaseCall& call) {
    auto& db = module.connection();
    for (std::size_t r = 0; r < call.list.FListaCompra.size(); ++r) {
        const TCompra& c = call.list.FListaCompra[r];
        const RequestNumbers& numbers = call.numbers[r];
        const db::ResultSet next = db.query(kNextRequest);
        // The sequence query returns one row, so its first row holds the new number.
        const db::Value number = next.at(0, "QTD");
        module.log("Inserindo Compra: " + number.to_text());
        db.execute(kHeader, {{"NR", number},
                             {"DATA", db::Value(c.FData)},
                             {"CD_OPERADOR", numbers.operador},
                             {"OBSERVACAO", db::Value(c.FObservacao)}});
        for (std::size_t l = 0; l < c.FItensCompra.size(); ++l)
            db.execute(kLine, {{"NR", number},
                               {"CD_PRODUTO", db::Value(c.FItensCompra[l].FCd_Produto)},
                               {"QTD_SOLICITADA", numbers.lines[l].first},
                               {"CD_ESTOQUE", numbers.lines[l].second}});
        // This step must come after the lines, because it selects their CD_ESTOQUE values. Each
        // distinct location yields one row, and a request without lines yields none.
        db.execute(kLocations, {{"NR", number}});
    }
    return UploadEnd{.commit_line = "Commit - Processo de compra realizada com êxito !"};
}

}  // namespace

// setup parses the JSON into a TListaCompra, or gives up with nullopt when it cannot. The numbers
// start empty until convert fills them. The body writes no files.
bool SincronizarCompra(ServerModule& module, const boost::json::value& JSONCompra) {
    return shared::run_upload<PurchaseCall>(
        module,
        {.method = "SincronizarCompra",
         .reception_line = "Criando variáveis para receber solicitações de compra",
         .setup = [&]() -> std::optional<PurchaseCall> {
             auto list = transfer::from_json<TListaCompra>(JSONCompra);
             if (!list)
                 return std::nullopt;
             return PurchaseCall{std::move(*list), {}};
         },
         .check = convert,
         .body = [&](PurchaseCall& call, shared::FileLedger&) { return write(module, call); }});
}

}  // namespace dero::methods::receiving
