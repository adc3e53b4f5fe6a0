/*
 * Builds each list test's world on a demo database at the given scale. A module context opens its
 * own connections from the demo's parameters and logs to a file in a temporary folder. A separate
 * checking connection handles seeding and queries, and the session module is created lazily.
 * Reading the log skips a count of lines already seen.
 */
#include "methods/lists/list_fixture.hpp"

#include <fstream>
#include <sstream>

#include "db/factory/open_connection.hpp"
#include "regional/ansi.hpp"
#include "support/module_log.hpp"

namespace dero::methods::lists::test {

namespace {
const DateTime kLogDay = DateTime::date(2026, 12, 12);
}

// log_file_ can take logs_.path() because logs_ is declared, and so constructed, before it. The
// fixed log day lets path_for find the same file.
ListDatabase::ListDatabase(std::int64_t scale)
    : demo_(scale), log_file_(logs_.path(), [] { return kLogDay; }) {
    context_.connect_params = demo_.params();
    context_.open_connection = [](const db::ConnectParams& params) {
        return db::open_connection(params);
    };
    context_.log_file = &log_file_;
    context_.working_folder = demo_.folder();
    check_ = demo_.connect();
}

ListDatabase::~ListDatabase() = default;

server::session::ServerModule& ListDatabase::module() {
    if (!module_)
        module_ = std::make_unique<server::session::ServerModule>(context_);
    return *module_;
}

std::vector<std::string> ListDatabase::column(const std::string& sql, const db::Binds& binds) {
    std::vector<std::string> values;
    const auto rows = check_->query(sql, binds);
    for (const auto& row : rows.rows)
        values.push_back(row.at(0).to_text());
    return values;
}

std::vector<std::string> ListDatabase::log_lines() const {
    auto lines = dero::test::module_log_lines(log_file_.path_for(kLogDay));
    // min keeps the erase in range when the file has fewer lines than seen_, for example none at
    // all.
    lines.erase(lines.begin(),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, lines.size())));
    return lines;
}

void ListDatabase::clear_log() {
    seen_ += log_lines().size();
}

}  // namespace dero::methods::lists::test
