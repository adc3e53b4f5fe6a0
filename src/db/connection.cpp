/*
 * Implements Connection as a lazily opened Session plus a cache of procedure descriptions, and
 * StoredProcedure as a buffer of values by position over one cached description. Every statement
 * goes through run, which opens the session when needed and drops it after an error that reports a
 * lost connection, so the next call reconnects. A StoredProcedure keeps a reference to its
 * Connection and a pointer into its cache, so it must not outlive the Connection.
 */
#include "db/connection.hpp"

#include <algorithm>
#include <cctype>

#include "db/error.hpp"

namespace dero::db {

Connection::Connection(std::shared_ptr<Driver> driver, ConnectParams params)
    : driver_(std::move(driver)), params_(std::move(params)) {}

Connection::~Connection() = default;

void Connection::connect() {
    // Does nothing while a session is open; when driver_->open throws, session_ stays empty.
    if (!session_)
        session_ = driver_->open(params_);
}

void Connection::disconnect() {
    session_.reset();
}

Session& Connection::session() {
    connect();
    return *session_;
}

template <typename F>
auto Connection::run(F&& f) -> decltype(f(std::declval<Session&>())) {
    try {
        return f(session());
    } catch (const DatabaseError& e) {
        // A lost session is dropped; the next statement opens a new one.
        if (e.connection_lost())
            session_.reset();
        // Other database errors keep the session; every error, lost or not, is rethrown to the
        // caller.
        throw;
    }
}

ResultSet Connection::query(std::string_view sql, const Binds& binds) {
    return run([&](Session& s) { return s.query(sql, binds); });
}

std::int64_t Connection::execute(std::string_view sql, const Binds& binds) {
    return run([&](Session& s) { return s.execute(sql, binds); });
}

ResultSet Connection::query_read_only(std::string_view sql, const Binds& binds,
                                      const ReadOnlyLimits& limits) {
    return run([&](Session& s) { return s.query_read_only(sql, binds, limits); });
}

const ProcedureDescription& Connection::describe_procedure(std::string_view name) {
    // The name is upper-cased byte by byte with std::toupper, so proc_a and PROC_A share one cache
    // entry and the driver sees the upper-case name.
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (auto it = procedures_.find(key); it != procedures_.end())
        return it->second;
    // A failed description is not cached; neither disconnect nor a lost session clears the cache,
    // so a description outlives the session it came from.
    auto description = run([&](Session& s) { return s.describe_procedure(key); });
    // std::map keeps its elements in place when others are inserted, so the returned reference
    // stays valid for the connection's life.
    return procedures_.emplace(key, std::move(description)).first->second;
}

std::vector<Value> Connection::call_procedure(std::string_view name,
                                              const std::vector<Value>& arguments) {
    const auto& description = describe_procedure(name);
    // Too many values fail before the procedure is called; too few are padded with default Values,
    // so 2 values for a 4-parameter procedure leave positions 2 and 3 NULL.
    if (arguments.size() > description.parameters.size())
        throw DatabaseError(description.name + ": " + std::to_string(arguments.size()) +
                            " values given, the procedure has " +
                            std::to_string(description.parameters.size()) + " parameters");
    std::vector<Value> padded(arguments);
    padded.resize(description.parameters.size());
    return run([&](Session& s) { return s.call_procedure(description, padded); });
}

void Connection::begin() {
    run([](Session& s) { s.begin(); });
}

void Connection::commit() {
    run([](Session& s) { s.commit(); });
}

void Connection::rollback() {
    // Without a session there is no open transaction to undo; going through run here would open a
    // new session only to roll it back.
    if (!session_)
        return;  // nothing to roll back on a session that is gone
    run([](Session& s) { s.rollback(); });
}

bool Connection::in_transaction() const {
    return session_ && session_->in_transaction();
}

StoredProcedure::StoredProcedure(Connection& connection, std::string name)
    : connection_(connection), description_(&connection.describe_procedure(name)) {
    values_.resize(description_->parameters.size());
}

const ProcedureParameter& StoredProcedure::parameter(std::size_t position) const {
    if (position >= description_->parameters.size())
        throw DatabaseError(description_->name + ": no parameter at position " +
                            std::to_string(position));
    return description_->parameters[position];
}

void StoredProcedure::set(std::size_t position, Value value) {
    // Called only for its range check, which throws before values_ is touched.
    parameter(position);
    values_[position] = std::move(value);
}

void StoredProcedure::clear() {
    std::fill(values_.begin(), values_.end(), Value{});
}

void StoredProcedure::execute() {
    // Passes the described name back through call_procedure, which finds the cached description
    // again, and replaces every position with the value returned by the call.
    values_ = connection_.call_procedure(description_->name, values_);
}

const Value& StoredProcedure::get(std::size_t position) const {
    parameter(position);
    return values_[position];
}

}  // namespace dero::db
