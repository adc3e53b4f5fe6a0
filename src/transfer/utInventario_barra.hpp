#pragma once

// utInventario_barra: carries bar codes that can be scanned in open inventories.
// Sent by GetJSONListaInventario_barra.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TInventario_barra {
    std::string FCd_Produto;
    std::string FCd_Produto_Original;
    std::string FDescricao;
    std::string FCodigo_Barra;
    std::string FQuantidade;
    std::string FQtd_Registro;

    bool operator==(const TInventario_barra&) const = default;
};
DERO_TRANSFER_CLASS(utInventario_barra, TInventario_barra, FCd_Produto, FCd_Produto_Original,
                    FDescricao, FCodigo_Barra, FQuantidade, FQtd_Registro)

struct TListaInventario_barra {
    std::vector<TInventario_barra> FListaInventario_barra;

    bool operator==(const TListaInventario_barra&) const = default;
};
DERO_TRANSFER_CLASS(utInventario_barra, TListaInventario_barra, FListaInventario_barra)

// The list in its JSON envelope; no list gives "null".
std::string Inventario_barraToJSON(const TListaInventario_barra& list);
std::string Inventario_barraToJSON(const std::optional<TListaInventario_barra>& list);

}  // namespace dero::transfer
