/*
 * Turns a client text into the database value it stands for, so that uploads bind numbers rather
 * than texts for the database to convert.
 */
#include "methods/receiving/client_number.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "db/session_number.hpp"

namespace dero::methods::receiving {

db::Value client_number(std::string_view field, std::string_view text) {
    if (text.empty())
        return {};
    // An empty optional means the text is no number; that case throws, naming the field and
    // quoting the text.
    const auto number = db::session_number(text);
    if (!number)
        throw std::invalid_argument("Valor inválido em " + std::string(field) + ": '" +
                                    std::string(text) + "' não é um número");
    // Whole numbers within 2^53 are exact as integers too.
    if (std::trunc(*number) == *number && std::fabs(*number) < 9007199254740992.0)
        return db::Value(static_cast<std::int64_t>(*number));
    // Fractions, and whole numbers of 2^53 or more, stay floating point: 12.0 becomes the integer
    // 12, while 2.5 is bound as 2.5.
    return db::Value(*number);
}

}  // namespace dero::methods::receiving
