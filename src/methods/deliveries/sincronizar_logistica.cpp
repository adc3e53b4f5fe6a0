// SincronizarLogistica: the driver's results for one or more deliveries,
// in one transaction: quantities delivered (a delivery short of some item
// is split into a new pickup request), the finished delivery's header, the
// signature and the photos.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/deliveries/logistics_pictures.hpp"
#include "methods/deliveries/uploads.hpp"
#include "methods/shared/small_routines.hpp"
#include "methods/shared/upload_runner.hpp"
#include "regional/regional.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utLogistica.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TItensLogistica;
using transfer::TListaLogistica;
using transfer::TLogistica;

// Folder for signature files named from the logistics code.
constexpr std::string_view kSignatures = "Assinatura";
// Folder for delivery photos named from the photo sequence code.
constexpr std::string_view kPhotos = "Fotos";

// One item as the upload works with it.
struct Item {
    // Parsed from FNreg_Itens by integer in prepare.
    std::int64_t nreg_itens = 0;
    std::int64_t nreg_conferencia = 0;
    // Delivered and originally expected quantities, parsed by decimal. split compares them
    // exactly.
    double quantidade = 0;
    double quantidade_original = 0;
};

// What a delivery needs, converted before the transaction opens.
struct Delivery {
    // Items are in the same order as FItensLogistica, so split can find an item's product code by
    // the same index.
    std::vector<Item> items;
    std::vector<std::uint8_t> signature;  // empty: none
    std::vector<std::vector<std::uint8_t>> photos;
};

// deliveries holds one entry per list element, in the same order. prepare builds it during check.
struct Call {
    TListaLogistica list;
    std::vector<Delivery> deliveries;
};

// Accepts an optional leading sign and requires every character to be part of the number: "+42"
// gives 42, "-7" gives -7, and "", " 12" or "4.0" throw BadArgument.
std::int64_t integer(std::string_view text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Skipped by hand because from_chars does not accept a leading '+'.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end)
        throw Error(ErrorKind::BadArgument,
                    "'" + log::client_text(text) + "' is not a valid integer value");
    return value;
}

// Parses through regional::parse_number. Any text it rejects throws BadArgument naming the text.
double decimal(std::string_view text) {
    const auto value = regional::parse_number(text);
    if (!value)
        throw Error(ErrorKind::BadArgument,
                    "'" + log::client_text(text) + "' is not a valid floating point value");
    return *value;
}

// The difference of two quantities as the original's text conversion
// gives it (15 significant digits), without the binary remainder.
double difference(double a, double b) {
    // For example, 3 − 2.9 is 0.10000000000000009 in binary. Printed with %.15g it becomes "0.1",
    // and strtod reads that back as the double nearest 0.1.
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", a - b);
    return std::strtod(text, nullptr);
}

// Converts every item, signature and photo of every delivery. The first invalid value throws,
// before body has run.
Call prepare(TListaLogistica list) {
    Call call{std::move(list), {}};
    for (const TLogistica& l : call.list.FListaLogistica) {
        Delivery d;
        for (const TItensLogistica& i : l.FItensLogistica)
            d.items.push_back({integer(i.FNreg_Itens), integer(i.FNreg_Conferencia),
                               decimal(i.FQuantidade), decimal(i.FQuantidade_Original)});
        // Only the signature's file name is built from the logistics code, so the code is checked
        // only when a signature is sent.
        if (!l.FAssinatura_Imagem.empty()) {
            check_name_part("Código da logística", l.FCd_Logistica);
            d.signature =
                picture_bytes("A assinatura da logística " + log::client_text(l.FCd_Logistica),
                              l.FAssinatura_Imagem);
        }
        // One decoded photo per FLogisticaFoto entry, keeping the two indexable together in write.
        for (const auto& f : l.FLogisticaFoto)
            d.photos.push_back(
                picture_bytes("A foto da logística " + log::client_text(l.FCd_Logistica), f.FFoto));
        call.deliveries.push_back(std::move(d));
    }
    return call;
}

db::Value text(std::string_view value) {
    return db::Value(std::string(value));
}

// Writes one call's deliveries inside logging_deletions. It holds the picture writer for the
// signature and photo folders and the romaneio-control flag read at the start of run.
class Upload {
  public:
    Upload(ServerModule& module, Call& call, shared::FileLedger& files)
        : module_(module), call_(call), pictures_(module, files) {}

    shared::UploadEnd run() {
        return logging_deletions(pictures_, {kSignatures, kPhotos}, [&] {
            // Read once per call. Only the exact value "S" enables it; a missing parameter row
            // reads as empty, which leaves it false.
            validado_ = shared_value("AO_UTILIZA_CONTROLE_ROMANEIO") == "S";
            const auto& list = call_.list.FListaLogistica;
            // Deliveries are written in list order, each paired with the Delivery that prepare
            // built at the same index.
            for (std::size_t i = 0; i < list.size(); ++i)
                write(list[i], call_.deliveries[i]);
            const std::string last = list.empty() ? "" : list.back().FCd_Logistica;
            return shared::UploadEnd{.commit_line = "Commit - Logística " + log::client_text(last) +
                                                    " processada com êxito !"};
        });
    }

  private:
    db::Connection& c() { return module_.connection(); }

    // First row's VALOR for the key, or an empty string when no row matches.
    std::string shared_value(std::string_view key) {
        const auto rows =
            c().query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = :CHAVE", {{"CHAVE", text(key)}});
        return rows.empty() ? std::string() : rows.text(0, "VALOR");
    }

    // Splits off any short items first, then, for a finished delivery, updates the header and
    // every item's quantity, then stores the signature and photos. The signature and photos are
    // stored whatever the status.
    void write(const TLogistica& l, const Delivery& d) {
        split(l, d);
        // Only status "F" finishes the delivery. Any other status leaves the header and item
        // quantities as they are.
        if (l.FStatus == "F") {
            std::string sql =
                "UPDATE LOGISTICA SET STATUS = 'F', DT_FINALIZACAO = SYSDATE,"
                " ASSINATURA_ROMANEIO = UPPER(:ASSINATURA),"
                " DT_ENTREGA = TO_DATE(:DT_ENTREGA,'DD/MM/YYYY HH24:MI:SS'),"
                " OBS_VALIDACAO = :OBS, LATITUDE = :LATITUDE, LONGITUDE = :LONGITUDE";
            // VALIDADO is set only when the PARAMETRO row holds "S".
            if (validado_)
                sql += " ,VALIDADO = 'S' ";
            sql += " WHERE CD_LOGISTICA = :CD_LOGISTICA";
            c().execute(sql, {{"ASSINATURA", text(l.FAssinatura_Romaneio)},
                              {"DT_ENTREGA", text(l.FDt_Entrega)},
                              {"OBS", text(l.FObs_Entrega)},
                              {"LATITUDE", text(l.FLatitude)},
                              {"LONGITUDE", text(l.FLongitude)},
                              {"CD_LOGISTICA", text(l.FCd_Logistica)}});
            // Sets each item's delivered quantity, matching the item by NREG_ITENS and
            // NREG_CONFERENCIA.
            for (const Item& i : d.items)
                c().execute(
                    "UPDATE ITENS_LOGISTICA SET QTD = :QTD WHERE CD_LOGISTICA = "
                    ":CD_LOGISTICA AND NREG_ITENS = :NREG_ITENS AND NREG_CONFERENCIA = "
                    ":NREG_CONFERENCIA",
                    {{"QTD", db::Value(i.quantidade)},
                     {"CD_LOGISTICA", text(l.FCd_Logistica)},
                     {"NREG_ITENS", db::Value(i.nreg_itens)},
                     {"NREG_CONFERENCIA", db::Value(i.nreg_conferencia)}});
        }
        // An empty signature means none was sent; the row's IMAGEM_ASSINATURA is then left
        // unchanged.
        if (!d.signature.empty()) {
            const std::string name = "Assinatura_" + l.FCd_Logistica + ".jpg";
            const std::string path = pictures_.write(kSignatures, name, d.signature);
            module_.log("Gravando imagem da assinatura: " + path);
            c().execute(
                "UPDATE LOGISTICA SET IMAGEM_ASSINATURA = :NOME WHERE CD_LOGISTICA = "
                ":CD_LOGISTICA",
                {{"NOME", text(name)}, {"CD_LOGISTICA", text(l.FCd_Logistica)}});
        }
        for (std::size_t p = 0; p < d.photos.size(); ++p) {
            // Same index as d.photos, since prepare pushed one decoded photo per FLogisticaFoto
            // entry.
            const auto& f = l.FLogisticaFoto[p];
            const std::string n = shared::ProximoCodigo(module_, "SEQ_LOGISTICA_FOTO");
            // Named from the photo's sequence code; for example, 45 gives Imagem_45.jpg.
            const std::string name = "Imagem_" + n + ".jpg";
            const std::string path = pictures_.write(kPhotos, name, d.photos[p]);
            module_.log("Gravando foto da logística: " + log::client_text(l.FCd_Logistica) +
                        " - Foto: " + path);
            c().execute(
                "INSERT INTO LOGISTICA_FOTO (CD_LOGISTICA_FOTO, CD_LOGISTICA,"
                " CD_TRANSPORTADORA, DT_FOTO, ARQUIVO_FOTO, LATITUDE, LONGITUDE, TIPO_FOTO)"
                " VALUES (:CODIGO, :CD_LOGISTICA, :CD_TRANSPORTADORA,"
                " TO_DATE(:DT_FOTO,'DD/MM/YYYY HH24:MI:SS'), :ARQUIVO, :LATITUDE,"
                " :LONGITUDE, :TIPO_FOTO)",
                {{"CODIGO", text(n)},
                 {"CD_LOGISTICA", text(l.FCd_Logistica)},
                 {"CD_TRANSPORTADORA", text(l.FCd_Transportadora)},
                 {"DT_FOTO", text(f.FDt_Foto)},
                 {"ARQUIVO", text(name)},
                 {"LATITUDE", text(f.FLatitude)},
                 {"LONGITUDE", text(f.FLongitude)},
                 {"TIPO_FOTO", text(f.FTipo_Foto)}});
        }
    }

    // A delivery short (or over) on some item: the missing quantities go to
    // a copy of its pickup request and to the delivery the database makes
    // for it; each differing item keeps what was delivered.
    void split(const TLogistica& l, const Delivery& d) {
        // Indices of items whose delivered quantity differs at all from the original, compared
        // exactly as parsed doubles.
        std::vector<std::size_t> differing;
        for (std::size_t i = 0; i < d.items.size(); ++i)
            if (d.items[i].quantidade != d.items[i].quantidade_original)
                differing.push_back(i);
        if (differing.empty())
            return;
        // A missing pickup request throws NotFound, which ends the call before any copy is made.
        const auto request = c().query(" SELECT * FROM RETIRADA_PEDIDO WHERE NREG = :CD_RETIRADA ",
                                       {{"CD_RETIRADA", text(l.FCd_Retirada)}});
        if (request.empty())
            throw Error(ErrorKind::NotFound,
                        "Pedido de retirada '" + log::client_text(l.FCd_Retirada) +
                            "' da logística " + log::client_text(l.FCd_Logistica) +
                            " não encontrado");
        // NREG of the copied request. It is also the CD_RETIRADA used to find the delivery created
        // for the copy.
        const std::string nseq = shared::ProximoCodigo(module_, "SEQ_RETIRADA_PEDIDO");
        // The copy keeps every value as it is stored (NULL stays NULL, an
        // empty text becomes NULL as Oracle has it).
        auto column = [&](std::string_view name) {
            // Values come from the first row found for the request's NREG.
            db::Value v = request.at(0, name);
            if (v.type() == db::Type::Text && v.text_ref().empty())
                return db::Value();
            return v;
        };
        c().execute(
            "INSERT INTO RETIRADA_PEDIDO (NREG ,CD_CLIENTE, CD_CLIENTE_AUTORIZADO, CHAVE, "
            "SEQUENCIA,"
            " TIPO, NO_CLIENTE, CPF, RG, DATA_CADASTRO, CD_DOCUMENTO, SOLICITACAO_COLETA, PESSOA,"
            "CD_OPERADOR, CD_TRANSPORTADORA) VALUES (:NREG, :CD_CLIENTE, :CD_CLIENTE_AUTORIZADO,"
            " :CHAVE, :SEQUENCIA, :TIPO, :NO_CLIENTE, :CPF, :RG, SYSDATE, :CD_DOCUMENTO,"
            " :SOLICITACAO_COLETA, :PESSOA, :CD_OPERADOR, :CD_TRANSPORTADORA)",
            {{"NREG", text(nseq)},
             {"CD_CLIENTE", column("CD_CLIENTE")},
             {"CD_CLIENTE_AUTORIZADO", column("CD_CLIENTE_AUTORIZADO")},
             {"CHAVE", column("CHAVE")},
             {"SEQUENCIA", column("SEQUENCIA")},
             {"TIPO", column("TIPO")},
             {"NO_CLIENTE", column("NO_CLIENTE")},
             {"CPF", column("CPF")},
             {"RG", column("RG")},
             {"CD_DOCUMENTO", column("CD_DOCUMENTO")},
             {"SOLICITACAO_COLETA", column("SOLICITACAO_COLETA")},
             {"PESSOA", column("PESSOA")},
             {"CD_OPERADOR", column("CD_OPERADOR")},
             {"CD_TRANSPORTADORA", column("CD_TRANSPORTADORA")}});
        // The new LOGISTICA row is looked up by the copy's NREG. If none exists, NotFound is
        // thrown.
        const auto created = c().query(" SELECT * FROM LOGISTICA WHERE CD_RETIRADA = :CD_RETIRADA ",
                                       {{"CD_RETIRADA", text(nseq)}});
        if (created.empty())
            throw Error(ErrorKind::NotFound,
                        "Logística do pedido de retirada " + nseq + " (divisão da logística " +
                            log::client_text(l.FCd_Logistica) + ") não encontrada");
        // Key of the new delivery; the missing quantities are inserted under it.
        const db::Value nova = created.at(0, "CD_LOGISTICA");
        for (std::size_t i : differing) {
            const Item& item = d.items[i];
            // The product comes from the item at the same index as in d.items.
            const std::string& produto = l.FItensLogistica[i].FCd_Produto;
            // The new delivery gets original minus delivered: 10 expected and 7 delivered gives 3,
            // while the old item becomes 7. An over-delivery of 6 against 5 gives −1.
            c().execute(
                "INSERT INTO ITENS_LOGISTICA (CD_LOGISTICA , CD_ITEM , QTD, NREG_ITENS,"
                " NREG_CONFERENCIA) VALUES (:NOVA , :CD_ITEM , :QTD , :NREG_ITENS ,"
                " :NREG_CONFERENCIA )",
                {{"NOVA", nova},
                 {"CD_ITEM", text(produto)},
                 {"QTD", db::Value(difference(item.quantidade_original, item.quantidade))},
                 {"NREG_ITENS", db::Value(item.nreg_itens)},
                 {"NREG_CONFERENCIA", db::Value(item.nreg_conferencia)}});
            // Matches by CD_ITEM and NREG_ITENS only, without NREG_CONFERENCIA.
            c().execute(
                "UPDATE ITENS_LOGISTICA SET QTD = :QTD WHERE CD_LOGISTICA = :CD_LOGISTICA"
                " AND CD_ITEM =:CD_ITEM AND NREG_ITENS =:NREG_ITENS",
                {{"QTD", db::Value(item.quantidade)},
                 {"CD_LOGISTICA", text(l.FCd_Logistica)},
                 {"CD_ITEM", text(produto)},
                 {"NREG_ITENS", db::Value(item.nreg_itens)}});
        }
    }

    ServerModule& module_;
    Call& call_;
    LogisticsPictures pictures_;
    // Set at the start of each run, before any delivery is written.
    bool validado_ = false;
};

}  // namespace

// setup parses the JSON, check rebuilds the Call through prepare, and body runs one Upload.
bool SincronizarLogistica(ServerModule& module, const boost::json::value& JSONLogistica) {
    return shared::run_upload<Call>(
        module,
        {.method = "SincronizarLogistica",
         .reception_line = "Criando variáveis para receber logísticas...",
         .setup = [&]() -> std::optional<Call> {
             auto list = transfer::from_json<TListaLogistica>(JSONLogistica);
             // A list that cannot be read is logged and yields no Call.
             if (!list) {
                 module.log("Lista logística não associada!");
                 return std::nullopt;
             }
             // deliveries stays empty until check replaces the whole Call.
             return Call{std::move(*list), {}};
         },
         .check = [](Call& call) { call = prepare(std::move(call.list)); },
         .body = [&](Call& call,
                     shared::FileLedger& files) { return Upload(module, call, files).run(); }});
}

}  // namespace dero::methods::deliveries
