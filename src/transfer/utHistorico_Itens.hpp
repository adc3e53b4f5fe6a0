#pragma once

// utHistorico_Itens: carries lines of recent documents that still have quantities to deliver or
// were returned. Sent by GetJSONListaHistorico_Itens.

#include <optional>
#include <string>
#include <vector>

#include "transfer/class_info.hpp"

namespace dero::transfer {

struct THistorico_Itens_Produto {
    std::string FCd_Produto;
    std::string FCd_Produto_Original;
    std::string FNo_Produto;
    std::string FQuantidade;
    std::string FQtd_Entregar;
    std::string FQtd_Devolucao;
    std::string FVl_Unitario;

    bool operator==(const THistorico_Itens_Produto&) const = default;
};
DERO_TRANSFER_CLASS(utHistorico_Itens, THistorico_Itens_Produto, FCd_Produto, FCd_Produto_Original,
                    FNo_Produto, FQuantidade, FQtd_Entregar, FQtd_Devolucao, FVl_Unitario)

struct THistorico_Itens {
    std::string FCodigo;
    std::string FTipo;
    std::string FCd_Cliente;
    std::vector<THistorico_Itens_Produto> FHistorico_Itens_Produto;

    bool operator==(const THistorico_Itens&) const = default;
};
DERO_TRANSFER_CLASS(utHistorico_Itens, THistorico_Itens, FCodigo, FTipo, FCd_Cliente,
                    FHistorico_Itens_Produto)

struct TListaHistorico_Itens {
    std::vector<THistorico_Itens> FListaHistorico_Itens;

    bool operator==(const TListaHistorico_Itens&) const = default;
};
DERO_TRANSFER_CLASS(utHistorico_Itens, TListaHistorico_Itens, FListaHistorico_Itens)

// The list in its JSON envelope; no list gives "null".
std::string Historico_ItensToJSON(const TListaHistorico_Itens& list);
std::string Historico_ItensToJSON(const std::optional<TListaHistorico_Itens>& list);

}  // namespace dero::transfer
