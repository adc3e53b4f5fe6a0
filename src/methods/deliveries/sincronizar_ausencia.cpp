// SincronizarLogisticaAusencia: failed delivery attempts, each with its
// photos, in one transaction; the deliveries themselves stay as they are.

#include <string>
#include <vector>

#include "log/client_text.hpp"
#include "methods/deliveries/logistics_pictures.hpp"
#include "methods/deliveries/uploads.hpp"
#include "methods/shared/small_routines.hpp"
#include "methods/shared/upload_runner.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utLogistica_Ausencia.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TListaLogistica_Ausencia;

// Folder every absence photo is written to, and the only folder handed to logging_deletions in
// this file.
constexpr std::string_view kPhotos = "Fotos";

// One call's data: the parsed list, plus the photo bytes that check decodes. check adds exactly
// one inner vector per absence, in list order, so write can index photos by the absence's
// position.
struct Call {
    TListaLogistica_Ausencia list;
    std::vector<std::vector<std::vector<std::uint8_t>>> photos;  // per absence
};

// Every bind in this file is sent as text. Dates are converted by TO_DATE in the SQL, and the
// coordinates are left for the database to convert.
db::Value text(std::string_view value) {
    return db::Value(std::string(value));
}

// For each absence, inserts the absence row and then its photo rows, drawing a fresh sequence code
// for every row. The photo rows refer back to the absence through that absence's code.
shared::UploadEnd write(ServerModule& module, Call& call, shared::FileLedger& files) {
    LogisticsPictures pictures(module, files);
    return logging_deletions(pictures, {kPhotos}, [&] {
        db::Connection& c = module.connection();
        const auto& list = call.list.FListaLogistica_Ausencia;
        for (std::size_t a = 0; a < list.size(); ++a) {
            const auto& ausencia = list[a];
            // Drawn before the insert because it is both the absence's key and the AUSENCIA value
            // of each of its photos.
            const std::string seq = shared::ProximoCodigo(module, "SEQ_LOGISTICA_AUSENCIA");
            c.execute(
                "INSERT INTO LOGISTICA_AUSENCIA ( CD_LOGISTICA_AUSENCIA, CD_LOGISTICA,"
                " CD_TRANSPORTADORA, DT_TENTATIVA, OBSERVACAO, LATITUDE, LONGITUDE ) VALUES"
                " ( :CODIGO, :CD_LOGISTICA, :CD_TRANSPORTADORA,"
                " TO_DATE(:DT_ENTREGA,'DD/MM/YYYY HH24:MI:SS'), UPPER(:OBSERVACAO),"
                " :LATITUDE, :LONGITUDE)",
                {{"CODIGO", text(seq)},
                 {"CD_LOGISTICA", text(ausencia.FCd_Logistica)},
                 {"CD_TRANSPORTADORA", text(ausencia.FCd_Transportadora)},
                 {"DT_ENTREGA", text(ausencia.FDt_Entrega)},
                 {"OBSERVACAO", text(ausencia.FObservacao)},
                 {"LATITUDE", text(ausencia.FLatitude)},
                 {"LONGITUDE", text(ausencia.FLongitude)}});
            // The bound is the decoded count, which check made equal to the absence's
            // FLogistica_Ausencia_foto size, so indexing foto by p stays in range.
            for (std::size_t p = 0; p < call.photos[a].size(); ++p) {
                const auto& foto = ausencia.FLogistica_Ausencia_foto[p];
                const std::string n = shared::ProximoCodigo(module, "SEQ_LOGISTICA_FOTO");
                // Logistics code 123 and photo code 45 give Ausencia_123_45.jpg. The logistics
                // code went through check_name_part in check whenever the absence has photos. Only
                // this name, not the folder path, is stored in ARQUIVO_FOTO.
                const std::string name = "Ausencia_" + ausencia.FCd_Logistica + "_" + n + ".jpg";
                const std::string path = pictures.write(kPhotos, name, call.photos[a][p]);
                module.log("Gravando ausência da logística: " +
                           log::client_text(ausencia.FCd_Logistica) + " - Foto: " + path);
                c.execute(
                    "INSERT INTO LOGISTICA_FOTO ( CD_LOGISTICA_FOTO, CD_LOGISTICA,"
                    " CD_TRANSPORTADORA, CD_LOGISTICA_AUSENCIA, DT_FOTO, ARQUIVO_FOTO,"
                    " LATITUDE, LONGITUDE) VALUES ( :CODIGO, :CD_LOGISTICA,"
                    " :CD_TRANSPORTADORA, :AUSENCIA,"
                    " TO_DATE(:DT_FOTO,'DD/MM/YYYY HH24:MI:SS'), :ARQUIVO, :LATITUDE,"
                    " :LONGITUDE)",
                    {{"CODIGO", text(n)},
                     {"CD_LOGISTICA", text(ausencia.FCd_Logistica)},
                     {"CD_TRANSPORTADORA", text(ausencia.FCd_Transportadora)},
                     {"AUSENCIA", text(seq)},
                     {"DT_FOTO", text(foto.FDt_Foto)},
                     {"ARQUIVO", text(name)},
                     {"LATITUDE", text(foto.FLatitude)},
                     {"LONGITUDE", text(foto.FLongitude)}});
            }
        }
        // An empty list leaves the commit line without a code; otherwise it names the last
        // absence's logistics code.
        const std::string last = list.empty() ? "" : list.back().FCd_Logistica;
        return shared::UploadEnd{.commit_line = "Commit - Logística ausência " +
                                                log::client_text(last) + " processada com êxito !"};
    });
}

}  // namespace

bool SincronizarLogisticaAusencia(ServerModule& module,
                                  const boost::json::value& JSONLogisticaAusencia) {
    // setup parses the JSON, check decodes every photo into call.photos, and body runs write.
    // write depends on photos already holding one entry per absence.
    return shared::run_upload<Call>(
        module,
        {// The abort line names the absences as the original's does, not the method.
         .method = "SincronizarLogistica_Ausencia",
         .reception_line = "Criando variáveis para receber ausências das logisticas...",
         .setup = [&]() -> std::optional<Call> {
             auto list = transfer::from_json<TListaLogistica_Ausencia>(JSONLogisticaAusencia);
             // A list that cannot be read is logged and yields no Call.
             if (!list) {
                 module.log("Lista logística ausência não associada!");
                 return std::nullopt;
             }
             // photos starts empty and is filled by check.
             return Call{std::move(*list), {}};
         },
         .check =
             [](Call& call) {
                 for (const auto& a : call.list.FListaLogistica_Ausencia) {
                     // Added even for an absence without photos, keeping one entry per absence so
                     // the indices in write line up.
                     auto& photos = call.photos.emplace_back();
                     // The logistics code is checked only when there are photos, because only
                     // photo file names are built from it.
                     if (!a.FLogistica_Ausencia_foto.empty())
                         check_name_part("Código da logística", a.FCd_Logistica);
                     for (const auto& f : a.FLogistica_Ausencia_foto)
                         photos.push_back(picture_bytes(
                             "A foto da ausência da logística " + log::client_text(a.FCd_Logistica),
                             f.FFoto));
                 }
             },
         .body = [&](Call& call,
                     shared::FileLedger& files) { return write(module, call, files); }});
}

}  // namespace dero::methods::deliveries
