#pragma once

// utControleClienteComanda: carries links of customers to tabs (upload).
// Received by SincronizarControleClienteComanda.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TControleClienteComanda {
    std::string FCd_Cliente;
    std::string FCd_Comanda;
    std::string FNo_Cliente;
    std::string FDinamico1;
    std::string FDinamico2;

    bool operator==(const TControleClienteComanda&) const = default;
};
DERO_TRANSFER_CLASS(utControleClienteComanda, TControleClienteComanda, FCd_Cliente, FCd_Comanda,
                    FNo_Cliente, FDinamico1, FDinamico2)

struct TListaControleClienteComanda {
    std::vector<TControleClienteComanda> FListaControleClienteComanda;

    bool operator==(const TListaControleClienteComanda&) const = default;
};
DERO_TRANSFER_CLASS(utControleClienteComanda, TListaControleClienteComanda,
                    FListaControleClienteComanda)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaControleClienteComanda>(value)).
std::optional<TListaControleClienteComanda> JSONToControleClienteComanda(
    std::string_view text, const ReadOptions& options = {});

}  // namespace dero::transfer
