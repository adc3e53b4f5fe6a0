#pragma once

// utLogistica_Ausencia: carries failed delivery attempts with photos (upload).
// Received by SincronizarLogisticaAusencia.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TLogistica_Ausencia_foto {
    std::string FFoto;
    std::string FDt_Foto;
    std::string FLatitude;
    std::string FLongitude;

    bool operator==(const TLogistica_Ausencia_foto&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica_Ausencia, TLogistica_Ausencia_foto, FFoto, FDt_Foto, FLatitude,
                    FLongitude)

struct TLogistica_Ausencia {
    std::string FCd_Logistica;
    std::string FCd_Transportadora;
    std::string FDt_Entrega;
    std::string FObservacao;
    std::string FLatitude;
    std::string FLongitude;
    std::vector<TLogistica_Ausencia_foto> FLogistica_Ausencia_foto;

    bool operator==(const TLogistica_Ausencia&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica_Ausencia, TLogistica_Ausencia, FCd_Logistica, FCd_Transportadora,
                    FDt_Entrega, FObservacao, FLatitude, FLongitude, FLogistica_Ausencia_foto)

struct TListaLogistica_Ausencia {
    std::vector<TLogistica_Ausencia> FListaLogistica_Ausencia;

    bool operator==(const TListaLogistica_Ausencia&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica_Ausencia, TListaLogistica_Ausencia, FListaLogistica_Ausencia)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaLogistica_Ausencia>(value)).
std::optional<TListaLogistica_Ausencia> JSONToLogistica_Ausencia(std::string_view text,
                                                                 const ReadOptions& options = {});

}  // namespace dero::transfer
