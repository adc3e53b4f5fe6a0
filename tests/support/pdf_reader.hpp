#pragma once

// Just enough of a PDF reader for checking what the renderer wrote: its
// streams inflated, the texts it shows and the page count.

#include <cstdint>
#include <string>
#include <vector>

namespace dero::test {

struct PdfContents {
    std::vector<std::string> streams;  // every stream, inflated when compressed
    std::vector<std::string> texts;    // each text-showing operation, as UTF-8
    int pages = 0;
};

// Texts are decoded as single-byte WinAnsi (the simple font subsets the
// renderer uses for Latin text).
PdfContents read_pdf(const std::vector<std::uint8_t>& pdf);

}  // namespace dero::test
