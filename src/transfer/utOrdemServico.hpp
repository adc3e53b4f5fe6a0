/*
 * Declares the records for service orders as one tree: a list of orders, each order holding
 * appropriations and photos, and each appropriation holding its worked intervals. Every scalar is
 * a std::string, so times, dates, coordinates and quantities pass through these types as text with
 * no conversion. Each struct has a defaulted ==, which compares members in order and nested
 * vectors element by element, and is listed with DERO_TRANSFER_CLASS. OrdemServicoToJSON writes
 * the tree and JSONToOrdemServico reads it back, so the same types serve both directions.
 */
#pragma once

// utOrdemServico: carries service lines assigned to a technician with appropriations, worked
// intervals and photos (download and upload). Sent by GetJSONListaOrdemServico. Received by
// SincronizarApropriacao.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

// One worked interval of an appropriation: start and end times, a note and the coordinates at each
// end, all kept as text.
struct TOrdemServicoHora {
    std::string FCd_Ordem_Servico_Hora;
    std::string FNreg_Mobile;
    std::string FHora_Inicio;
    std::string FHora_Fim;
    std::string FObservacao;
    std::string FLatitude_Ini;
    std::string FLongitude_Ini;
    std::string FLatitude_Fim;
    std::string FLongitude_Fim;

    bool operator==(const TOrdemServicoHora&) const = default;
};
// Lists all nine members in the order they are declared; a member added to the struct is not
// listed here unless it is added by hand.
DERO_TRANSFER_CLASS(utOrdemServico, TOrdemServicoHora, FCd_Ordem_Servico_Hora, FNreg_Mobile,
                    FHora_Inicio, FHora_Fim, FObservacao, FLatitude_Ini, FLongitude_Ini,
                    FLatitude_Fim, FLongitude_Fim)

struct TOrdemServicoApropriado {
    std::string FCd_Serv_Apro_Orc;
    std::string FCd_Operador;
    std::string FDt_Ini_Prev;
    std::string FDt_Fim_Prev;
    std::string FDt_Ini_Real;
    std::string FDt_Fim_Real;
    std::string FStatus;
    std::string FObservacao_Operador;
    // Intervals belonging to this appropriation, nested one level below it.
    std::vector<TOrdemServicoHora> FOrdemServicoHora;

    bool operator==(const TOrdemServicoApropriado&) const = default;
};
DERO_TRANSFER_CLASS(utOrdemServico, TOrdemServicoApropriado, FCd_Serv_Apro_Orc, FCd_Operador,
                    FDt_Ini_Prev, FDt_Fim_Prev, FDt_Ini_Real, FDt_Fim_Real, FStatus,
                    FObservacao_Operador, FOrdemServicoHora)

struct TOrdemServicoFoto {
    std::string FImagem;
    std::string FDataFoto;
    std::string FLatitude;
    std::string FLongitude;

    bool operator==(const TOrdemServicoFoto&) const = default;
};
DERO_TRANSFER_CLASS(utOrdemServico, TOrdemServicoFoto, FImagem, FDataFoto, FLatitude, FLongitude)

struct TOrdemServico {
    std::string FNreg;
    std::string FTipo;
    std::string FCd_Cotacao;
    std::string FCd_Sequencia;
    std::string FCd_Servico;
    std::string FNo_Servico;
    std::string FCd_Cliente;
    std::string FNo_Cliente;
    std::string FCd_Indice;
    std::string FNo_Indice;
    std::string FQtd_Horas;
    std::string FQtd_Horas_Tratada;
    std::string FObservacao;
    std::string FPlaca;
    std::string FQtd_Registro;
    std::string FImagem_Assinatura;
    std::string FCodigo_Mobile;
    std::string FCd_Numero_Serie;
    std::string FMarca;
    std::string FDefeito;
    std::string FDt_Previsao;
    std::string FNo_Contato;
    std::string FTelefone;
    std::string FEndereco;
    std::string FApropriado_Outro_Operador;
    // Each appropriation carries its own interval vector, so an order nests three levels deep:
    // order, appropriation, interval.
    std::vector<TOrdemServicoApropriado> FOrdemServicoApropriado;
    // Photos hang directly off the order, not off an appropriation.
    std::vector<TOrdemServicoFoto> FOrdemServicoFoto;

    bool operator==(const TOrdemServico&) const = default;
};
// Lists all 27 members, with the two vectors last, matching the declaration order.
DERO_TRANSFER_CLASS(utOrdemServico, TOrdemServico, FNreg, FTipo, FCd_Cotacao, FCd_Sequencia,
                    FCd_Servico, FNo_Servico, FCd_Cliente, FNo_Cliente, FCd_Indice, FNo_Indice,
                    FQtd_Horas, FQtd_Horas_Tratada, FObservacao, FPlaca, FQtd_Registro,
                    FImagem_Assinatura, FCodigo_Mobile, FCd_Numero_Serie, FMarca, FDefeito,
                    FDt_Previsao, FNo_Contato, FTelefone, FEndereco, FApropriado_Outro_Operador,
                    FOrdemServicoApropriado, FOrdemServicoFoto)

struct TListaOrdemServico {
    // The outermost type, whose single member is the vector of orders.
    std::vector<TOrdemServico> FListaOrdemServico;

    bool operator==(const TListaOrdemServico&) const = default;
};
DERO_TRANSFER_CLASS(utOrdemServico, TListaOrdemServico, FListaOrdemServico)

// The list in its JSON envelope; no list gives "null".
std::string OrdemServicoToJSON(const TListaOrdemServico& list);
std::string OrdemServicoToJSON(const std::optional<TListaOrdemServico>& list);

// The list read from its JSON envelope; JSON null gives no list. Throws
// ReadError naming the JSON path of the fault; json_reader.hpp tells what is accepted
// (and reads a parsed boost::json::value: from_json<TListaOrdemServico>(value)).
std::optional<TListaOrdemServico> JSONToOrdemServico(std::string_view text,
                                                     const ReadOptions& options = {});

}  // namespace dero::transfer
