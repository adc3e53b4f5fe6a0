/*
 * Declares the incoming list as nested plain structs. TListaColetaConferido holds TColetaConferido
 * entries, each owning five child lists, and every scalar member is a std::string.
 * JSONToColetaConferido is the only function declared here, and it reads the whole tree through
 * from_json.
 */
#pragma once

// utColetaConferido: carries the check of collections: item statuses, classifications, notes and
// photos (upload). Received by SincronizarColeta.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

struct TFotoColetaConferido {
    std::string FDt_Foto;
    // FFoto is plain text like every other member. The whole document, photos included, must fit
    // in ReadOptions::max_bytes, which is 64 MiB by default.
    std::string FFoto;
    std::string FCd_Item_Coleta_Reciclado;

    bool operator==(const TFotoColetaConferido&) const = default;
};
DERO_TRANSFER_CLASS(utColetaConferido, TFotoColetaConferido, FDt_Foto, FFoto,
                    FCd_Item_Coleta_Reciclado)

struct TItemColetaConferido {
    std::string FCd_Item;
    std::string FStatus;

    bool operator==(const TItemColetaConferido&) const = default;
};
DERO_TRANSFER_CLASS(utColetaConferido, TItemColetaConferido, FCd_Item, FStatus)

struct TItemColetaRecClass {
    std::string FCd_Item;
    std::string FCd_Coleta_Tipo_Classificacao;

    bool operator==(const TItemColetaRecClass&) const = default;
};
DERO_TRANSFER_CLASS(utColetaConferido, TItemColetaRecClass, FCd_Item, FCd_Coleta_Tipo_Classificacao)

struct TColetaObservacaoReciclado {
    std::string FObservacao;
    std::string FDt_Observacao;
    std::string FCd_Operador;
    std::string FCd_Produto;
    std::string FCd_Coleta_Nota_Classificacao;
    std::string FCd_Item_Coleta_Reciclado;

    bool operator==(const TColetaObservacaoReciclado&) const = default;
};
DERO_TRANSFER_CLASS(utColetaConferido, TColetaObservacaoReciclado, FObservacao, FDt_Observacao,
                    FCd_Operador, FCd_Produto, FCd_Coleta_Nota_Classificacao,
                    FCd_Item_Coleta_Reciclado)

struct TColetaObservacaoResiduo {
    std::string FObservacao;
    std::string FDt_Observacao;
    std::string FCd_Operador;
    std::string FCd_Coleta;

    bool operator==(const TColetaObservacaoResiduo&) const = default;
};
DERO_TRANSFER_CLASS(utColetaConferido, TColetaObservacaoResiduo, FObservacao, FDt_Observacao,
                    FCd_Operador, FCd_Coleta)

struct TColetaConferido {
    // Text members accept JSON numbers and Booleans as their text, so a code sent as 12 reads as
    // "12".
    std::string FCd_Coleta;
    std::string FTipo;
    std::string FConfere_Peso_Nota;
    // Each of these lists stays empty when its member is missing or null in the text. An element
    // may also be a ref to an earlier object, which the reader copies in.
    std::vector<TFotoColetaConferido> FFotoColetaConferido;
    std::vector<TItemColetaConferido> FItemColetaConferido;
    std::vector<TItemColetaRecClass> FItemColetaRecClass;
    std::vector<TColetaObservacaoReciclado> FColetaObservacaoReciclado;
    std::vector<TColetaObservacaoResiduo> FColetaObservacaoResiduo;

    // Defaulted equality compares members in order, including all five vectors element by element.
    bool operator==(const TColetaConferido&) const = default;
};
DERO_TRANSFER_CLASS(utColetaConferido, TColetaConferido, FCd_Coleta, FTipo, FConfere_Peso_Nota,
                    FFotoColetaConferido, FItemColetaConferido, FItemColetaRecClass,
                    FColetaObservacaoReciclado, FColetaObservacaoResiduo)

struct TListaColetaConferido {
    // The root envelope's type must name this class, or reading fails as InvalidCast. Mismatches
    // deeper in the tree fail as Conversion.
    std::vector<TColetaConferido> FListaColetaConferido;

    bool operator==(const TListaColetaConferido&) const = default;
};
DERO_TRANSFER_CLASS(utColetaConferido, TListaColetaConferido, FListaColetaConferido)

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaColetaConferido>(value)).
std::optional<TListaColetaConferido> JSONToColetaConferido(std::string_view text,
                                                           const ReadOptions& options = {});

}  // namespace dero::transfer
