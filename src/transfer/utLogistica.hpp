/*
 * Describes deliveries in both directions. Each TLogistica record carries its header fields as
 * text plus three owned collections (item lines, photos and volumes), and each volume in turn
 * holds volume-item rows. Every struct is registered with DERO_TRANSFER_CLASS under the
 * utLogistica tag. The same types back the writer pair and the reader, so a change to any member
 * affects both directions.
 */
#pragma once

// utLogistica: carries deliveries with their items, volumes and photos (download and upload).
// Sent by GetJSONListaLogistica.
// Received by SincronizarLogistica.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TItensLogistica {
    std::string FNreg_Itens;
    std::string FNreg_Conferencia;
    std::string FCd_Produto;
    std::string FNo_Produto;
    std::string FQuantidade;
    std::string FQuantidade_Original;
    // Both TItensLogistica and TVolumeItensLogistica have a field named FCd_Item_Logistica; these
    // structs do not tie one to the other, so any matching is done by the code that uses them.
    std::string FCd_Item_Logistica;

    bool operator==(const TItensLogistica&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica, TItensLogistica, FNreg_Itens, FNreg_Conferencia, FCd_Produto,
                    FNo_Produto, FQuantidade, FQuantidade_Original, FCd_Item_Logistica)

struct TLogisticaFoto {
    // Photo data travels as a string like every other field, and nothing here checks its encoding.
    std::string FFoto;
    std::string FDt_Foto;
    std::string FLatitude;
    std::string FLongitude;
    std::string FTipo_Foto;

    bool operator==(const TLogisticaFoto&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica, TLogisticaFoto, FFoto, FDt_Foto, FLatitude, FLongitude, FTipo_Foto)

struct TVolumeItensLogistica {
    std::string FCd_Volume_Itens_Logistica;
    std::string FCd_Item_Logistica;
    std::string FQuantidade;

    bool operator==(const TVolumeItensLogistica&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica, TVolumeItensLogistica, FCd_Volume_Itens_Logistica,
                    FCd_Item_Logistica, FQuantidade)

struct TVolumeLogistica {
    std::string FCd_Volume_Logistica;
    std::string FNr_Volume;
    std::string FCodigo_Barra;
    // Each volume owns its rows by value, so a TLogistica nests three levels deep: delivery,
    // volume, volume item.
    std::vector<TVolumeItensLogistica> FVolumeItensLogistica;

    bool operator==(const TVolumeLogistica&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica, TVolumeLogistica, FCd_Volume_Logistica, FNr_Volume, FCodigo_Barra,
                    FVolumeItensLogistica)

struct TLogistica {
    std::string FCd_Logistica;
    std::string FTipo_Venda;
    std::string FNr_Venda;
    std::string FStatus;
    std::string FTipo;
    std::string FCd_Cliente;
    std::string FNreg_Endereco;
    std::string FCd_Transportadora;
    std::string FCd_Romaneio;
    std::string FNr_Nota;
    std::string FDt_Designacao;
    std::string FObs_Designacao;
    std::string FCd_Retirada;
    std::string FQtd_Registro;
    std::string FLatitude;
    std::string FLongitude;
    std::string FCd_Fornecedor;
    std::string FObs_Entrega;
    std::string FAssinatura_Romaneio;
    std::string FAssinatura_Imagem;
    std::string FDt_Entrega;
    // The three vectors start empty, so a default-constructed delivery has no items, photos or
    // volumes.
    std::vector<TItensLogistica> FItensLogistica;
    std::vector<TLogisticaFoto> FLogisticaFoto;
    std::vector<TVolumeLogistica> FVolumeLogistica;

    // Defaulted equality walks every string and all three vectors element by element, comparing
    // the whole nested tree.
    bool operator==(const TLogistica&) const = default;
};
// All twenty-four members are named; keep this list matching the struct when members change.
DERO_TRANSFER_CLASS(utLogistica, TLogistica, FCd_Logistica, FTipo_Venda, FNr_Venda, FStatus, FTipo,
                    FCd_Cliente, FNreg_Endereco, FCd_Transportadora, FCd_Romaneio, FNr_Nota,
                    FDt_Designacao, FObs_Designacao, FCd_Retirada, FQtd_Registro, FLatitude,
                    FLongitude, FCd_Fornecedor, FObs_Entrega, FAssinatura_Romaneio,
                    FAssinatura_Imagem, FDt_Entrega, FItensLogistica, FLogisticaFoto,
                    FVolumeLogistica)

struct TListaLogistica {
    std::vector<TLogistica> FListaLogistica;

    bool operator==(const TListaLogistica&) const = default;
};
DERO_TRANSFER_CLASS(utLogistica, TListaLogistica, FListaLogistica)

// The list in its JSON envelope; no list gives "null".
std::string LogisticaToJSON(const TListaLogistica& list);
std::string LogisticaToJSON(const std::optional<TListaLogistica>& list);

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaLogistica>(value)).
std::optional<TListaLogistica> JSONToLogistica(std::string_view text,
                                               const ReadOptions& options = {});

}  // namespace dero::transfer
