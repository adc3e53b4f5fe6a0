/*
 * Implements a Session on one SQLite connection that behaves like Oracle. Statement text is
 * translated once per database and cached under a stamp of schema and routine generations;
 * prepared statements are cached per session; binds are matched by name or position; empty text
 * becomes NULL and dates travel as Julian day numbers. Writing first takes the Database's writer
 * turn and then runs BEGIN IMMEDIATE, and the turn is given back whenever the connection returns
 * to autocommit. depth_ counts statements nested through routines that SQL calls. Read-only
 * queries run under a ReadOnlyGuard, and any sequence draw or procedure call inside them is
 * refused.
 */
#include "db/sqlite/engine_session.hpp"

#include <sqlite3.h>

#include <thread>

#include "db/error.hpp"
#include "db/sqlite/names.hpp"
#include "db/sqlite/read_only_guard.hpp"

namespace dero::db::sqlite::engine {

namespace {

// ---- values in and out ------------------------------------------------------

void bind_value(sqlite3_stmt* stmt, int index, const Value& v) {
    // SQLITE_STATIC lets SQLite use the Value's buffers without copying, so the Values must
    // outlive stepping. run_prepared steps while the binds are in scope, and the Reset in run
    // clears the bindings before run returns.
    switch (v.type()) {
        case Type::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case Type::Integer:
            sqlite3_bind_int64(stmt, index, v.as_integer());
            break;
        case Type::Number:
            sqlite3_bind_double(stmt, index, v.as_number());
            break;
        case Type::Text: {
            const auto& s = v.text_ref();
            // Oracle knows no empty text: '' is NULL.
            if (s.empty())
                sqlite3_bind_null(stmt, index);
            else
                sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            break;
        }
        case Type::DateTime:
            // Dates are stored as Julian day REALs. They are turned back into DateTime only where
            // the expected type says DateTime.
            sqlite3_bind_double(stmt, index, v.as_date_time().to_julian());
            break;
        case Type::Binary: {
            const auto& b = v.blob_ref();
            sqlite3_bind_blob(stmt, index, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
            break;
        }
    }
}

// Converts an argument of a stored function. A number becomes a DateTime only when the parameter
// is declared DateTime, and empty text reads as NULL, matching bind_value. The default case covers
// SQL NULL.
Value read_value(sqlite3_value* v, Type as) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            if (as == Type::DateTime)
                return DateTime::from_julian(static_cast<double>(sqlite3_value_int64(v)));
            return sqlite3_value_int64(v);
        case SQLITE_FLOAT:
            if (as == Type::DateTime)
                return DateTime::from_julian(sqlite3_value_double(v));
            return sqlite3_value_double(v);
        case SQLITE_TEXT: {
            auto n = sqlite3_value_bytes(v);
            if (n == 0)
                return {};
            return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                               static_cast<std::size_t>(n));
        }
        case SQLITE_BLOB: {
            auto n = sqlite3_value_bytes(v);
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
            return Blob(p, p + n);
        }
        default:
            return {};
    }
}

// Same conversion as read_value, applied to a result column. The expected type comes from the
// translation.
Value read_column(sqlite3_stmt* stmt, int i, Type as) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            if (as == Type::DateTime)
                return DateTime::from_julian(static_cast<double>(sqlite3_column_int64(stmt, i)));
            return sqlite3_column_int64(stmt, i);
        case SQLITE_FLOAT:
            if (as == Type::DateTime)
                return DateTime::from_julian(sqlite3_column_double(stmt, i));
            return sqlite3_column_double(stmt, i);
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            auto n = sqlite3_column_bytes(stmt, i);
            if (n == 0)
                return {};
            return std::string(p, static_cast<std::size_t>(n));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
            auto n = sqlite3_column_bytes(stmt, i);
            return Blob(p, p + n);
        }
        default:
            return {};
    }
}

// SQLITE_TRANSIENT makes SQLite copy the text or blob, because the Value is destroyed when
// call_stored_function returns.
void set_result(sqlite3_context* ctx, const Value& v) {
    switch (v.type()) {
        case Type::Null:
            sqlite3_result_null(ctx);
            break;
        case Type::Integer:
            sqlite3_result_int64(ctx, v.as_integer());
            break;
        case Type::Number:
            sqlite3_result_double(ctx, v.as_number());
            break;
        case Type::Text: {
            const auto& s = v.text_ref();
            if (s.empty())
                sqlite3_result_null(ctx);
            else
                sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case Type::DateTime:
            sqlite3_result_double(ctx, v.as_date_time().to_julian());
            break;
        case Type::Binary: {
            const auto& b = v.blob_ref();
            sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

// ---- binds ------------------------------------------------------------------

// The value of every SQLite placeholder: named binds by name
// (case-insensitive, a leading colon ignored); "#n" placeholders from the
// n-th positional bind; named placeholders without a named bind from the
// remaining positional binds in the order they occur.
std::vector<const Value*> resolve_binds(const std::vector<std::string>& placeholders,
                                        const Binds& binds) {
    // Binds with no name, or with the name ":" alone, are positional. The others are upper-cased
    // with any leading colon stripped, so ":id" and "ID" match placeholder ID.
    std::vector<const Value*> positional;
    std::vector<std::pair<std::string, const Value*>> named;
    for (const auto& b : binds) {
        if (b.name.empty() || b.name == ":")
            positional.push_back(&b.value);
        else
            named.emplace_back(upper_name(b.name.front() == ':' ? b.name.substr(1) : b.name),
                               &b.value);
    }
    // The first pass marks positions claimed by "#n" placeholders so that named placeholders skip
    // them. For example, with placeholders {"#2","A"} and two positional binds, #2 takes the
    // second bind and A takes the first.
    std::vector<bool> used(positional.size(), false);
    for (const auto& p : placeholders) {
        if (p.size() > 1 && p.front() == '#') {
            auto n = std::stoul(p.substr(1));
            if (n >= 1 && n <= used.size())
                used[n - 1] = true;
        }
    }
    std::vector<const Value*> out(placeholders.size(), nullptr);
    // A name repeated in the SQL reuses the positional value it took first. For example, ":a … :a"
    // with one positional bind binds both occurrences.
    std::map<std::string, const Value*, std::less<>> by_position;  // names filled by position
    std::size_t next = 0;
    for (std::size_t k = 0; k < placeholders.size(); ++k) {
        const auto& p = placeholders[k];
        if (p.size() > 1 && p.front() == '#') {
            auto n = std::stoul(p.substr(1));
            if (n >= 1 && n <= positional.size())
                out[k] = positional[n - 1];
        } else {
            // The search runs from the back, so when the same name is bound twice, the later bind
            // wins.
            for (auto it = named.rbegin(); it != named.rend(); ++it)
                if (it->first == p) {
                    out[k] = it->second;
                    break;
                }
            if (out[k])
                continue;
            if (auto it = by_position.find(p); it != by_position.end()) {
                out[k] = it->second;
                continue;
            }
            while (next < positional.size() && used[next])
                ++next;
            if (next < positional.size()) {
                used[next] = true;
                out[k] = positional[next++];
                by_position.emplace(p, out[k]);
            }
        }
        // Any placeholder still unfilled fails the whole statement with ORA-01008 (code 1008). The
        // message names the position or the name.
        if (!out[k])
            throw DatabaseError("ORA-01008: not all variables bound (" +
                                    (p.front() == '#' ? "position " + p.substr(1) : ":" + p) + ")",
                                1008);
    }
    return out;
}

// ---- SQL functions of the connection ---------------------------------------

struct FunctionBinding {
    // SQLite owns each binding as the function's user data. The destroy lambda in
    // register_routines frees it when SQLite drops the function.
    EngineSession* session;
    const FunctionDefinition* definition;
};

// Arguments beyond the declared parameter types are read with no conversion (Type::Null). A
// non-null result of a function declared DateTime is coerced to DateTime. Every exception becomes
// an SQL error, so none propagates through SQLite's C frames.
void call_stored_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* binding = static_cast<FunctionBinding*>(sqlite3_user_data(ctx));
    const auto& def = *binding->definition;
    try {
        std::vector<Value> arguments;
        arguments.reserve(static_cast<std::size_t>(argc));
        for (int i = 0; i < argc; ++i) {
            auto as = static_cast<std::size_t>(i) < def.parameter_types.size()
                          ? def.parameter_types[static_cast<std::size_t>(i)]
                          : Type::Null;
            arguments.push_back(read_value(argv[i], as));
        }
        Value result = def.body(*binding->session, arguments);
        if (def.signature.result == Type::DateTime && !result.is_null() &&
            result.type() != Type::DateTime)
            result = result.as_date_time();
        set_result(ctx, result);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The sequence name is upper-cased. A NULL argument gives an empty name.
std::string text_argument(sqlite3_value* v) {
    const auto* p = sqlite3_value_text(v);
    return upper_name(p ? reinterpret_cast<const char*>(p) : "");
}

// Backs dero_nextval(name). The session itself is the user data registered in the constructor.
void sequence_next(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* session = static_cast<EngineSession*>(sqlite3_user_data(ctx));
    try {
        sqlite3_result_int64(ctx, session->next_value(text_argument(argv[0])));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void sequence_current(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* session = static_cast<EngineSession*>(sqlite3_user_data(ctx));
    try {
        sqlite3_result_int64(ctx, session->current_value(text_argument(argv[0])));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// These kinds bypass the prepared-statement cache and go to run_definition. Their translations
// never enter the shared cache.
bool is_definition(StatementKind kind) {
    return kind == StatementKind::CreateTable || kind == StatementKind::CreateView ||
           kind == StatementKind::CreateSequence || kind == StatementKind::CreateIndex ||
           kind == StatementKind::Other;
}

// Keeps the nesting count of running statements.
struct Depth {
    // Because it is scoped, depth_ drops even when a statement throws. A depth_ of 1 marks an
    // outermost statement.
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    int& d_;
};

}  // namespace

// ---- session ----------------------------------------------------------------

EngineSession::EngineSession(std::shared_ptr<Database> database, const EngineOptions& options,
                             bool create)
    : database_(std::move(database)), options_(options) {
    context_.clock = options_.clock;
    // Sets a time before the first statement, so SYSDATE always has a value.
    context_.statement_time = context_.clock();
    db_ = open_file(database_->file(), options_.busy_timeout, create);
    database_->prepare_connection(db_.get(), options_.busy_timeout);
    register_oracle_functions(db_.get(), context_);
    // SQLITE_DIRECTONLY lets only top-level SQL call the sequence functions, not triggers or
    // views.
    int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    sqlite3_create_function_v2(db_.get(), "dero_nextval", 1, flags, this, sequence_next, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db_.get(), "dero_currval", 1, flags, this, sequence_current, nullptr,
                               nullptr, nullptr);
    register_routines();
}

// Statements are finalized before the connection closes. The writer turn is released only after
// closing has ended any open transaction.
EngineSession::~EngineSession() {
    statements_.clear();
    // Closing the connection rolls back whatever transaction is still open.
    db_.reset();
    if (holds_turn_)
        database_->writers().release();
}

void EngineSession::register_routines() {
    // Re-registering happens only when the routine set's generation differs from the one last
    // registered.
    auto generation = options_.routines->generation();
    // SQLite refuses to redefine functions while a statement runs; a nested
    // statement leaves new routines to the next outer one.
    if (generation == routines_registered_ || depth_ > 0)
        return;
    for (const auto* def : options_.routines->functions()) {
        auto* binding = new FunctionBinding{this, def};
        // An argument count of -1 lets SQL pass any number of arguments, and call_stored_function
        // reads argc.
        int rc = sqlite3_create_function_v2(
            db_.get(), def->signature.sqlite_name.c_str(), -1,
            SQLITE_UTF8 | (def->deterministic ? SQLITE_DETERMINISTIC : 0), binding,
            call_stored_function, nullptr, nullptr,
            [](void* p) { delete static_cast<FunctionBinding*>(p); });
        if (rc != SQLITE_OK)
            throw_error(db_.get(), rc, "registering " + def->signature.name);
    }
    // The generation is recorded only after every function registered. A failure part way through
    // therefore retries the whole set next time.
    routines_registered_ = generation;
}

// Catalog --------------------------------------------------------------------

std::optional<std::vector<CatalogColumn>> EngineSession::columns(std::string_view table) const {
    // Tries the shared cached schema first. On a miss it reloads from this connection and
    // publishes the result, so other sessions see the new object.
    auto name = upper_name(table);
    auto schema = database_->schema();
    if (auto it = schema->objects.find(name); it != schema->objects.end())
        return it->second;
    // Another connection or process may have created it since the last read
    // (DUAL, asked for by every statement that uses it, is rarely a table).
    if (name == "DUAL")
        return std::nullopt;
    auto fresh = load_schema(db_.get());
    database_->set_schema(fresh);
    if (auto it = fresh->objects.find(name); it != fresh->objects.end())
        return it->second;
    return std::nullopt;
}

bool EngineSession::is_sequence(std::string_view name) const {
    return database_->sequences().exists(upper_name(name));
}

const FunctionSignature* EngineSession::function(std::string_view name) const {
    const auto* def = options_.routines->function(upper_name(name));
    return def ? &def->signature : nullptr;
}

// Statements -------------------------------------------------------------------

Stamp EngineSession::stamp() const {
    // A cached translation or prepared statement is used only when its stamp matches. Any schema
    // or routine change therefore invalidates it.
    return Stamp{database_->schema_generation(), options_.routines->generation()};
}

std::shared_ptr<const Translation> EngineSession::translation(std::string_view sql) {
    auto s = stamp();
    if (auto cached = database_->translations().find(sql, s))
        return cached;
    auto made = std::make_shared<const Translation>(translate(sql, *this));
    // Definitions are translated afresh each time they run.
    if (!is_definition(made->kind))
        database_->translations().insert(sql, made, s);
    return made;
}

// Once an explicit transaction is lost, every statement is refused until rollback, or until a
// commit reports the loss and clears it.
void EngineSession::check_transaction() {
    if (transaction_lost_)
        throw DatabaseError(
            "the transaction was rolled back after an earlier error; roll back before going on");
}

// If the file was deleted or replaced, this rolls back any open transaction and resets the
// transaction flags. It gives back the writer turn and throws with `what` appended, telling the
// caller the outcome.
void EngineSession::check_file(std::string_view what) {
    if (!file_has_moved(db_.get()))
        return;
    if (!sqlite3_get_autocommit(db_.get()))
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    explicit_transaction_ = false;
    transaction_lost_ = false;
    release_turn_if_ended();
    throw DatabaseError("the database file " + database_->file().string() +
                            " was deleted or replaced while in use; " + std::string(what),
                        SQLITE_IOERR, true);
}

// An error after which SQLite already left the writing transaction marks an explicit transaction
// as lost. Later calls then fail until the caller rolls back.
void EngineSession::after_error() {
    if (writing_transaction() && sqlite3_get_autocommit(db_.get())) {
        if (explicit_transaction_)
            transaction_lost_ = true;
    }
    release_turn_if_ended();
}

// The writer turn is taken before BEGIN, waiting up to the busy timeout. Writers of this process
// therefore queue rather than meet SQLITE_BUSY. If BEGIN fails, the turn is given back.
void EngineSession::begin_writing(const char* sql) {
    if (!holds_turn_) {
        if (!database_->writers().acquire(options_.busy_timeout))
            throw DatabaseError("database is locked (waited " +
                                    std::to_string(options_.busy_timeout.count()) +
                                    " ms for the other writers of this process)",
                                SQLITE_BUSY);
        holds_turn_ = true;
    }
    try {
        exec(db_.get(), sql, options_.busy_timeout);
    } catch (...) {
        release_turn_if_ended();
        throw;
    }
}

// The turn is held only while the connection is inside a transaction. Autocommit means that
// transaction has ended.
void EngineSession::release_turn_if_ended() {
    if (holds_turn_ && sqlite3_get_autocommit(db_.get())) {
        holds_turn_ = false;
        database_->writers().release();
    }
}

// With fetch false, rows are stepped through and discarded. max_rows 0 means no limit. Otherwise
// one row beyond the limit is read to detect excess: with a limit of 100, exactly 100 rows succeed
// and the 101st throws.
void EngineSession::step_all(sqlite3_stmt* stmt, const Translation& t, bool fetch,
                             ResultSet& result, std::size_t max_rows) {
    const int n = sqlite3_column_count(stmt);
    // Retries are bounded by the busy timeout counted from the first step.
    const auto deadline = std::chrono::steady_clock::now() + options_.busy_timeout;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (!fetch)
                continue;
            std::vector<Value> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                auto k = static_cast<std::size_t>(i);
                row.push_back(read_column(
                    stmt, i, k < t.column_types.size() ? t.column_types[k] : Type::Null));
            }
            result.rows.push_back(std::move(row));
            if (max_rows > 0 && result.rows.size() > max_rows) {
                sqlite3_reset(stmt);
                throw row_limit_exceeded(ReadOnlyLimits{std::chrono::milliseconds(0), max_rows});
            }
            continue;
        }
        if (rc == SQLITE_DONE)
            return;
        // Outside a transaction a statement that found the database busy
        // (beyond what the busy timeout covers, as a stale snapshot) has
        // done nothing yet and is run again, within the same bound.
        if (is_busy(rc) && !writing_transaction() && depth_ == 1 && result.rows.empty() &&
            std::chrono::steady_clock::now() < deadline) {
            sqlite3_reset(stmt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        std::string message = sqlite3_errmsg(db_.get());
        sqlite3_reset(stmt);
        after_error();
        // A statement prepared before a client's query began and run by a
        // routine inside it found the connection read-only.
        if (read_only_ && (rc & 0xff) == SQLITE_READONLY && !refused_)
            refused_ = "a routine that writes";
        throw DatabaseError(message, rc, loses_connection(rc));
    }
}

// Order matters here. A lost transaction is checked first, then the file (only for outermost
// statements that commit by themselves), and new routines are registered before depth_ rises.
// Statement time is set only at depth 1, so every SYSDATE in one statement, including statements
// nested through routines, sees the same time.
ResultSet EngineSession::run(std::string_view sql, const Binds& binds, bool fetch,
                             std::int64_t& changes) {
    check_transaction();
    // A statement of its own commits by itself: it must not go to a file
    // that is gone. Statements of a transaction are checked at its commit.
    if (depth_ == 0 && !writing_transaction())
        check_file("the statement was not run");
    register_routines();
    Depth depth(depth_);
    if (depth_ == 1)
        context_.statement_time = context_.clock();

    auto s = stamp();
    PreparedStatement* entry = statements_.find(sql, s);
    PreparedStatement uncached;
    // A cached statement already running, for example run again by a routine inside itself, cannot
    // be reused. A fresh one is prepared instead.
    if (entry && entry->running)
        entry = nullptr;
    if (!entry) {
        auto t = translation(sql);
        if (is_definition(t->kind)) {
            run_definition(*t);
            changes = 0;
            return {};
        }
        PreparedStatement made{std::string(sql), t, prepare(db_.get(), t->sql, true), s, false};
        entry = statements_.insert(std::move(made));
        // If the cache refuses the entry, a statement local to this call is used. Because reset is
        // declared after `uncached`, it runs before that statement is freed.
        if (!entry) {
            uncached = PreparedStatement{std::string(sql), t, prepare(db_.get(), t->sql), s, false};
            entry = &uncached;
        }
    }

    const Translation& t = *entry->translation;
    sqlite3_stmt* stmt = entry->statement.get();
    // Resets the statement for reuse whether running succeeded or threw. Clearing the bindings
    // drops the pointers to the caller's values, which were bound without copying.
    struct Reset {
        PreparedStatement* e;
        ~Reset() {
            sqlite3_reset(e->statement.get());
            sqlite3_clear_bindings(e->statement.get());
            e->running = false;
        }
    } reset{entry};
    entry->running = true;
    return run_prepared(stmt, t, binds, fetch, changes);
}

ResultSet EngineSession::run_prepared(sqlite3_stmt* stmt, const Translation& t, const Binds& binds,
                                      bool fetch, std::int64_t& changes, std::size_t max_rows) {
    auto values = resolve_binds(t.placeholders, binds);
    // SQLite parameters are numbered from 1, so placeholder k goes to k+1.
    for (std::size_t k = 0; k < values.size(); ++k)
        bind_value(stmt, static_cast<int>(k + 1), *values[k]);

    ResultSet result;
    step_all(stmt, t, fetch, result, max_rows);
    // A SELECT reports 0 changes, because sqlite3_changes64 would give the count of the last
    // modifying statement.
    changes = t.kind == StatementKind::Select ? 0 : sqlite3_changes64(db_.get());
    if (fetch) {
        const int n = sqlite3_column_count(stmt);
        result.columns.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto k = static_cast<std::size_t>(i);
            Column c;
            // Names come from the translation when it gives them; otherwise the SQLite name is
            // upper-cased.
            if (k < t.column_names.size())
                c.name = t.column_names[k];
            else
                c.name = upper_name(sqlite3_column_name(stmt, i));
            c.type = k < t.column_types.size() ? t.column_types[k] : Type::Null;
            // An unknown column type takes the type of the first non-null value. A column that is
            // all NULL stays Null.
            if (c.type == Type::Null)
                for (const auto& row : result.rows)
                    if (!row[k].is_null()) {
                        c.type = row[k].type();
                        break;
                    }
            result.columns.push_back(std::move(c));
        }
    }
    return result;
}

// Sequences live in the Database's sequence store, outside SQL. Any other definition runs in one
// transaction with its catalogue record. That transaction is its own, unless one is already open,
// in which case the definition joins it.
void EngineSession::run_definition(const Translation& t) {
    if (t.kind == StatementKind::CreateSequence) {
        database_->sequences().create(t.object_name, t.sequence_start, t.sequence_increment);
        return;
    }
    // The object and its record in the catalogue go in together.
    const bool own = !writing_transaction();
    if (own)
        begin_writing("BEGIN IMMEDIATE");
    try {
        auto stmt = prepare(db_.get(), t.sql);
        int rc;
        // Any rows a definition returns are discarded.
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw_error(db_.get(), rc);
        if (t.kind == StatementKind::CreateTable || t.kind == StatementKind::CreateView)
            record_object(db_.get(), t.object_name, t.object_columns);
        else if (t.kind == StatementKind::Other)
            forget_dropped_objects(db_.get());
        if (own) {
            // The commit happens only if the file is still in place; otherwise check_file rolls
            // back and throws.
            check_file("nothing was changed");
            exec(db_.get(), "COMMIT", options_.busy_timeout);
        }
        // Inside a caller's transaction the turn is kept, because the connection is not in
        // autocommit.
        release_turn_if_ended();
    } catch (...) {
        // Only a transaction this call opened and that SQLite still holds is rolled back here.
        if (own && !sqlite3_get_autocommit(db_.get()))
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        after_error();
        throw;
    }
    // Reached only on success. The cached statements may refer to the old schema, so they are
    // dropped and the reloaded schema is published.
    statements_.clear();
    database_->schema_changed(load_schema(db_.get()));
}

ResultSet EngineSession::query(std::string_view sql, const Binds& binds) {
    std::int64_t changes = 0;
    return run(sql, binds, true, changes);
}

std::int64_t EngineSession::execute(std::string_view sql, const Binds& binds) {
    std::int64_t changes = 0;
    run(sql, binds, false, changes);
    return changes;
}

// Refused inside a writing transaction, and for anything but a SELECT. The statement is prepared
// fresh under the guard and checked with sqlite3_stmt_readonly. On failure the error is mapped in
// this order: the guard's time limit, the guard's denial, a refusal a routine recorded, and
// otherwise the original error.
ResultSet EngineSession::query_read_only(std::string_view sql, const Binds& binds,
                                         const ReadOnlyLimits& limits) {
    check_transaction();
    // As on Oracle, where a read-only transaction must be the first thing a
    // transaction does.
    if (writing_transaction())
        throw read_only_refusal("a read-only query inside an open transaction");
    register_routines();
    auto t = translation(sql);
    if (t->kind != StatementKind::Select)
        throw read_only_refusal("only a query may run here");

    Depth depth(depth_);
    context_.statement_time = context_.clock();
    ReadOnlyGuard guard(db_.get(), limits);
    read_only_ = true;
    refused_.reset();
    // Clears the read-only flags on every exit, including throws.
    struct Clear {
        EngineSession& session;
        ~Clear() {
            session.read_only_ = false;
            session.refused_.reset();
        }
    } clear{*this};
    try {
        // Prepared here, under the guard's authorizer, never from the cache.
        auto stmt = prepare(db_.get(), t->sql);
        if (!sqlite3_stmt_readonly(stmt.get()))
            throw read_only_refusal("a statement that writes");
        std::int64_t changes = 0;
        return run_prepared(stmt.get(), *t, binds, true, changes, limits.max_rows);
    } catch (const DatabaseError& e) {
        if (guard.timed_out())
            throw time_limit_exceeded(limits);
        if (guard.denied())
            throw read_only_refusal(*guard.denied());
        if (refused_)
            throw read_only_refusal(*refused_);
        throw;
    }
}

// Only the first refusal is kept. A routine's error reaches SQLite through sqlite3_result_error as
// text alone, and query_read_only turns the recorded reason back into a refusal.
void EngineSession::refuse_when_read_only(std::string_view what) {
    if (!read_only_)
        return;
    // Remembered: a routine's error reaches the query as a plain message.
    if (!refused_)
        refused_ = std::string(what);
    throw read_only_refusal(what);
}

// Sequences --------------------------------------------------------------------

std::int64_t EngineSession::next_value(std::string_view sequence) {
    refuse_when_read_only("sequence draw (NEXTVAL)");
    auto name = upper_name(sequence);
    auto value = database_->sequences().next(name);
    current_values_[name] = value;
    return value;
}

// If the name was never drawn here, a missing sequence gives ORA-02289 and an existing one gives
// ORA-08002.
std::int64_t EngineSession::current_value(std::string_view sequence) const {
    auto name = upper_name(sequence);
    auto it = current_values_.find(name);
    if (it != current_values_.end())
        return it->second;
    if (!database_->sequences().exists(name))
        throw DatabaseError("ORA-02289: sequence does not exist: " + name, 2289);
    throw DatabaseError(
        "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session", 8002);
}

// Procedures -------------------------------------------------------------------

ProcedureDescription EngineSession::describe_procedure(std::string_view name) {
    auto key = upper_name(name);
    const auto* def = options_.routines->procedure(key);
    if (!def)
        throw DatabaseError("PLS-00201: identifier '" + key + "' must be declared", 201);
    return def->description;
}

// Takes at most as many arguments as there are parameters and pads with NULL. Out parameters and
// empty texts start as NULL. For example, with parameters (IN a, OUT b) and arguments {5}, the
// body sees {5, NULL}; if it sets b to 7, the call returns {5, 7}.
std::vector<Value> EngineSession::call_procedure(const ProcedureDescription& procedure,
                                                 const std::vector<Value>& arguments) {
    check_transaction();
    refuse_when_read_only("procedure call " + procedure.name);
    auto key = upper_name(procedure.name);
    const auto* def = options_.routines->procedure(key);
    if (!def)
        throw DatabaseError("PLS-00201: identifier '" + key + "' must be declared", 201);
    const auto& parameters = def->description.parameters;
    if (arguments.size() > parameters.size())
        throw DatabaseError(
            "PLS-00306: wrong number or types of arguments in call to '" + key + "'", 306);
    std::vector<Value> values(arguments);
    values.resize(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].direction == Direction::Out)
            values[i] = Value{};
        // '' is NULL for procedures too.
        if (values[i].type() == Type::Text && values[i].text_ref().empty())
            values[i] = Value{};
    }

    // A call is one statement: what it wrote is kept or undone as a whole,
    // inside the caller's transaction when there is one.
    const bool own = !writing_transaction();
    // With no transaction open, the call gets its own BEGIN IMMEDIATE. Otherwise a savepoint lets
    // a failure undo only this call.
    if (own)
        begin_writing("BEGIN IMMEDIATE");
    else
        exec(db_.get(), "SAVEPOINT dero_call", options_.busy_timeout);
    // If SQLite has already left the transaction, after_error records the loss. Otherwise this
    // rolls back the own transaction, or rolls back to the savepoint and releases it.
    auto undo = [&] {
        --call_depth_;
        if (sqlite3_get_autocommit(db_.get())) {
            after_error();
            return;
        }
        sqlite3_exec(db_.get(), own ? "ROLLBACK" : "ROLLBACK TO dero_call; RELEASE dero_call",
                     nullptr, nullptr, nullptr);
        release_turn_if_ended();
    };
    ++call_depth_;
    try {
        def->body(*this, values);
    } catch (const DatabaseError&) {
        undo();
        throw;
    } catch (const std::exception& e) {
        undo();
        throw DatabaseError(key + ": " + e.what());
    }
    --call_depth_;
    if (own)
        check_file("the procedure call was rolled back");
    try {
        exec(db_.get(), own ? "COMMIT" : "RELEASE dero_call", options_.busy_timeout);
    } catch (const DatabaseError&) {
        // Restores the count that undo decrements again.
        ++call_depth_;
        undo();
        throw;
    }
    release_turn_if_ended();
    // In parameters are returned as the caller passed them. Only the other parameters carry the
    // body's values.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].direction == Direction::In)
            values[i] = i < arguments.size() ? arguments[i] : Value{};
    return values;
}

// Transactions -------------------------------------------------------------------

void EngineSession::begin() {
    check_transaction();
    if (explicit_transaction_)
        throw DatabaseError("a transaction is already active");
    // check_file runs after BEGIN, so a vanished file rolls the new transaction back and clears
    // the flag again.
    begin_writing("BEGIN IMMEDIATE");
    explicit_transaction_ = true;
    check_file("no transaction was started");
}

void EngineSession::commit() {
    // A lost transaction is reported once and then cleared, so the next begin can start fresh.
    if (transaction_lost_) {
        explicit_transaction_ = false;
        transaction_lost_ = false;
        throw DatabaseError(
            "the transaction was rolled back after an earlier error; nothing was committed");
    }
    // Without an explicit transaction, each statement has already committed by itself.
    if (!explicit_transaction_)
        return;
    check_file("the transaction was rolled back");
    try {
        exec(db_.get(), "COMMIT", options_.busy_timeout);
    } catch (const DatabaseError&) {
        // If the commit failed and SQLite has already left the transaction, after_error marks it
        // lost.
        after_error();
        throw;
    }
    explicit_transaction_ = false;
    release_turn_if_ended();
}

void EngineSession::rollback() {
    // The lost flag is always cleared, even with no explicit transaction open.
    transaction_lost_ = false;
    if (!explicit_transaction_)
        return;
    explicit_transaction_ = false;
    try {
        // SQLite may already have rolled back after an error, and a second ROLLBACK would fail.
        if (!sqlite3_get_autocommit(db_.get()))
            exec(db_.get(), "ROLLBACK");
    } catch (...) {
        release_turn_if_ended();
        throw;
    }
    release_turn_if_ended();
}

}  // namespace dero::db::sqlite::engine
