#pragma once

// The server module's small routines: remote utilities (echo, reverse, phone
// formatting, the log line) and the helpers other methods use (next value of
// a sequence, a system parameter, lot codes, Base64 decoding, emptying a
// picture folder).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/path_map.hpp"
#include "server/rpc/method_table.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::shared {

using server::session::ServerModule;

std::string EchoString(std::string_view Value);
// The characters (not bytes) of `Value` in reverse order.
std::string ReverseString(std::string_view Value);
// "(area) prefix-suffix" from a phone number, character by character.
std::string FormataFone(std::string_view Fone, std::string_view Area);
// Appends one line to the log through the module's writer.
void P_Gera_Log(ServerModule& module, std::string_view vErro);

// The next value of a database sequence, as text. Throws a BadArgument
// dero::Error for a name that is not a sequence name, and the database error of a
// sequence that does not exist.
std::string ProximoCodigo(ServerModule& module, std::string_view vSequence);

// A row the parameter check adds to a caller's screen table.
struct ParametroTelaRow {
    std::string parametro;  // "Novo" or "Antigo"
    std::string chave;
    std::string ds_parametro;
    std::string valor;
};
using ParametroTela = std::vector<ParametroTelaRow>;

// The value of a system parameter: from PARAMETRO by key (VALOR_LONGO when
// filled, else VALOR), or with `Par_Antigo` the column of that name in the
// one-row PARAMETROS table. A missing parameter gives "" and one of the two
// error texts in the log.
std::string Checa_Parametro(ServerModule& module, std::string_view Parametro, bool Par_Antigo,
                            ParametroTela* vCDSParametroTela = nullptr);

// A lot code: the lot mask with every SIGLA replaced, in SIGLA order, by the
// value its formula gives for the product. When a formula fails, the error is
// logged and the lot text built so far is returned.
std::string F_Gera_Lote(ServerModule& module, std::string_view CodProduto);

// How a lot code ends when the mask cannot give a whole one.
enum class LotMask {
    Lenient,  // as F_Gera_Lote: the error logged, the text built so far returned
    Strict,   // a failing formula's error raised; an empty code raised as an error
};

// Lot codes for any number of products: the mask (MASCARA_LOTE) and its
// elements (LOTE_MASCARA) are read once; every code runs the elements'
// formulas for its product and replaces each SIGLA, in SIGLA order, by its
// value, as F_Gera_Lote does.
class LotCoder {
  public:
    LotCoder(ServerModule& module, LotMask mode);
    std::string code(std::string_view CodProduto);

  private:
    struct Element {
        std::string sigla;
        std::string formula;
    };
    ServerModule& module_;
    LotMask mode_;
    std::string mask_;
    std::vector<Element> elements_;
    std::string read_error_;  // lenient: the elements could not be read
};

// The bytes of a Base64 text (standard alphabet, "=" padding; line breaks and
// blanks ignored). nullopt when the text is not Base64.
std::optional<std::vector<std::uint8_t>> DecodeFile(std::string_view base64);

// Deletes every file directly in the folder (sub-folders are not entered;
// what cannot be deleted stays). The folder is named as the suite stores it
// and reaches the disk through the path map (a relative one is taken from the
// working folder); a folder outside the working folder, or one the map does
// not place on this host, is left alone.
void RemoveArquivo(ServerModule& module, std::string_view vCaminho);
void RemoveArquivo(const std::filesystem::path& working_folder, std::string_view vCaminho,
                   const paths::PathMap& map = paths::PathMap{});
// RemoveArquivo as a remote client may call it: only a folder strictly inside
// the picture copy root (links and ".." resolved) is emptied; any other path
// is refused as a bad argument and nothing is touched.
void RemoveArquivoRemoto(ServerModule& module, std::string_view vCaminho);

// Attaches the remote ones to their rows of the interface.
void bind_small_routines(server::rpc::MethodTable& table);

}  // namespace dero::methods::shared
