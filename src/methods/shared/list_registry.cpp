/*
 * Keeps one process-wide map of published lists, guarded by a mutex. Registering a subject again
 * replaces the earlier entry, and readers get copies sorted by subject.
 */
#include "methods/shared/list_registry.hpp"

#include <map>
#include <mutex>

namespace dero::methods::shared {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, RegisteredList> lists;
};

Registry& registry() {
    // Built on first use. Static initialisation of a local is thread-safe in C++11 and later.
    static Registry instance;
    return instance;
}

}  // namespace

void register_list(RegisteredList list) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The subject is copied first, because list is moved into the map alongside its key.
    auto subject = list.subject;
    r.lists.insert_or_assign(std::move(subject), std::move(list));
}

std::vector<RegisteredList> registered_lists() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<RegisteredList> out;
    // Copies are taken under the lock, so callers can hold them without racing later
    // registrations.
    out.reserve(r.lists.size());
    for (const auto& [subject, list] : r.lists)
        out.push_back(list);
    return out;
}

}  // namespace dero::methods::shared
