#pragma once

// utInventario_conferido: carries counted quantities of inventory items (upload).
// Received by SincronizarInventario.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TInventario_conferido {
    std::string FNreg;
    std::string FQuantidade;
    std::string FCd_Produto;
    std::string FNr_Inventario;

    bool operator==(const TInventario_conferido&) const = default;
};
DERO_TRANSFER_CLASS(utInventario_conferido, TInventario_conferido, FNreg, FQuantidade, FCd_Produto,
                    FNr_Inventario)

struct TListaInventario_conferido {
    std::vector<TInventario_conferido> FListaInventario_conferido;

    bool operator==(const TListaInventario_conferido&) const = default;
};
DERO_TRANSFER_CLASS(utInventario_conferido, TListaInventario_conferido, FListaInventario_conferido)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaInventario_conferido>(value)).
std::optional<TListaInventario_conferido> JSONToInventario_conferido(
    std::string_view text, const ReadOptions& options = {});

}  // namespace dero::transfer
