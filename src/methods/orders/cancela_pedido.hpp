#pragma once

// Cancelling a document written earlier (or giving it a cancellation
// status), and one movement of a serialised stock unit: thin wrappers around
// the database's procedures that report failure through their result and
// the log, never by raising a database error.

#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::orders {

// True when the procedure accepted the cancellation. A refusal (its error
// output) or a database error is logged and gives False; other errors reach
// the caller. Runs in the connection's automatic commit.
bool CancelaPedido(server::session::ServerModule& module, std::string_view vTipo,
                   std::string_view vCodigo, std::string_view vSeq, std::string_view vStatus,
                   std::string_view vOperador, std::string_view vObservacao);

// The arguments of one serial-number movement, all texts. Those marked
// "optional" go to the procedure as null when empty.
struct MovimentoNumeroSerie {
    std::string vNREG_NUMERO_SERIE;
    std::string vTIPO_MOV;  // "S" out of stock, "E" back in
    std::string vID;
    std::string vCD_ESTOQUE;
    std::string vCD_CLIENTE;  // optional
    std::string vCHAVE;
    std::string vSEQUENCIA;
    std::string vTIPO;
    std::string vCD_OPERADOR;
    std::string vOBSERVACAO;
    std::string vNR_LOTE;                   // optional
    std::string vNREG_CONF;                 // optional
    std::string vCD_ITENS_PROD;             // optional
    std::string vNREG_ENDERECAMENTO;        // optional
    std::string vNREG_ENDERECAMENTO_SAIDA;  // optional
    std::string vCD_OPERADOR_SAIDA_CTL;     // optional
    std::string vCHAVE_DEST_CTL;            // optional
    std::string vSEQ_DEST_CTL;              // optional
};

// Records the movement on `vConexao`, inside whatever transaction the caller
// has open there (left to the caller also when the movement fails). True
// when the procedure completed; a database error is logged and gives False.
bool F_Movimenta_Numero_de_Serie(server::session::ServerModule& module, db::Connection& vConexao,
                                 const MovimentoNumeroSerie& movimento);

}  // namespace dero::methods::orders
