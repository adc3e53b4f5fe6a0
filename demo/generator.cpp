/*
 * Builds the demo rows through two helpers shared by every part. Table turns a table name and
 * column list into one INSERT with named binds and counts each row it writes. Context derives
 * dates from the reference day and reports progress. generate runs the parts in a fixed order over
 * one Context, so each part can read the keys that earlier parts left in it. All draws come from
 * one Random seeded once, so the order of the parts and of the draws inside them fixes the output.
 */
#include "generator.hpp"

#include "generator_context.hpp"

namespace dero::demo {
namespace gen {

// count_ refers to the map entry for this name. operator[] creates the entry at zero on first use,
// and map references stay valid as entries are added. A second Table for the same name, such as
// NOTA_FISCAL in both documents and deliveries, adds to the same count.
Table::Table(db::Connection& connection, RowCounts& counts, std::string name,
             std::vector<std::string> columns)
    : connection_(connection), count_(counts[name]), width_(columns.size()) {
    std::string names, binds;
    for (const auto& column : columns) {
        if (!names.empty()) {
            names += ", ";
            binds += ", ";
        }
        names += column;
        binds += ":" + column;
    }
    // For example, name T with columns A and B gives "INSERT INTO T (A, B) VALUES (:A, :B)".
    sql_ = "INSERT INTO " + name + " (" + names + ") VALUES (" + binds + ")";
}

void Table::row(std::vector<db::Value> values) {
    db::Binds binds;
    binds.reserve(values.size());
    // Each value is paired with an empty name, so values are expected in the same order as the
    // columns given to the constructor.
    for (auto& value : values)
        binds.push_back({std::string(), std::move(value)});
    connection_.execute(sql_, binds);
    // The count grows only after execute returns, so an insert that throws leaves it unchanged.
    ++count_;
}

Context::Context(db::Connection& c, const GeneratorOptions& o)
    : connection(c), options(o), random(o.seed) {}

DateTime Context::day(int offset, int hour, int minute) const {
    // Rebuilding from the date parts drops the time of day of today. Shifting by the Julian day
    // number carries offsets across month and year ends.
    DateTime base = DateTime::date(options.today.year, options.today.month, options.today.day);
    DateTime result = DateTime::from_julian(base.to_julian() + offset);
    result.hour = hour;
    result.minute = minute;
    result.second = 0;
    result.millisecond = 0;
    return result;
}

void Context::done(const char* table) {
    // counts[table] is the running total, so a table filled by several parts reports the rows of
    // all parts so far. A name that no Table used is created at zero.
    if (options.progress)
        options.progress(table, counts[table]);
}

std::string digits(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + random.between(0, 9));
    return text;
}

std::string join(std::initializer_list<std::string> parts) {
    std::string text;
    for (const auto& part : parts)
        text += part;
    return text;
}

}  // namespace gen

RowCounts generate(db::Connection& connection, const GeneratorOptions& options) {
    gen::Context ctx(connection, options);
    gen::make_reference_data(ctx);
    gen::make_people(ctx);
    gen::make_catalogue(ctx);
    gen::make_prices(ctx);
    gen::make_documents(ctx);
    gen::make_field_service(ctx);
    gen::make_deliveries(ctx);
    gen::make_operations(ctx);
    return ctx.counts;
}

}  // namespace dero::demo
