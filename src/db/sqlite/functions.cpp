/*
 * Implements the Oracle-style built-ins that the embedded SQLite connection calls. A Call reads
 * each argument with Oracle's conversions, where empty text counts as NULL and text is parsed as a
 * number where one is needed, and writes the result back, so NULL handling, numeric typing and
 * error codes stay in one place. Each function below takes a Call. register_oracle_functions hands
 * them to SQLite through add, passing the shared FunctionContext as user data. The number, text
 * and date groups and the collations are registered by their own functions on the same connection.
 */
#include "db/sqlite/functions.hpp"

#include <cmath>
#include <cstdio>

#include "db/error.hpp"
#include "db/sqlite/collation.hpp"
#include "db/sqlite/functions_internal.hpp"

namespace dero::db::sqlite {

namespace fn {

// Shared thrower for arguments that cannot be read as numbers, reported as ORA-01722.
void invalid_number() {
    throw OraError("ORA-01722: invalid number");
}

// Oracle treats '' as NULL, so a zero-length text argument counts as null here just like SQL NULL;
// a zero-length blob does not.
bool Call::null(int i) const {
    sqlite3_value* v = argv_[i];
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return true;
    if (t == SQLITE_TEXT)
        return sqlite3_value_bytes(v) == 0;
    return false;
}

bool Call::any_null() const {
    for (int i = 0; i < argc_; ++i)
        if (null(i))
            return true;
    return false;
}

double Call::number(int i) const {
    sqlite3_value* v = argv_[i];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            auto d =
                parse_number(std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))));
            if (!d)
                invalid_number();
            return *d;
        }
        default:
            invalid_number();
    }
}

// An INTEGER argument is returned exactly, without passing through double. Anything else is
// truncated toward zero: 3.7 gives 3, -3.7 gives -3 and text '12.9' gives 12. The ±9.2e18 bounds
// stay just inside the int64 range, so the cast cannot overflow; NaN fails the check too and
// reports ORA-01426.
std::int64_t Call::integer(int i) const {
    if (storage(i) == SQLITE_INTEGER)
        return sqlite3_value_int64(argv_[i]);
    const double d = std::trunc(number(i));
    if (!(d > -9.2e18 && d < 9.2e18))
        throw OraError("ORA-01426: numeric overflow");
    return static_cast<std::int64_t>(d);
}

// Numbers are rendered as text and NULL becomes the empty string. Text and blobs are copied with
// their byte length, so embedded zero bytes are kept.
std::string Call::text(int i) const {
    sqlite3_value* v = argv_[i];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return number_to_text(sqlite3_value_double(v));
        case SQLITE_NULL:
            return {};
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
        }
    }
}

// A numeric argument is already a Julian day. Text is parsed with the default input mask, so
// '05/03/2024 10:00:00' is accepted; any other storage class is a type error.
double Call::julian(int i) const {
    if (is_numeric(i))
        return number(i);
    if (storage(i) == SQLITE_TEXT)
        return parse_date(text(i), "DD/MM/RRRR HH24:MI:SS", context());
    throw OraError("ORA-00932: inconsistent datatypes: expected DATE");
}

// Whole values below 9e15 in magnitude are stored as INTEGER, so 3.0 compares and prints as 3; the
// bound lies under 2^53, where every whole double is exact. Fractions and larger values stay REAL,
// and NaN or infinity report overflow instead of reaching SQLite.
void Call::result_number(double v) {
    if (std::isnan(v) || std::isinf(v))
        throw OraError("ORA-01426: numeric overflow");
    if (std::trunc(v) == v && std::fabs(v) < 9.0e15) {
        sqlite3_result_int64(ctx_, static_cast<std::int64_t>(v));
    } else {
        sqlite3_result_double(ctx_, v);
    }
}

void Call::result_text(std::string_view v) {
    // An empty result becomes NULL, which keeps Oracle's rule that '' is NULL.
    if (v.empty()) {
        sqlite3_result_null(ctx_);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the view usually points into a local
    // string that dies on return.
    sqlite3_result_text64(ctx_, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Registers one SQLite function per arity from min_args to max_args (2 and 3 for dero_like), or a
// single variadic entry when max_args is negative. The context pointer becomes the function's user
// data, so it must outlive the connection. A failed registration throws with SQLite's message and
// code.
void add(sqlite3* db, FunctionContext& context, const char* name, int min_args, int max_args,
         void (*f)(sqlite3_context*, int, sqlite3_value**), bool deterministic) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    auto reg = [&](int n) {
        const int rc =
            sqlite3_create_function_v2(db, name, n, flags, &context, f, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DatabaseError(
                std::string("cannot register function ") + name + ": " + sqlite3_errmsg(db), rc);
    };
    if (max_args < 0) {
        reg(-1);
        return;
    }
    for (int n = min_args; n <= max_args; ++n)
        reg(n);
}

namespace {

// Chooses argument 1 when argument 0 is null and argument 0 otherwise, so the chosen value keeps
// its own type.
void nvl(Call& c) {
    c.result_value(c.null(0) ? 1 : 0);
}

// Answers with the third argument when the first is null, and with the second otherwise.
void nvl2(Call& c) {
    c.result_value(c.null(0) ? 2 : 1);
}

// Returns the first argument that is not null, with '' counting as null; when every argument is
// null the result is NULL.
void coalesce(Call& c) {
    for (int i = 0; i < c.count(); ++i) {
        if (!c.null(i)) {
            c.result_value(i);
            return;
        }
    }
    c.result_null();
}

void nullif(Call& c) {
    if (c.null(0)) {
        c.result_null();
        return;
    }
    if (c.null(1)) {
        c.result_value(0);
        return;
    }
    bool equal;
    // Compares as numbers when the first argument is numeric, so 1 and '1.0' are equal; a
    // non-numeric second argument then throws ORA-01722. Otherwise both sides are compared as
    // text.
    if (c.is_numeric(0)) {
        equal = c.number(0) == c.number(1);
    } else {
        equal = c.text(0) == c.text(1);
    }
    if (equal) {
        c.result_null();
    } else {
        c.result_value(0);
    }
}

// GREATEST / LEAST compare in the type of their first argument.
template <bool Greatest>
void extreme(Call& c) {
    // Any null argument, '' included, makes the result NULL.
    if (c.any_null()) {
        c.result_null();
        return;
    }
    if (c.is_numeric(0)) {
        double best = c.number(0);
        int at = 0;
        for (int i = 1; i < c.count(); ++i) {
            const double v = c.number(i);
            // The strict comparison keeps the earliest of several equal values.
            if (Greatest ? v > best : v < best) {
                best = v;
                at = i;
            }
        }
        // A numeric winner passes through unchanged. A winner that was numeric text is replaced by
        // its parsed number, so GREATEST(1, '5') gives the number 5.
        if (c.is_numeric(at)) {
            c.result_value(at);
        } else {
            c.result_number(best);
        }
        return;
    }
    // Text is compared byte by byte, which for UTF-8 follows code point order.
    std::string best = c.text(0);
    for (int i = 1; i < c.count(); ++i) {
        std::string v = c.text(i);
        if (Greatest ? v > best : v < best)
            best = std::move(v);
    }
    c.result_text(best);
}

// Oracle's ||: NULL operands are skipped; an empty result is NULL.
void concat(Call& c) {
    // 'a' || NULL || 'b' gives 'ab'. When every operand is null the result is empty, and
    // result_text turns that into NULL.
    std::string out;
    for (int i = 0; i < c.count(); ++i)
        if (!c.null(i))
            out += c.text(i);
    c.result_text(out);
}

// LIKE, case-sensitive, on characters; '%' any run, '_' one character.
bool like_match(const std::u32string& s, std::size_t si, const std::u32string& p, std::size_t pi,
                std::optional<char32_t> esc, int& budget) {
    // budget is shared by reference across every recursive branch, so a pattern with many '%' runs
    // against a long string stops after a million steps in total instead of taking exponential
    // time.
    while (pi < p.size()) {
        if (--budget < 0)
            throw OraError("LIKE pattern too complex");
        char32_t pc = p[pi];
        // The escape must be followed by '%', '_' or the escape itself, which then matches
        // literally; anything else, or an escape at the very end, is ORA-01424.
        if (esc && pc == *esc) {
            if (pi + 1 >= p.size())
                throw OraError(
                    "ORA-01424: missing or illegal character following the escape character");
            const char32_t lit = p[pi + 1];
            if (lit != '%' && lit != '_' && lit != *esc)
                throw OraError(
                    "ORA-01424: missing or illegal character following the escape character");
            if (si >= s.size() || s[si] != lit)
                return false;
            ++si;
            pi += 2;
            continue;
        }
        // A run of '%' collapses to one, and a trailing one matches the rest. Otherwise every
        // split point from si to the end inclusive is tried: for 'a%c' on 'abc', the tail 'c'
        // fails at 'bc' and succeeds at 'c'.
        if (pc == U'%') {
            while (pi < p.size() && p[pi] == U'%')
                ++pi;
            if (pi == p.size())
                return true;
            for (std::size_t k = si; k <= s.size(); ++k)
                if (like_match(s, k, p, pi, esc, budget))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (pc != U'_' && pc != s[si])
            return false;
        ++si;
        ++pi;
    }
    // The pattern is used up, so the match holds only if the string is used up too.
    return si == s.size();
}

// Both strings are decoded to code points, so '_' matches one character even when that character
// takes several UTF-8 bytes. The result is the integer 1 or 0.
void like(Call& c) {
    if (c.any_null()) {
        c.result_null();
        return;
    }
    std::optional<char32_t> esc;
    // The optional escape must decode to exactly one character.
    if (c.count() == 3) {
        std::u32string e = decode_utf8(c.text(2));
        if (e.size() != 1)
            throw OraError("ORA-01425: escape character must be character string of length 1");
        esc = e[0];
    }
    const std::u32string s = decode_utf8(c.text(0));
    const std::u32string p = decode_utf8(c.text(1));
    int budget = 1'000'000;
    c.result_integer(like_match(s, 0, p, 0, esc, budget) ? 1 : 0);
}

// Returns the statement's fixed timestamp as a Julian-day REAL instead of reading the clock.
void sysdate(Call& c) {
    c.result_real(c.context().statement_time.to_julian());
}

}  // namespace

}  // namespace fn

// These ora_ and dero_ names are the ones the translator emits, so renaming one here breaks
// translated statements.
void register_oracle_functions(sqlite3* db, FunctionContext& context) {
    using namespace fn;
    add<nvl>(db, context, "ora_nvl", 2, 2);
    add<nvl2>(db, context, "ora_nvl2", 3, 3);
    add<coalesce>(db, context, "ora_coalesce", 1, -1);
    add<nullif>(db, context, "ora_nullif", 2, 2);
    add<extreme<true>>(db, context, "ora_greatest", 1, -1);
    add<extreme<false>>(db, context, "ora_least", 1, -1);
    add<concat>(db, context, "dero_concat", 1, -1);
    add<like>(db, context, "dero_like", 2, 3);
    // Fixed within a statement, not across statements.
    add<sysdate>(db, context, "dero_sysdate", 0, 0, false);
    register_number_functions(db, context);
    register_text_functions(db, context);
    register_date_functions(db, context);
    register_collations(db);
}

}  // namespace dero::db::sqlite
