#pragma once

// What the benchmarks that measure a method against its bare statements
// share: a driver that records the statements a method sends, the schema
// and stored functions as the engine's translator sees them on a plain
// sqlite3 connection, and the check of a sqlite3 result code.
//
//   std::vector<bench::Recorded> seen;
//   context.open_connection = [driver = std::make_shared<bench::RecordingDriver>(seen)](
//       const db::ConnectParams& p) { return std::make_unique<db::Connection>(driver, p); };
//   ...
//   bench::FileCatalog catalog(raw);
//   auto t = db::sqlite::translate(seen[0].sql, catalog);

#include <sqlite3.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/forwarding_session.hpp"
#include "db/sqlite/catalogue_store.hpp"
#include "db/sqlite/engine.hpp"
#include "db/sqlite/routines.hpp"
#include "db/sqlite/translator.hpp"

namespace dero::bench {

// One query a method sent: its text and binds.
struct Recorded {
    std::string sql;
    db::Binds binds;
};

// What a recording session keeps.
enum class Record { Queries, Statements };  // Statements: queries and executes

class RecordingSession : public db::ForwardingSession {
  public:
    RecordingSession(std::unique_ptr<db::Session> inner, std::vector<Recorded>& out,
                     Record what = Record::Queries)
        : ForwardingSession(std::move(inner)), out_(out), what_(what) {}
    db::ResultSet query(std::string_view sql, const db::Binds& binds) override {
        out_.push_back({std::string(sql), binds});
        return ForwardingSession::query(sql, binds);
    }
    std::int64_t execute(std::string_view sql, const db::Binds& binds) override {
        if (what_ == Record::Statements)
            out_.push_back({std::string(sql), binds});
        return ForwardingSession::execute(sql, binds);
    }

  private:
    std::vector<Recorded>& out_;
    Record what_;
};

// The embedded engine's driver, its sessions keeping every query they run
// (and every execute too with Record::Statements).
class RecordingDriver : public db::Driver {
  public:
    explicit RecordingDriver(std::vector<Recorded>& out, Record what = Record::Queries)
        : out_(out), what_(what) {}
    std::unique_ptr<db::Session> open(const db::ConnectParams& params) override {
        return std::make_unique<RecordingSession>(inner_->open(params), out_, what_);
    }

  private:
    std::shared_ptr<db::Driver> inner_ = db::sqlite::make_sqlite_driver();
    std::vector<Recorded>& out_;
    Record what_;
};

// The schema and stored functions as the engine's translator sees them;
// `is_sequence` answers for sequence names (upper case; none when not given).
class FileCatalog : public db::sqlite::Catalog {
  public:
    explicit FileCatalog(sqlite3* db, std::function<bool(std::string_view)> is_sequence = {})
        : schema_(db::sqlite::engine::load_schema(db)), is_sequence_(std::move(is_sequence)) {}
    std::optional<std::vector<db::sqlite::CatalogColumn>> columns(
        std::string_view table) const override {
        auto it = schema_->objects.find(upper(table));
        if (it == schema_->objects.end())
            return std::nullopt;
        return it->second;
    }
    bool is_sequence(std::string_view name) const override {
        return is_sequence_ && is_sequence_(upper(name));
    }
    const db::sqlite::FunctionSignature* function(std::string_view name) const override {
        const auto* def = db::sqlite::shared_routines()->function(upper(name));
        return def ? &def->signature : nullptr;
    }

  private:
    static std::string upper(std::string_view s) {
        std::string u(s);
        for (auto& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }
    std::shared_ptr<const db::sqlite::engine::Schema> schema_;
    std::function<bool(std::string_view)> is_sequence_;
};

// Throws with sqlite3's message unless `rc` is a success.
inline void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace dero::bench
