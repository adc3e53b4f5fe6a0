#pragma once

// Drawing laid-out pages (layout.hpp) with cairo: a PDF document, or one
// page as a PNG picture (previews and checks of what a page looks like).
//
// Text is set in one face (Liberation Sans, regular and bold), embedded in
// the PDF as subsets. The face must be the one named: when the system's font
// configuration would substitute another one, which would move every text,
// rendering fails instead. A picture that cannot be read leaves its box
// empty and is reported through `note`; it never fails the document.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/layout.hpp"

namespace dero::reports {

struct RenderOptions {
    std::string family = "Liberation Sans";
    // Document information of the PDF.
    std::string author = "FastReport";
    std::string subject = "FastReport PDF export";
    std::string title;
    std::function<void(std::string_view)> note;  // pictures that could not be drawn
};

// Throws dero::Error (Internal) when the face cannot be found or cairo fails.
std::vector<std::uint8_t> render_pdf(const std::vector<Page>& pages,
                                     const RenderOptions& options = {});

// The page on white at `dpi` pixels per inch, as PNG bytes.
std::vector<std::uint8_t> render_png(const Page& page, double dpi,
                                     const RenderOptions& options = {});

}  // namespace dero::reports
