/*
 * Turns database Values into BindPlans that say how each ODPI-C variable is created and filled,
 * and matches a statement's placeholders to its binds. statement_bind types a bind by the value
 * alone, while parameter_bind types it by a procedure parameter's declared type after normalising
 * it, and sizes OUT buffers to kMaxPlainBind. Both rely on the same builders for text, raw, number
 * and date plans, and each builder leaves is_null set for NULL or empty input, so Oracle receives
 * NULL. assign_binds gives, for each placeholder, the index of the bind that feeds it.
 */
#include "db/oracle/bind_values.hpp"

#include <strings.h>

#include <algorithm>
#include <string_view>

#include "db/error.hpp"
#include "db/oracle/values.hpp"

namespace dero::db::oracle {

namespace {

// Longest RAW bound as RAW in SQL.
constexpr std::size_t kMaxSqlRaw = 2000;

// Builds a VARCHAR or NVARCHAR plan. Empty text stays NULL but still gets a buffer of 1 byte, or
// kMaxPlainBind when an OUT value must fit. Text longer than max_plain becomes LONG with size 0.
// Otherwise the size grows to the text's length, so "abc" as input gets 3 and as output keeps
// 32767.
BindPlan text_bind(std::string text, bool output, std::size_t max_plain, bool national) {
    BindPlan plan;
    plan.oracle_type = national ? DPI_ORACLE_TYPE_NVARCHAR : DPI_ORACLE_TYPE_VARCHAR;
    plan.size = output ? kMaxPlainBind : 1;
    if (text.empty())
        return plan;
    if (text.size() > max_plain) {
        plan.oracle_type = national ? DPI_ORACLE_TYPE_LONG_NVARCHAR : DPI_ORACLE_TYPE_LONG_VARCHAR;
        plan.size = 0;
    } else {
        plan.size = std::max<std::uint32_t>(plan.size, static_cast<std::uint32_t>(text.size()));
    }
    plan.is_null = false;
    plan.bytes = std::move(text);
    return plan;
}

// Sizes bytes the same way text_bind sizes text; a null pointer binds NULL, just like empty bytes.
BindPlan raw_bind(const Blob* bytes, bool output, std::size_t max_plain) {
    BindPlan plan;
    plan.oracle_type = DPI_ORACLE_TYPE_RAW;
    plan.size = output ? kMaxPlainBind : 1;
    if (!bytes || bytes->empty())
        return plan;
    if (bytes->size() > max_plain) {
        plan.oracle_type = DPI_ORACLE_TYPE_LONG_RAW;
        plan.size = 0;
    } else {
        plan.size = std::max<std::uint32_t>(plan.size, static_cast<std::uint32_t>(bytes->size()));
    }
    plan.is_null = false;
    plan.bytes.assign(bytes->begin(), bytes->end());
    return plan;
}

// A value for a NUMBER bind as exact decimal text.
std::string number_text(const Value& value) {
    switch (value.type()) {
        case Type::Integer:
            return std::to_string(value.as_integer());
        case Type::Number:
            return number_to_text(value.as_number());
        case Type::Text: {
            // Whole texts keep every digit; decimal texts use the regional separator.
            try {
                return std::to_string(value.as_integer());
            } catch (const DatabaseError&) {
                return number_to_text(value.as_number());
            }
        }
        default:
            return number_to_text(value.as_number());  // throws the reading error
    }
}

// The NUMBER value travels as decimal text (BYTES native type) with size 0. NULL values and empty
// texts leave the plan NULL before number_text is called, so an empty text never reaches the
// numeric conversion.
BindPlan number_bind(const Value& value) {
    BindPlan plan;
    plan.oracle_type = DPI_ORACLE_TYPE_NUMBER;
    plan.native_type = DPI_NATIVE_TYPE_BYTES;
    plan.size = 0;
    if (value.is_null() || (value.type() == Type::Text && value.text_ref().empty()))
        return plan;
    plan.bytes = number_text(value);
    plan.is_null = false;
    return plan;
}

// The caller picks the Oracle type (DATE or TIMESTAMP), and the value travels as a dpiTimestamp;
// NULL or empty text gives a NULL bind.
BindPlan date_bind(const Value& value, dpiOracleTypeNum type) {
    BindPlan plan;
    plan.oracle_type = type;
    plan.native_type = DPI_NATIVE_TYPE_TIMESTAMP;
    plan.size = 0;
    if (value.is_null() || (value.type() == Type::Text && value.text_ref().empty()))
        return plan;
    plan.timestamp = to_timestamp(value.as_date_time());
    plan.is_null = false;
    return plan;
}

// Upper-cases ASCII letters only, so the result does not depend on the locale.
std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// ALL_ARGUMENTS spells some types as PL/SQL sees them ("PL/SQL PLS INTEGER",
// "PL/SQL BOOLEAN", "LONG RAW"): upper case, without the "PL/SQL " prefix,
// words joined by '_'.
std::string normalised_type(std::string_view declared) {
    std::string type = upper(declared);
    if (starts_with(type, "PL/SQL "))
        type.erase(0, 7);
    for (auto& c : type)
        if (c == ' ')
            c = '_';
    return type;
}

}  // namespace

BindPlan statement_bind(const Value& value) {
    switch (value.type()) {
        case Type::Null:
            // NULL binds as a one-byte VARCHAR with is_null set.
            return text_bind({}, false, kMaxPlainBind, false);
        case Type::Integer: {
            BindPlan plan;
            plan.oracle_type = DPI_ORACLE_TYPE_NUMBER;
            // Integers travel as native int64, with no conversion to text.
            plan.native_type = DPI_NATIVE_TYPE_INT64;
            plan.size = 0;
            plan.is_null = false;
            plan.integer = value.as_integer();
            return plan;
        }
        case Type::Number:
            return number_bind(value);
        // Bound as VARCHAR up to the longest VARCHAR2 (a LONG bind is refused
        // by VARCHAR2 columns, ORA-01461, however long they are declared);
        // the client turns a long VARCHAR into what a LOB column takes.
        case Type::Text:
            return text_bind(value.text_ref(), false, kMaxPlainBind, false);
        // Always DATE: compared with a DATE column, a TIMESTAMP bind turns
        // the column's values into timestamps and its index goes unused.
        case Type::DateTime:
            return date_bind(value, DPI_ORACLE_TYPE_DATE);
        case Type::Binary:
            // Bytes longer than kMaxSqlRaw (2000) become LONG RAW; up to 2000 they stay RAW, sized
            // to their length.
            return raw_bind(&value.blob_ref(), false, kMaxSqlRaw);
    }
    // Reached only for a type the switch does not list; the default plan is a NULL one-byte
    // VARCHAR.
    return {};
}

BindPlan parameter_bind(const ProcedureParameter& parameter, const Value& value) {
    // For OUT and IN OUT parameters the buffer must be large enough for what the procedure writes
    // back.
    const bool output = parameter.direction != Direction::In;
    // An OUT-only parameter receives nothing from the caller.
    const Value in = parameter.direction == Direction::Out ? Value() : value;
    const std::string type = normalised_type(parameter.type);

    if (type == "NUMBER" || type == "FLOAT" || type == "INTEGER" || type == "DECIMAL" ||
        type == "SMALLINT" || type == "REAL" || type == "DOUBLE_PRECISION" ||
        type == "BINARY_INTEGER" || type == "PLS_INTEGER" || type == "NATURAL" ||
        type == "NATURALN" || type == "POSITIVE" || type == "POSITIVEN" || type == "SIGNTYPE" ||
        type == "SIMPLE_INTEGER")
        return number_bind(in);
    if (type == "BINARY_FLOAT" || type == "BINARY_DOUBLE") {
        BindPlan plan;
        plan.oracle_type = DPI_ORACLE_TYPE_NATIVE_DOUBLE;
        plan.native_type = DPI_NATIVE_TYPE_DOUBLE;
        plan.size = 0;
        if (!in.is_null() && !(in.type() == Type::Text && in.text_ref().empty())) {
            plan.real = in.as_number();
            plan.is_null = false;
        }
        return plan;
    }
    if (type == "VARCHAR2" || type == "VARCHAR" || type == "CHAR" || type == "LONG" ||
        type == "ROWID" || type == "UROWID" || type == "NVARCHAR2" || type == "NCHAR") {
        std::string text = in.is_null() ? std::string() : in.to_text();
        // Only NVARCHAR2 and NCHAR in this list start with 'N', so the first letter picks the
        // national character set.
        return text_bind(std::move(text), output, kMaxPlainBind, type[0] == 'N');
    }
    if (type == "CLOB" || type == "NCLOB") {
        // A max_plain of 0 sends any non-empty text as LONG. The type and size are set again after
        // the call, because text_bind returns a NULL or empty value as plain VARCHAR.
        BindPlan plan =
            text_bind(in.is_null() ? std::string() : in.to_text(), output, 0, type == "NCLOB");
        plan.oracle_type =
            type == "NCLOB" ? DPI_ORACLE_TYPE_LONG_NVARCHAR : DPI_ORACLE_TYPE_LONG_VARCHAR;
        plan.size = 0;
        return plan;
    }
    if (type == "DATE")
        return date_bind(in, DPI_ORACLE_TYPE_DATE);
    if (starts_with(type, "TIMESTAMP"))
        return date_bind(in, DPI_ORACLE_TYPE_TIMESTAMP);
    if (type == "RAW" || type == "LONG_RAW" || type == "BLOB") {
        Blob bytes;
        // Non-binary values are bound as the bytes of their text form.
        if (in.type() == Type::Binary) {
            bytes = in.blob_ref();
        } else if (!in.is_null()) {
            std::string text = in.to_text();
            bytes.assign(text.begin(), text.end());
        }
        // RAW keeps plain binds up to kMaxPlainBind, while LONG RAW and BLOB are forced to LONG
        // RAW even when the value is empty or short.
        BindPlan plan = raw_bind(&bytes, output, type == "RAW" ? kMaxPlainBind : 0);
        if (type != "RAW") {
            plan.oracle_type = DPI_ORACLE_TYPE_LONG_RAW;
            plan.size = 0;
        }
        return plan;
    }
    if (type == "BOOLEAN") {
        BindPlan plan;
        plan.oracle_type = DPI_ORACLE_TYPE_BOOLEAN;
        plan.native_type = DPI_NATIVE_TYPE_BOOLEAN;
        plan.size = 0;
        if (!in.is_null()) {
            // Any non-zero integer reading counts as TRUE.
            plan.boolean = in.as_integer() != 0;
            plan.is_null = false;
        }
        return plan;
    }
    // Every type not matched above ends here.
    throw DatabaseError("parameter " + parameter.name + " (position " +
                        std::to_string(parameter.position) + ") has type " + parameter.type +
                        ", which procedure calls through this driver cannot pass");
}

// Only the type numbers come from the plan; all other fields stay zeroed.
dpiDataTypeInfo bind_type_info(const BindPlan& plan) {
    dpiDataTypeInfo info{};
    info.oracleTypeNum = plan.oracle_type;
    info.defaultNativeTypeNum = plan.native_type;
    // A NUMBER parameter has no declared scale: whole values read as Integer.
    info.precision = 0;
    info.scale = -127;
    // LONG binds stand for CLOB/BLOB parameters; read them as text and bytes.
    return info;
}

// Example: placeholders ["ID", "NAME"] with binds named "" and "name". ID matches no name, so it
// takes bind 0 positionally. NAME matches bind 1 case-insensitively. The final skip_named then
// moves past bind 1 and no unnamed bind is left over, so the result is [0, 1].
std::vector<std::size_t> assign_binds(const std::vector<std::string>& placeholders,
                                      const Binds& binds) {
    std::vector<std::size_t> out;
    out.reserve(placeholders.size());
    std::size_t next_positional = 0;
    // Moves next_positional past named binds, so unnamed values are taken in order and a named one
    // never fills a positional slot.
    auto skip_named = [&] {
        while (next_positional < binds.size() && !binds[next_positional].name.empty())
            ++next_positional;
    };
    for (const auto& placeholder : placeholders) {
        std::string_view wanted = placeholder;
        if (starts_with(wanted, ":"))
            wanted.remove_prefix(1);
        // binds.size() marks that no named bind matched.
        std::size_t found = binds.size();
        for (std::size_t i = 0; i < binds.size(); ++i) {
            std::string_view name = binds[i].name;
            if (starts_with(name, ":"))
                name.remove_prefix(1);
            // An empty name never matches, so unnamed binds are only ever taken positionally.
            if (!name.empty() && name.size() == wanted.size() &&
                strncasecmp(name.data(), wanted.data(), name.size()) == 0) {
                found = i;
                break;
            }
        }
        if (found == binds.size()) {
            skip_named();
            if (next_positional == binds.size())
                throw DatabaseError("no value given for bind variable :" + std::string(wanted));
            found = next_positional++;
        }
        out.push_back(found);
    }
    // Leftover named binds are allowed; only unused unnamed ones are an error.
    skip_named();
    if (next_positional < binds.size())
        throw DatabaseError("more values given than the statement has bind variables (" +
                            std::to_string(placeholders.size()) + ")");
    return out;
}

}  // namespace dero::db::oracle
