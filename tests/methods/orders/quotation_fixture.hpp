#pragma once

// The order tests' database with quotations written row by row: a header
// for customer 900001 (address, payment form and type, company 901) and
// product lines, services and composite-product shares as a test describes
// them.

#include <optional>
#include <string>
#include <vector>

#include "methods/orders/order_fixture.hpp"

namespace dero::methods::orders::test {

// One PECAS_COTACAO row; absent values are NULL.
struct Peca {
    std::string produto = "T-1";
    std::optional<double> quantidade = 1, unitario = 10, agenciamento, desconto, acrescimo;
    std::optional<double> total_liquido, ipi, icms, icms_sub, pis, cofins;
    std::string icms_zf = "N", pis_zf = "N", cofins_zf = "N", rejeitado = "N";
    // Shares of a composite product (ITENS_VENDA_COMPOSTO, 'COT').
    struct Share {
        std::optional<double> ipi, icms, icms_sub, pis, cofins;
        std::string tipo_venda = "COT";
    };
    std::vector<Share> shares;
};

struct Servico {
    std::optional<double> total = 50, desconto = 0;
    std::string rejeitado = "N";
};

class QuotationDatabase : public OrderDatabase {
  protected:
    QuotationDatabase();

    // Writes quotation `code` with its lines (sequence 1, 2, ... in the
    // order given) and services.
    void add_quotation(std::int32_t code, const std::vector<Peca>& pecas,
                       const std::vector<Servico>& servicos = {});

  private:
    std::int64_t next_nreg_ = 990001;
};

}  // namespace dero::methods::orders::test
