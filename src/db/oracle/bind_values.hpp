#pragma once

#include <dpi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/binds.hpp"
#include "db/procedure.hpp"
#include "db/value.hpp"

namespace dero::db::oracle {

// What one bind variable is made of: the Oracle type ODPI-C creates it with,
// how the value travels, its buffer size and the value itself.
struct BindPlan {
    dpiOracleTypeNum oracle_type = DPI_ORACLE_TYPE_VARCHAR;
    dpiNativeTypeNum native_type = DPI_NATIVE_TYPE_BYTES;
    std::uint32_t size = 1;  // bytes, for VARCHAR and RAW variables
    bool is_null = true;
    std::string bytes;  // BYTES: text, number as decimal text, raw bytes
    std::int64_t integer = 0;
    double real = 0;
    dpiTimestamp timestamp{};
    bool boolean = false;
};

// Largest VARCHAR2/RAW bind ODPI-C keeps in a plain buffer; longer values
// are bound as LONG so that they reach CLOB and BLOB columns.
constexpr std::uint32_t kMaxPlainBind = 32767;

// A bind of a statement, typed by the value alone. Empty text (and empty
// bytes) bind as NULL, as Oracle stores them. Texts are VARCHAR up to
// kMaxPlainBind bytes, LONG above; date-times are DATE (milliseconds are not
// kept: the database's date-times are DATE columns). Decimals travel as NUMBER
// text, so a comparison with a NUMBER column stays exact.
BindPlan statement_bind(const Value& value);

// A bind of a procedure argument, typed by the parameter's declared type and
// sized so that OUT values fit. Throws DatabaseError for parameter types the
// driver cannot pass (cursors, collections, records, objects).
BindPlan parameter_bind(const ProcedureParameter& parameter, const Value& value);

// The type description to read a bind's value back with (OUT parameters).
dpiDataTypeInfo bind_type_info(const BindPlan& plan);

// For each placeholder name of a statement (unique, in order of first
// appearance, as Oracle lists them) the index in `binds` of its value: a bind
// with that name (compared case-insensitively, a leading ':' ignored), or
// else the next bind without a name. Throws DatabaseError when a placeholder
// is left without a value or values without a name are left over. Named binds
// the statement does not use are ignored, so one set of binds can serve the
// variants of a statement built from optional pieces.
std::vector<std::size_t> assign_binds(const std::vector<std::string>& placeholders,
                                      const Binds& binds);

}  // namespace dero::db::oracle
