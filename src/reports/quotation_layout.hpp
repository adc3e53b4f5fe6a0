#pragma once

// The quotation report laid out on A4 pages with 10 mm margins.
//
// Bands, top to bottom: the title (first page only), the column captions
// (every page), one line band per product line, the totals band once after
// the last line (moved whole to the next page when it does not fit), and the
// page footer (print date and time, page number) at the foot of every page.

#include <vector>

#include "regional/date_time.hpp"
#include "reports/layout.hpp"
#include "reports/quotation.hpp"

namespace dero::reports {

inline constexpr double kMargin = 10.0;
inline constexpr double kBandWidth = kPageWidth - 2 * kMargin;  // 190 mm
inline constexpr double kTitleHeight = 37.3;
inline constexpr double kPageHeaderHeight = 8.1;
inline constexpr double kLineHeight = 4.2;
inline constexpr double kTotalsHeight = 33.2;
inline constexpr double kPageFooterHeight = 7.0;

// The pages of the report. Texts use the process's regional formats; the
// pages point into `quotation` (its logo), which must outlive them.
std::vector<Page> lay_out_quotation(const Quotation& quotation, const DateTime& printed_at);

}  // namespace dero::reports
