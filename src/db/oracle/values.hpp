#pragma once

#include <dpi.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/value.hpp"

namespace dero::db::oracle {

// How Oracle values become the interface's values. Everything here works on
// ODPI-C's own structures and needs no Oracle client.
//
// NUMBER is fetched as text (ODPI-C's exact decimal rendering, independent of
// the session's NLS settings) and becomes an Integer when the column holds
// whole numbers (scale 0, a negative scale, or an unconstrained NUMBER such as
// COUNT(*) or a sequence value) and the value is whole and fits 64 bits;
// otherwise a Number. NUMBER(p,s) with s > 0 and FLOAT always give Numbers.

// The interface's type of a column, from its Oracle metadata. Throws
// DatabaseError for types this driver does not fetch (objects, intervals, ...).
Type column_type(const dpiDataTypeInfo& info);

// Whether the column's whole values are reported as Integer.
bool holds_whole_numbers(const dpiDataTypeInfo& info);

// One fetched (or OUT) value. `native` is how ODPI-C delivered it, `info` the
// column's (or parameter's) Oracle type.
Value to_value(dpiNativeTypeNum native, const dpiData& data, const dpiDataTypeInfo& info);

// Rows fetched per round trip for a select list: ODPI-C allocates that many
// times each column's buffer, so wide rows (long texts, LOBs fetched whole)
// take fewer, and a query that may return at most `max_rows` rows (0 for no
// limit) no more than that and one.
std::uint32_t fetch_array_size(const std::vector<dpiDataTypeInfo>& columns,
                               std::size_t max_rows = 0);

// A NUMBER rendered as text by ODPI-C ("-12.5", "0.001", "42").
Value number_from_text(std::string_view text, bool whole_numbers);

DateTime from_timestamp(const dpiTimestamp& ts);
dpiTimestamp to_timestamp(const DateTime& dt);

// A double as decimal text that Oracle reads back exactly ("0.1", "-2.5",
// "1000000"). Throws DatabaseError for NaN and infinities.
std::string number_to_text(double value);

}  // namespace dero::db::oracle
