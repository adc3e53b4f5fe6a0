// SincronizarEspelho: the check of stock entries. Every line counted on the
// handheld gets its counted quantity, and every lot received one lot
// movement; all of it in one transaction.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "log/client_text.hpp"
#include "methods/receiving/client_number.hpp"
#include "methods/receiving/receiving.hpp"
#include "methods/shared/small_routines.hpp"
#include "methods/shared/upload_runner.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utEspelho_Preenchido.hpp"

namespace dero::methods::receiving {

namespace {

using shared::UploadEnd;
using transfer::TEspelho_Preenchido;
using transfer::TItensEspelho_Lote;
using transfer::TItensEspelho_Preenchido;
using transfer::TListaEspelho_Preenchido;

// The counted quantity goes only to a line of the uploaded entry that still
// awaits its check: a resend after a lost reply, or a line number of another
// entry, changes nothing.
constexpr const char* kCheckLine =
    " UPDATE ITENS_ENTRADA_ESTOQUE SET QTD_ESPELHO = :QTD_PRODUTO"
    "    WHERE NREG = :NREG AND NR_ENTRADA = :NR_ENTRADA AND QTD_ESPELHO = -1";

// The lot movement, with or without an expiry date.
std::string lot_insert(bool with_expiry) {
    std::string sql =
        "INSERT INTO LOTE_PRODUTO (CHAVE, NR_LOTE, LOTE_ORIGINAL, CD_PRODUTO, QUANTIDADE, TIPO,"
        " TIPO_MOV, DATA, ";
    if (with_expiry)
        sql += "DT_VALIDADE, ";
    sql +=
        "ID) VALUES (:CHAVE, :NR_LOTE, :LOTE_ORIGINAL, :CD_PRODUTO, :QUANTIDADE, 'E', 'E',"
        " TO_DATE(:DATA,'DD/MM/YYYY HH24:MI:SS'), ";
    if (with_expiry)
        sql += "TO_DATE(:DT_VALIDADE,'DD/MM/YYYY'), ";
    sql +=
        " (SELECT S.ID FROM ENTRADA_ESTOQUE E, ESTOQUE S WHERE E.NR_ENTRADA = :NR_ENTRADA"
        " AND E.CD_ESTOQUE = S.CD_ESTOQUE))";
    return sql;
}

// The numbers of one line, read before the transaction opens.
struct LineNumbers {
    db::Value nreg;
    db::Value quantity;
    std::vector<db::Value> lots;  // the quantity of every lot
};

struct EntryNumbers {
    db::Value entry;
    std::vector<LineNumbers> lines;
};

struct CheckCall {
    TListaEspelho_Preenchido list;
    std::vector<EntryNumbers> numbers;  // one per entry
};

void convert(CheckCall& call) {
    for (const TEspelho_Preenchido& e : call.list.FListaEspelho_Preenchido) {
        EntryNumbers& entry = call.numbers.emplace_back();
        entry.entry = client_number("FNr_Entrada", e.FNr_Entrada);
        for (const TItensEspelho_Preenchido& l : e.FItensEspelho_Preenchido) {
            LineNumbers& line = entry.lines.emplace_back();
            line.nreg = client_number("FNreg", l.FNreg);
            line.quantity = client_number("FQtd_Produto", l.FQtd_Produto);
            for (const TItensEspelho_Lote& lot : l.FItensEspelho_Lote)
                line.lots.push_back(client_number("FQuantidade", lot.FQuantidade));
        }
    }
}

// The lot codes of the call's automatic lots; the mask is read at the first.
class LotCodes {
  public:
    explicit LotCodes(ServerModule& module) : module_(module) {}
    std::string next(std::string_view product) {
        if (!coder_)
            coder_.emplace(module_, shared::LotMask::Strict);
        return coder_->code(product);
    }

  private:
    ServerModule& module_;
    std::optional<shared::LotCoder> coder_;
};

void write_lot(ServerModule& module, LotCodes& codes, const TEspelho_Preenchido& e,
               const EntryNumbers& entry, const TItensEspelho_Preenchido& l,
               const TItensEspelho_Lote& lot, const db::Value& quantity) {
    const bool automatic = l.FLote_Automatico == "S";
    db::Binds binds{
        {"CHAVE", db::Value(e.FNr_Entrada)},
        {"NR_LOTE", automatic ? db::Value(codes.next(l.FCd_Produto)) : db::Value(lot.FLote)},
        {"LOTE_ORIGINAL", automatic ? db::Value() : db::Value(lot.FLote)},
        {"CD_PRODUTO", db::Value(l.FCd_Produto)},
        {"QUANTIDADE", quantity},
        {"DATA", db::Value(e.FData)},
        {"NR_ENTRADA", entry.entry},
    };
    const bool with_expiry = !lot.FDt_Validade.empty();
    if (with_expiry)
        binds.push_back({"DT_VALIDADE", db::Value(lot.FDt_Validade)});
    module.connection().execute(lot_insert(with_expiry), binds);
}

UploadEnd write(ServerModule& module, const CheckCall& call) {
    LotCodes codes(module);
    const auto& entries = call.list.FListaEspelho_Preenchido;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TEspelho_Preenchido& e = entries[i];
        const EntryNumbers& entry = call.numbers[i];
        for (std::size_t j = 0; j < e.FItensEspelho_Preenchido.size(); ++j) {
            const TItensEspelho_Preenchido& l = e.FItensEspelho_Preenchido[j];
            const LineNumbers& line = entry.lines[j];
            const std::int64_t taken = module.connection().execute(
                kCheckLine,
                {{"QTD_PRODUTO", line.quantity}, {"NREG", line.nreg}, {"NR_ENTRADA", entry.entry}});
            if (taken == 0) {
                module.log("Item " + log::client_text(l.FNreg) + " da entrada " +
                           log::client_text(e.FNr_Entrada) +
                           " não aguarda conferência: ignorado com seus lotes.");
                continue;
            }
            for (std::size_t k = 0; k < l.FItensEspelho_Lote.size(); ++k)
                write_lot(module, codes, e, entry, l, l.FItensEspelho_Lote[k], line.lots[k]);
        }
    }
    // The entry named is the last one processed; none when the list is empty.
    const std::string last = entries.empty() ? std::string() : entries.back().FNr_Entrada;
    return UploadEnd{.commit_line =
                         "Commit - Entrada " + log::client_text(last) + " atualizada com êxito !"};
}

}  // namespace

bool SincronizarEspelho(ServerModule& module, const boost::json::value& JSONEspelho_Preenchido) {
    return shared::run_upload<CheckCall>(
        module,
        {.method = "SincronizarEspelho",
         .reception_line = "Criando variáveis para receber conferência das entradas de estoque...",
         .setup = [&]() -> std::optional<CheckCall> {
             auto list = transfer::from_json<TListaEspelho_Preenchido>(JSONEspelho_Preenchido);
             if (!list)
                 return std::nullopt;
             return CheckCall{std::move(*list), {}};
         },
         .check = convert,
         .body = [&](CheckCall& call, shared::FileLedger&) { return write(module, call); }});
}

}  // namespace dero::methods::receiving
