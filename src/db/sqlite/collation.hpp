#pragma once

// The text order of ORDER BY: Oracle's WEST_EUROPEAN linguistic sort, which a
// Brazilian Portuguese session uses (NLS_SORT follows NLS_LANGUAGE), while
// comparisons (=, <, IN, joins) stay binary as with NLS_COMP = BINARY.

#include <sqlite3.h>

#include <string_view>

namespace dero::db::sqlite {

// The name the translator writes after a text ORDER BY key.
inline constexpr std::string_view kLinguisticCollation = "WEST_EUROPEAN";

// Compares two UTF-8 texts the way WEST_EUROPEAN orders them: first by base
// letters (accents and case ignored), then by accents and case, character by
// character, an unaccented lower-case letter first; texts equal so far keep
// their binary order. Negative, zero or positive, as memcmp.
int compare_west_european(std::string_view a, std::string_view b);

// Registers the collation on a connection; throws DatabaseError.
void register_collations(sqlite3* db);

}  // namespace dero::db::sqlite
