#pragma once

// Rows of goods receiving for the tests, on a demo database whose own
// entries are removed first: supplier 9901, stock locations 931 and 932 of
// companies 931 and 932, unit "RX" and three products with different lot
// flags:
//   R-Z "Zimbro"   lot flags NULL
//   R-A "Abacaxi"  lots, automatic lots, expiry required
//   R-M "Manga"    lots typed on the handheld

#include <cstdint>
#include <string>

#include "db/connection.hpp"

namespace dero::methods::receiving::test {

class ReceivingRows {
  public:
    explicit ReceivingRows(db::Connection& db);

    // An entry of supplier 9901; flags as ENTRADA_ESTOQUE stores them.
    void entry(std::int64_t nr, std::int64_t estoque = 931, const char* encerrado = "N",
               const char* cancelado = "N");
    // A line; QTD_ESPELHO -1 awaits its check.
    void line(std::int64_t nreg, std::int64_t nr, const std::string& produto, double quantidade,
              double espelho = -1);

  private:
    db::Connection& db_;
};

}  // namespace dero::methods::receiving::test
