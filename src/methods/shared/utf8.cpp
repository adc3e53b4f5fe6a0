/*
 * Splits a UTF-8 text into one view per character: the lead byte gives the expected length and
 * each continuation byte is checked. The views point into the caller's text and last only as long
 * as it does.
 */
#include "methods/shared/utf8.hpp"

namespace dero::methods::shared {

std::vector<std::string_view> utf8_characters(std::string_view text) {
    std::vector<std::string_view> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t n = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
        // A sequence cut off by the end of the text, or with a byte that is not a continuation,
        // falls back to one byte.
        if (n > 1) {
            if (i + n > text.size())
                n = 1;
            for (std::size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                    n = 1;
        }
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace dero::methods::shared
