#pragma once

// Shared machinery of the Oracle built-ins registered with SQLite: reading
// arguments with Oracle's implicit conversions ('' is NULL, texts read as
// numbers with the session's decimal comma, numbers written as text the way
// Oracle writes them) and writing results ('' is returned as NULL).

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/sqlite/functions.hpp"

namespace dero::db::sqlite::fn {

// The session's number characters, as a Brazilian Oracle session has them.
inline constexpr char kDecimal = ',';
inline constexpr char kGroup = '.';
// The session's default date format.
inline constexpr std::string_view kDefaultDateFormat = "DD/MM/RRRR";

// An error raised inside a function; the call fails with its message.
struct OraError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void invalid_number();

class Call {
  public:
    Call(sqlite3_context* ctx, int argc, sqlite3_value** argv)
        : ctx_(ctx), argc_(argc), argv_(argv) {}

    int count() const { return argc_; }
    // NULL, or a text of length 0.
    bool null(int i) const;
    bool any_null() const;
    int storage(int i) const { return sqlite3_value_type(argv_[i]); }
    bool is_numeric(int i) const {
        const int t = storage(i);
        return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
    }
    sqlite3_value* value(int i) const { return argv_[i]; }

    double number(int i) const;         // implicit text-to-number conversion
    std::int64_t integer(int i) const;  // number truncated toward zero
    std::string text(int i) const;      // implicit number-to-text conversion
    double julian(int i) const;         // a date: numbers as they are, texts by the default format

    FunctionContext& context() const {
        return *static_cast<FunctionContext*>(sqlite3_user_data(ctx_));
    }

    void result_null() { sqlite3_result_null(ctx_); }
    void result_number(double v);  // whole values come back as integers
    void result_integer(std::int64_t v) { sqlite3_result_int64(ctx_, v); }
    void result_real(double v) { sqlite3_result_double(ctx_, v); }
    void result_text(std::string_view v);  // '' becomes NULL
    void result_value(int i) {
        if (null(i)) {
            sqlite3_result_null(ctx_);
        } else {
            sqlite3_result_value(ctx_, argv_[i]);
        }
    }

  private:
    sqlite3_context* ctx_;
    int argc_;
    sqlite3_value** argv_;
};

// Oracle's implicit conversions.
std::optional<double> parse_number(std::string_view text);
std::string number_to_text(double v);
// Decimal rounding of a binary double, as Oracle's NUMBER would round the
// decimal value it was written as: half away from zero.
double round_decimal(double v, int places);
double trunc_decimal(double v, int places);

// Dates.
std::string format_date(double julian, std::string_view mask);
double parse_date(std::string_view text, std::string_view mask, const FunctionContext& context);
std::string format_number_mask(double v, std::string_view mask);
double parse_number_mask(std::string_view text, std::string_view mask);

// UTF-8 helpers.
std::u32string decode_utf8(std::string_view s);
std::string encode_utf8(std::u32string_view s);
void append_utf8(std::string& out, char32_t c);
char32_t to_upper(char32_t c);
char32_t to_lower(char32_t c);
bool is_alnum(char32_t c);

// Registration helpers of each group of functions.
void register_number_functions(sqlite3* db, FunctionContext& context);
void register_text_functions(sqlite3* db, FunctionContext& context);
void register_date_functions(sqlite3* db, FunctionContext& context);

using Impl = void (*)(Call&);

template <Impl F>
void adapt(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        Call call(ctx, argc, argv);
        F(call);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Registers F under name for each argument count in [min_args, max_args]
// (-1 for any count).
void add(sqlite3* db, FunctionContext& context, const char* name, int min_args, int max_args,
         void (*f)(sqlite3_context*, int, sqlite3_value**), bool deterministic = true);

template <Impl F>
void add(sqlite3* db, FunctionContext& context, const char* name, int min_args, int max_args,
         bool deterministic = true) {
    add(db, context, name, min_args, max_args, &adapt<F>, deterministic);
}

}  // namespace dero::db::sqlite::fn
