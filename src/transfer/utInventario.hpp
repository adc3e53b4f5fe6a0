/*
 * Models open inventories for download as a list of inventories, each owning its item rows, with
 * every value held as a string. Every struct is registered with DERO_TRANSFER_CLASS under the
 * utInventario tag, and only the writer pair is declared, so this payload is sent and not read
 * back here.
 */
#pragma once

// utInventario: carries open stock inventories with their items.
// Sent by GetJSONListaInventario.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct TItensInventario {
    std::string FNreg;
    std::string FCd_Produto;
    std::string FCd_Produto_Original;
    std::string FDescricao;
    std::string FQtd_Conferida;
    std::string FDsPlano_Contas;
    std::string FDsEndereco;
    std::string FDsGrupo;
    std::string FDsFabricante;

    bool operator==(const TItensInventario&) const = default;
};
// All nine members are named here, so a member added to the struct must be added to this list too.
DERO_TRANSFER_CLASS(utInventario, TItensInventario, FNreg, FCd_Produto, FCd_Produto_Original,
                    FDescricao, FQtd_Conferida, FDsPlano_Contas, FDsEndereco, FDsGrupo,
                    FDsFabricante)

struct TInventario {
    std::string FNr_Inventario;
    std::string FDt_Inventario;
    std::string FCd_Estoque;
    std::string FDescricao;
    std::string FQtd_Registro;
    // Items belong to their inventory by containment; their order is kept and counts in the
    // defaulted equality.
    std::vector<TItensInventario> FItensInventario;

    bool operator==(const TInventario&) const = default;
};
DERO_TRANSFER_CLASS(utInventario, TInventario, FNr_Inventario, FDt_Inventario, FCd_Estoque,
                    FDescricao, FQtd_Registro, FItensInventario)

struct TListaInventario {
    std::vector<TInventario> FListaInventario;

    bool operator==(const TListaInventario&) const = default;
};
DERO_TRANSFER_CLASS(utInventario, TListaInventario, FListaInventario)

// The list in its JSON envelope; no list gives "null".
std::string InventarioToJSON(const TListaInventario& list);
std::string InventarioToJSON(const std::optional<TListaInventario>& list);

}  // namespace dero::transfer
