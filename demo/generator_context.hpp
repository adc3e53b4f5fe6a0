#pragma once

// What the generator's parts share: the random source, the row writer, the
// reference date and the keys of what earlier parts made.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "generator.hpp"

namespace dero::demo::gen {

// splitmix64: small, fast and the same on every platform.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // Two decimals in [low, high].
    double money(double low, double high) {
        return static_cast<double>(between(static_cast<std::int64_t>(low * 100),
                                           static_cast<std::int64_t>(high * 100))) /
               100.0;
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(
            between(0, static_cast<std::int64_t>(items.size()) - 1))];
    }

  private:
    std::uint64_t state_;
};

// INSERT through the database interface, one statement text per table so the
// engine translates and prepares it once.
class Table {
  public:
    Table(db::Connection& connection, RowCounts& counts, std::string name,
          std::vector<std::string> columns);
    void row(std::vector<db::Value> values);

  private:
    db::Connection& connection_;
    std::int64_t& count_;
    std::string sql_;
    std::size_t width_;
};

// Documents the later parts attach deliveries, appropriations and history to.
struct Line {
    std::int64_t nreg;
    std::string produto;
    double quantidade;
};
struct Document {
    char kind;  // 'C', 'S', 'O', 'V'
    std::int64_t code;
    std::int64_t version;
    std::int64_t cliente;
    bool closed;
    std::vector<Line> lines;
    std::vector<std::int64_t> service_lines;  // NREG of the service lines
};

struct Context {
    Context(db::Connection& c, const GeneratorOptions& o);

    db::Connection& connection;
    const GeneratorOptions& options;
    Random random;
    RowCounts counts;

    // A day relative to the reference date, at a time of day.
    DateTime day(int offset, int hour = 0, int minute = 0) const;
    void done(const char* table);  // progress report

    // What the master-data and catalogue parts made.
    std::vector<std::int64_t> sales_operators, technicians, waiters, counters, carriers, suppliers;
    std::vector<std::int64_t> customers;          // without the walk-in customer
    std::vector<std::int64_t> customer_address;   // first address per customer index (0 = none)
    std::vector<std::int64_t> customer_operator;  // sales operator per customer index
    std::vector<std::string> products, serial_products, composite_products, restaurant_products,
        collect_products;
    std::vector<std::string> pictures;  // picture files, full paths
    std::vector<std::int64_t> services;
    std::vector<Document> documents;
    std::int64_t line_nreg = 0, service_nreg = 0;  // last keys of the line tables
};

std::string digits(Random& random, int count);

// Concatenation whose parts are evaluated in order (the elements of a braced
// list are), so that texts built from several draws are the same with every
// compiler; `a() + b()` leaves the order of the draws to the compiler.
std::string join(std::initializer_list<std::string> parts);

// The parts, in the order generate() runs them.
void make_reference_data(Context& ctx);
void make_people(Context& ctx);
void make_catalogue(Context& ctx);
void make_prices(Context& ctx);
void make_documents(Context& ctx);
void make_field_service(Context& ctx);
void make_deliveries(Context& ctx);
void make_operations(Context& ctx);  // collections, inventories, receiving, purchases, restaurant

}  // namespace dero::demo::gen
