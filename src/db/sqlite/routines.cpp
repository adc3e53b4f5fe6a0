/*
 * Keeps the registered stored functions and procedures for many threads at once. Each definition
 * is normalised to upper-case names, appended to a deque and indexed by name in a map; writers
 * take the shared mutex exclusively and readers share it. Because a deque keeps its elements in
 * place on push_back, every pointer handed out stays valid even after the name is registered
 * again. A generation counter rises after each registration.
 */
#include "db/sqlite/routines.hpp"

#include <cctype>
#include <mutex>
#include <stdexcept>

#include "db/sqlite/names.hpp"

namespace dero::db::sqlite {

void Routines::add_function(FunctionDefinition definition) {
    auto& s = definition.signature;
    // Names are made upper case before the empty check, so callers may register in any case.
    s.name = engine::upper_name(s.name);
    for (auto& p : s.parameters)
        p = engine::upper_name(p);
    if (s.name.empty() || !definition.body)
        throw std::invalid_argument("a stored function needs a name and a body");
    // A sqlite_name given by the caller is kept; only an empty one is derived.
    if (s.sqlite_name.empty())
        s.sqlite_name = default_sqlite_name(s.name);
    std::unique_lock lock(mutex_);
    // A replaced definition stays in the store, so pointers to it stay valid; only the map entry
    // moves to the new one.
    function_store_.push_back(std::move(definition));
    functions_[function_store_.back().signature.name] = &function_store_.back();
    // Bumped while the lock is still held, after the map entry is in place.
    generation_.fetch_add(1, std::memory_order_release);
}

void Routines::add_procedure(ProcedureDefinition definition) {
    auto& d = definition.description;
    d.name = engine::upper_name(d.name);
    if (d.name.empty() || !definition.body)
        throw std::invalid_argument("a stored procedure needs a name and a body");
    for (std::size_t i = 0; i < d.parameters.size(); ++i) {
        // Positions are rewritten from the list order, starting at 0.
        d.parameters[i].position = static_cast<int>(i);
        d.parameters[i].name = engine::upper_name(d.parameters[i].name);
        d.parameters[i].type = engine::upper_name(d.parameters[i].type);
    }
    std::unique_lock lock(mutex_);
    procedure_store_.push_back(std::move(definition));
    procedures_[procedure_store_.back().description.name] = &procedure_store_.back();
    generation_.fetch_add(1, std::memory_order_release);
}

// No case folding here, so the caller passes the upper-case name; the transparent comparator finds
// it without building a string.
const FunctionDefinition* Routines::function(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = functions_.find(name);
    return it == functions_.end() ? nullptr : it->second;
}

const ProcedureDefinition* Routines::procedure(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = procedures_.find(name);
    return it == procedures_.end() ? nullptr : it->second;
}

// One pointer per registered name, in the map's name order.
std::vector<const FunctionDefinition*> Routines::functions() const {
    std::shared_lock lock(mutex_);
    std::vector<const FunctionDefinition*> out;
    out.reserve(functions_.size());
    for (const auto& [name, f] : functions_)
        out.push_back(f);
    return out;
}

// Created once on first call; every caller gets the same registry.
std::shared_ptr<Routines> shared_routines() {
    static const auto routines = std::make_shared<Routines>();
    return routines;
}

// Letters and digits are lower-cased and every other byte becomes '_', e.g. "F$1" gives
// "dero_fn_f_1".
std::string default_sqlite_name(std::string_view function_name) {
    std::string out = "dero_fn_";
    for (char c : function_name) {
        auto u = static_cast<unsigned char>(c);
        out += std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '_';
    }
    return out;
}

}  // namespace dero::db::sqlite
