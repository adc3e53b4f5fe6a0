// SincronizarKM_Informado: odometer readings of the carrier's vehicles,
// each with a photo of the odometer or without, in one transaction.

#include <string>
#include <vector>

#include "log/client_text.hpp"
#include "methods/deliveries/logistics_pictures.hpp"
#include "methods/deliveries/uploads.hpp"
#include "methods/shared/small_routines.hpp"
#include "methods/shared/upload_runner.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utKM_Informado.hpp"

namespace dero::methods::deliveries {

namespace {

using transfer::TListaKM_Informado;

// Folder the odometer photos are written to. CAMINHO_IMAGEM is stored with its own literal path,
// so renaming this constant does not change what the database keeps.
constexpr std::string_view kReadings = "KM_Veiculos";

// photos holds one entry per reading in list order. An empty vector means that reading has no
// photo.
struct Call {
    TListaKM_Informado list;
    std::vector<std::vector<std::uint8_t>> photos;  // per reading; empty: none
};

db::Value text(std::string_view value) {
    return db::Value(std::string(value));
}

// Inserts each reading under a fresh sequence code. The INSERT is assembled from column and value
// fragments so that CAMINHO_IMAGEM appears only for readings that have a photo.
shared::UploadEnd write(ServerModule& module, Call& call, shared::FileLedger& files) {
    LogisticsPictures pictures(module, files);
    return logging_deletions(pictures, {kReadings}, [&] {
        const auto& list = call.list.FListaKM_Informado;
        // Declared outside the loop so the commit line names the last reading's code. For an empty
        // list it stays empty.
        std::string code;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const auto& km = list[k];
            code = shared::ProximoCodigo(module, "SEQ_CONTROLE_KM_VEICULO");
            db::Binds binds{{"CODIGO", text(code)},
                            {"CD_TRANSPORTADORA", text(km.FCd_Transportadora)},
                            {"NREG_VEICULO", text(km.FNreg_Veiculo)},
                            {"DATA", text(km.FData)},
                            {"KM", text(km.FKM)}};
            // With a photo, the joined statement ends "DATA, CAMINHO_IMAGEM, KM) VALUES (...,
            // TO_DATE(...), :CAMINHO, :KM)". Without one, both CAMINHO parts are absent.
            std::string columns =
                "INSERT INTO CONTROLE_KM_VEICULO (CD_CONTROLE_KM_VEICULO, CD_TRANSPORTADORA,"
                " NREG_VEICULO, DATA, ";
            std::string values =
                ") VALUES (:CODIGO, :CD_TRANSPORTADORA, :NREG_VEICULO,"
                " TO_DATE(:DATA,'DD/MM/YYYY HH24:MI:SS'), ";
            if (!call.photos[k].empty()) {
                // The file is named from the reading's own sequence code; for example, code 78
                // gives KM_VEICULO_78.jpg.
                const std::string name = "KM_VEICULO_" + code + ".jpg";
                const std::string path = pictures.write(kReadings, name, call.photos[k]);
                module.log("Gravando Km do veículo: " + log::client_text(km.FNreg_Veiculo) +
                           " - Foto: " + path);
                columns += "CAMINHO_IMAGEM, ";
                values += ":CAMINHO, ";
                // The CAMINHO bind is added only in this branch, matching the :CAMINHO placeholder
                // added just above.
                binds.push_back({"CAMINHO", text("\\Logistica\\KM_Veiculos\\" + name)});
            } else {
                module.log("Gravando Km do veículo: " + log::client_text(km.FNreg_Veiculo) +
                           " Sem imagem");
            }
            // KM always comes last in both lists, after any CAMINHO_IMAGEM fragment.
            module.connection().execute(columns + "KM" + values + ":KM)", binds);
        }
        return shared::UploadEnd{.commit_line =
                                     "Commit - Km informado " + code + " processada com êxito !"};
    });
}

}  // namespace

bool SincronizarKM_Informado(ServerModule& module, const boost::json::value& JSONKM_Informado) {
    return shared::run_upload<Call>(
        module, {.method = "SincronizarKM_Informado",
                 .reception_line = "Criando variáveis para receber KM dos veículos...",
                 .setup = [&]() -> std::optional<Call> {
                     // A list that cannot be read is logged and yields no Call.
                     auto list = transfer::from_json<TListaKM_Informado>(JSONKM_Informado);
                     if (!list) {
                         module.log("Lista KM Informado não associado!");
                         return std::nullopt;
                     }
                     return Call{std::move(*list), {}};
                 },
                 .check =
                     [](Call& call) {
                         // An empty FFoto becomes an empty vector, meaning no photo. Any other
                         // value is decoded by picture_bytes.
                         for (const auto& km : call.list.FListaKM_Informado)
                             call.photos.push_back(
                                 km.FFoto.empty()
                                     ? std::vector<std::uint8_t>{}
                                     : picture_bytes("A foto do KM do veículo " +
                                                         log::client_text(km.FNreg_Veiculo),
                                                     km.FFoto));
                     },
                 .body = [&](Call& call,
                             shared::FileLedger& files) { return write(module, call, files); }});
}

}  // namespace dero::methods::deliveries
