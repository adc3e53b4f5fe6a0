// DesignaLogisticaTransportadora: a carrier takes deliveries for itself by
// a key: a volume label, a document number or a delivery code.

#include <algorithm>
#include <charconv>
#include <string>

#include "db/connection.hpp"
#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/deliveries/uploads.hpp"

namespace dero::methods::deliveries {

namespace {

// The deliveries a prefix finds, and the answers.
struct KeyKind {
    std::string_view prefix;
    const char* lookup;  // with :CODIGO and, where it has one, :SEQUENCIA
    std::string_view found;
    std::string_view missing;
    bool numeric = true;  // the code is compared with a number column
};

constexpr KeyKind kKinds[] = {
    {"VL", "SELECT CD_LOGISTICA FROM VOLUME_LOGISTICA WHERE CODIGO_BARRA = :CODIGO",
     "0Volume designado com sucesso", "1Volume não encontrado para designação", false},
    {"OR",
     "SELECT CD_LOGISTICA FROM LOGISTICA WHERE TIPO_VENDA = 'O' AND CD_SEQ = :SEQUENCIA AND "
     "NR_VENDA = :CODIGO AND DT_DESIGNACAO IS NULL AND STATUS = 'P'",
     "0Orçamento designado com sucesso", "1Orçamento não encontrado para designação"},
    {"VB",
     "SELECT CD_LOGISTICA FROM LOGISTICA WHERE TIPO_VENDA = 'V' AND CD_SEQ = 0 AND "
     "NR_VENDA = :CODIGO AND DT_DESIGNACAO IS NULL AND STATUS = 'P'",
     "0Venda balcão designado com sucesso", "1Venda balcão não encontrada para designação"},
    {"TR",
     "SELECT CD_LOGISTICA FROM LOGISTICA WHERE TIPO_VENDA = 'T' AND CD_SEQ = 0 AND "
     "NR_VENDA = :CODIGO AND DT_DESIGNACAO IS NULL AND STATUS = 'P'",
     "0Transferência designada com sucesso", "1Transferência não encontrada para designação"},
    {"LO", "SELECT CD_LOGISTICA FROM LOGISTICA WHERE CD_LOGISTICA = :CODIGO",
     "0Logística designada com sucesso", "1Logística não encontrada para designação"},
};

// Any other prefix ("RS" included: it has answers but nothing to look up)
// finds nothing, and is answered as a delivery code.
constexpr std::string_view kNotFound = "1Logística não encontrada para designação";

bool digits_only(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Characters 3 and 4 of the key: a decimal integer, sign allowed.
std::int64_t version_of(std::string_view vChave) {
    std::string_view digits = vChave.size() >= 4 ? vChave.substr(2, 2) : std::string_view{};
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw Error(ErrorKind::BadArgument,
                    "Chave de designação malformada: '" + log::client_text(vChave) +
                        "' (os caracteres 3 e 4 devem ser a sequência, em dígitos)");
    return value;
}

}  // namespace

std::string DesignaLogisticaTransportadora(ServerModule& module, std::string_view vCdTransportadora,
                                           std::string_view vChave) {
    const std::int64_t sequencia = version_of(vChave);
    const std::string_view prefix = vChave.substr(0, 2);
    const std::string codigo(vChave.substr(4));
    for (const KeyKind& kind : kKinds) {
        if (kind.prefix != prefix)
            continue;
        // A code that is no number names no document or delivery (rather
        // than the database's conversion error).
        if (kind.numeric && !digits_only(codigo))
            return std::string(kind.missing);
        db::Binds binds{{"TRANSPORTADORA", db::Value(std::string(vCdTransportadora))},
                        {"CODIGO", db::Value(codigo)}};
        if (prefix == "OR")
            binds.push_back({"SEQUENCIA", db::Value(sequencia)});
        // The update finds its deliveries itself, so that of two carriers
        // taking the same delivery at once only one hears it designated.
        const std::int64_t designated = module.connection().execute(
            "UPDATE LOGISTICA SET DT_DESIGNACAO = SYSDATE, CD_TRANSPORTADORA = :TRANSPORTADORA,"
            " STATUS = 'D', OBS_DESIG = 'Designado através do aplicativo QUIRA Logística'"
            " WHERE CD_LOGISTICA IN (" +
                std::string(kind.lookup) + ")",
            binds);
        return std::string(designated > 0 ? kind.found : kind.missing);
    }
    return std::string(kNotFound);
}

}  // namespace dero::methods::deliveries
