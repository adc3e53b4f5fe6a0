#pragma once

// utFotos: carries photos taken on devices, each tagged with what it documents (upload).
// Received by SincronizarFotos.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TFotos {
    std::string FScanner;
    std::string FCd_Operador;
    std::string FDt_Foto;
    std::string FNome_Arquivo;
    std::string FFoto;
    std::string FLatitude;
    std::string FLongitude;

    bool operator==(const TFotos&) const = default;
};
DERO_TRANSFER_CLASS(utFotos, TFotos, FScanner, FCd_Operador, FDt_Foto, FNome_Arquivo, FFoto,
                    FLatitude, FLongitude)

struct TListaFotos {
    std::vector<TFotos> FListaFotos;

    bool operator==(const TListaFotos&) const = default;
};
DERO_TRANSFER_CLASS(utFotos, TListaFotos, FListaFotos)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaFotos>(value)).
std::optional<TListaFotos> JSONToFotos(std::string_view text, const ReadOptions& options = {});

}  // namespace dero::transfer
