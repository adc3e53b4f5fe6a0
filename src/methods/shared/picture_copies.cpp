/*
 * Manages the per-operator folders of recompressed picture copies and a process-wide cache of
 * recompressed bytes. picture_copy_folder resolves a requested folder and accepts it only strictly
 * inside Imagem_Mobile. PictureCopies takes the operator's folder lock in its constructor and
 * holds it until destruction, so calls for one operator run one after another, and while holding
 * it the constructor recreates the folder and clears its files. Each copy() maps a stored path to
 * this host, recompresses through the cache, writes the file through a ledger and returns Base64.
 * field() turns any exception into a log line and an empty field.
 */
#include "methods/shared/picture_copies.hpp"
#include "methods/shared/plain_code.hpp"

#include <chrono>
#include <list>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "media/base64.hpp"
#include "media/recompress.hpp"
#include "methods/shared/file_ledger.hpp"
#include "methods/shared/picture_writer.hpp"
#include "paths/path_map.hpp"

namespace dero::methods::shared {

namespace fs = std::filesystem;

fs::path picture_copy_root(const fs::path& working_folder) {
    return working_folder / "Imagem_Mobile";
}

std::optional<fs::path> picture_copy_folder(const fs::path& working_folder, std::string_view path) {
    std::error_code ec;
    // The calls to absolute and weakly_canonical share ec; a failure in either, an empty path or
    // an embedded NUL rejects the request.
    const auto base = fs::weakly_canonical(fs::absolute(working_folder, ec), ec);
    // A NUL would end the name the system sees before the name checked here.
    if (ec || path.empty() || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    // The root is resolved from the already resolved base, so both sides of the later comparison
    // have links resolved the same way.
    const auto root = fs::weakly_canonical(picture_copy_root(base), ec);
    if (ec)
        return std::nullopt;
    fs::path folder(path);
    if (folder.is_relative())
        folder = base / folder;
    // Links in the existing part are followed; the rest is taken lexically.
    folder = fs::weakly_canonical(folder, ec);
    if (ec)
        return std::nullopt;
    // Example: root /w/Imagem_Mobile and folder /w/Imagem_Mobile/OP1 give "OP1", accepted; the
    // root itself gives ".", and /w/Other gives "../Other", both rejected.
    const auto inside = folder.lexically_relative(root);
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return std::nullopt;
    return folder;
}

void check_copy_folder_name(std::string_view operator_code) {
    if (!is_plain_code(operator_code))
        throw Error(ErrorKind::BadArgument,
                    "Código de operador inválido para a pasta de imagens: '" +
                        log::client_text(operator_code) + "'");
}

// Both separators count, so "a\b/c.jpg" gives "c.jpg" on any host; a path ending in a separator
// gives "".
std::string_view stored_file_name(std::string_view stored_path) {
    const auto slash = stored_path.find_last_of("/\\");
    return slash == std::string_view::npos ? stored_path : stored_path.substr(slash + 1);
}

namespace {

// ---- the recompressed pictures, by file ----

class RecompressedCache {
  public:
    // 128 MiB in total; insert skips any single picture above a quarter of it, 32 MiB.
    static constexpr std::size_t kMaxBytes = 128u << 20;

    // The index holds one entry per path, reused only while size, modification time and proportion
    // all match.
    struct Key {
        std::string path;
        std::uintmax_t size;
        fs::file_time_type::rep modified;
        int proportion;
        bool operator==(const Key&) const = default;
    };

    std::shared_ptr<const std::vector<std::uint8_t>> find(const Key& key) {
        std::lock_guard lock(mutex_);
        const auto it = index_.find(key.path);
        if (it == index_.end())
            return nullptr;
        // A stale entry for the path is dropped on lookup so its bytes stop counting against the
        // limit.
        if (!(it->second->key == key)) {
            drop(it->second);
            return nullptr;
        }
        // splice moves the node without invalidating the iterator kept in index_.
        entries_.splice(entries_.begin(), entries_, it->second);  // most recent first
        return it->second->bytes;
    }

    void insert(Key key, std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
        if (bytes->size() > kMaxBytes / 4)
            return;
        std::lock_guard lock(mutex_);
        if (const auto it = index_.find(key.path); it != index_.end())
            drop(it->second);
        bytes_ += bytes->size();
        entries_.push_front({std::move(key), std::move(bytes)});
        index_[entries_.front().key.path] = entries_.begin();
        // Least recently used entries leave from the back until the total is within the limit; an
        // inserted picture is at most a quarter of the limit, so it stays.
        while (bytes_ > kMaxBytes && !entries_.empty())
            drop(std::prev(entries_.end()));
    }

  private:
    struct Entry {
        Key key;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    };
    void drop(std::list<Entry>::iterator it) {
        bytes_ -= it->bytes->size();
        index_.erase(it->key.path);
        entries_.erase(it);
    }

    std::mutex mutex_;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};

RecompressedCache& cache() {
    // A function-local static: one cache for the whole process, created on first use.
    static RecompressedCache instance;
    return instance;
}

// ---- one lock per folder of copies ----

std::shared_ptr<std::mutex> folder_mutex(const fs::path& folder) {
    // The registry holds weak pointers, so a folder's mutex lives only while some caller holds it;
    // expired slots are pruned on every call.
    static std::mutex registry_mutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> registry;
    std::lock_guard lock(registry_mutex);
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    auto& slot = registry[folder.string()];
    // Calls for one folder share a mutex while any of them still holds it; a call after all have
    // ended gets a new one.
    auto mutex = slot.lock();
    if (!mutex) {
        mutex = std::make_shared<std::mutex>();
        slot = mutex;
    }
    return mutex;
}

// Deletes the entries of `folder` that are not folders (a link goes, never
// what it points to).
void delete_files(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code item;
        // symlink_status looks at the entry itself, so a link to a folder is removed as a file and
        // its target is untouched; entries whose status cannot be read are skipped.
        const auto status = it->symlink_status(item);
        if (item || fs::is_directory(status))
            continue;
        // Removal errors are ignored per entry, and a failing iteration ends the loop without
        // throwing.
        fs::remove(it->path(), item);
    }
}

// Makes `folder` a real folder: an entry of that name that is not one (a
// file, or a link even to a folder) is removed first.
void make_folder(const fs::path& folder) {
    std::error_code ec;
    const auto status = fs::symlink_status(folder, ec);
    // Unlike delete_files, failures here throw: remove and create_directories are called without
    // an error code.
    if (!ec && fs::exists(status) && !fs::is_directory(status))
        fs::remove(folder);
    fs::create_directories(folder);
}

}  // namespace

std::shared_ptr<const std::vector<std::uint8_t>> recompressed_picture(const fs::path& file,
                                                                      int proportion,
                                                                      std::uint64_t max_pixels) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // If file_size fails, the modification time is not read and ec stays set.
    const auto modified = ec ? fs::file_time_type() : fs::last_write_time(file, ec);
    if (ec)
        return std::make_shared<const std::vector<std::uint8_t>>(
            media::recompress_file(file, proportion, max_pixels));
    RecompressedCache::Key key{file.string(), size, modified.time_since_epoch().count(),
                               proportion};
    // Two calls that miss at once both recompress; the later insert replaces the earlier entry.
    if (auto found = cache().find(key))
        return found;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(
        media::recompress_file(file, proportion, max_pixels));
    cache().insert(std::move(key), bytes);
    return bytes;
}

PictureCopies::PictureCopies(server::session::ServerModule& module, std::string_view operator_code)
    : module_(module) {
    // The code is checked before it is joined to the path, so it takes part in no path until it
    // has passed the check.
    check_copy_folder_name(operator_code);
    const fs::path root = picture_copy_root(module.working_folder());
    folder_ = root / std::string(operator_code);
    mutex_ = folder_mutex(folder_);
    // The lock is taken before the folder is made or emptied, so a second call for the same
    // operator waits here and cannot clear files the first is still writing.
    lock_ = std::unique_lock(*mutex_);
    make_folder(root);
    make_folder(folder_);
    delete_files(folder_);
}

// Members are destroyed in reverse order, so lock_ unlocks before mutex_ drops its share of the
// mutex.
PictureCopies::~PictureCopies() = default;

std::string PictureCopies::copy(std::string_view stored_path) {
    fs::path source;
    try {
        // to_host throws UnmappedPath for a path with no mapping on this host; that case and a
        // source that is not a regular file both give "" with no log line.
        source = module_.context().paths.to_host(stored_path, module_.working_folder());
    } catch (const paths::UnmappedPath&) {
        return {};  // not on this host: as a missing file
    }
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return {};
    const std::string_view name = stored_file_name(stored_path);
    // The name is checked before anything is recompressed or written, so a bad name throws before
    // the copy is made.
    check_picture_name(name);
    const auto bytes = recompressed_picture(source, kProportion, media::kDefaultMaxPixels);
    FileLedger ledger;
    // commit runs only if write returned, so a write that throws leaves the ledger uncommitted.
    PictureWriter(folder_, ledger).write(name, *bytes);
    ledger.commit();
    // The Base64 is of the same recompressed bytes written to the copy.
    return media::base64_encode(*bytes);
}

std::string PictureCopies::field(std::string_view stored_path) {
    try {
        return copy(stored_path);
    } catch (const std::exception& e) {
        module_.log("Erro na imagem: " + log::client_text(stored_path) + " - " +
                    log::client_text(e.what()));
        return {};
    }
}

}  // namespace dero::methods::shared
