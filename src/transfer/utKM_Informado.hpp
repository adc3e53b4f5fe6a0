#pragma once

// utKM_Informado: carries odometer readings of vehicles (upload).
// Received by SincronizarKM_Informado.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TKM_Informado {
    std::string FCd_Transportadora;
    std::string FNreg_Veiculo;
    std::string FData;
    std::string FKM;
    std::string FFoto;

    bool operator==(const TKM_Informado&) const = default;
};
DERO_TRANSFER_CLASS(utKM_Informado, TKM_Informado, FCd_Transportadora, FNreg_Veiculo, FData, FKM,
                    FFoto)

struct TListaKM_Informado {
    std::vector<TKM_Informado> FListaKM_Informado;

    bool operator==(const TListaKM_Informado&) const = default;
};
DERO_TRANSFER_CLASS(utKM_Informado, TListaKM_Informado, FListaKM_Informado)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaKM_Informado>(value)).
std::optional<TListaKM_Informado> JSONToKM_Informado(std::string_view text,
                                                     const ReadOptions& options = {});

}  // namespace dero::transfer
