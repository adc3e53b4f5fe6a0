/*
 * Returns an upper-cased copy, byte by byte; the unsigned char cast keeps bytes above 127 valid
 * input for std::toupper.
 */
#include "db/sqlite/names.hpp"

#include <cctype>

namespace dero::db::sqlite::engine {

std::string upper_name(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace dero::db::sqlite::engine
