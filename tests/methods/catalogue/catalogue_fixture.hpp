#pragma once

// The catalogue methods bound on a fresh demo database (see list_walk.hpp),
// with helpers to seed rows.

#include <string>
#include <vector>

#include "demo/fixture.hpp"
#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/lists/list_walk.hpp"
#include "regional/date_time.hpp"

namespace dero::methods::catalogue::test {

class CatalogueDatabase : public lists::test::ListWalk {
  protected:
    CatalogueDatabase() { bind_catalogue_methods(table_); }

    // The day the demo data was generated for, moved by `days`.
    static DateTime day(int days) {
        return DateTime::from_julian(demo::Fixture::reference_day().to_julian() + days);
    }
};

}  // namespace dero::methods::catalogue::test
