#pragma once

// The two queries of the quotation report (the header row and the printed
// lines) and the total of the proposal, all with the quotation number bound.

#include <cstdint>

#include "db/connection.hpp"
#include "reports/quotation.hpp"

namespace dero::methods::orders {

// The pieces of the proposal's total, each rounded by the database's ABNT
// rounding to two decimals as it is summed. Product lines count when not
// rejected; a quotation without such lines or services has zeros here.
struct ProposalSums {
    double pecas_acres = 0;  // lines at agency or unit price, surcharge, less discount
    double servicos = 0;     // services not rejected, less their discount
    double icms_sub = 0;
    double ipi = 0;
    double icms_zf = 0;  // free-zone exemptions, subtracted
    double pis_zf = 0;
    double cofins_zf = 0;

    // Products + services + ICMS substitution + IPI - free-zone ICMS, PIS and
    // COFINS. Freight is not part of it.
    double total() const {
        return pecas_acres + servicos + icms_sub + ipi - icms_zf - pis_zf - cofins_zf;
    }
};

ProposalSums proposal_sums(db::Connection& connection, std::int32_t cd_cotacao);

// The quotation as the report prints it. Throws dero::Error (BadArgument)
// naming the quotation when it has no header row: unknown number, or its
// customer address, payment form, payment type or company missing.
reports::Quotation read_quotation(db::Connection& connection, std::int32_t cd_cotacao);

}  // namespace dero::methods::orders
