/*
 * Turns uploaded delivery pictures into files under the folder read from CAMINHO_IMAGEM when the
 * object is built. Each folder gets a PictureWriter only on its first write, kept in a map by
 * folder name, and every write is also recorded with its folder in one list in call order. When an
 * upload fails, log_deletions reads that list back to log each file. The free helpers check client
 * values before they become file names and decode Base64 pictures into bytes.
 */
#include "methods/deliveries/logistics_pictures.hpp"

#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/shared/small_routines.hpp"

namespace dero::methods::deliveries {

// A missing CAMINHO_IMAGEM row leaves base_ empty, and the error is only raised by write, so an
// upload that sends no pictures still works.
LogisticsPictures::LogisticsPictures(server::session::ServerModule& module,
                                     shared::FileLedger& ledger)
    : module_(module), ledger_(ledger) {
    const auto rows =
        module.connection().query("SELECT VALOR FROM PARAMETRO WHERE CHAVE = 'CAMINHO_IMAGEM'");
    if (!rows.empty())
        base_ = rows.text(0, "VALOR");
    // Only one trailing separator is dropped, so "imgs\" and "imgs\Logistica\..." do not give a
    // doubled separator.
    if (!base_.empty() && (base_.back() == '\\' || base_.back() == '/'))
        base_.pop_back();
}

std::string LogisticsPictures::write(std::string_view folder, std::string_view name,
                                     std::span<const std::uint8_t> bytes) {
    // The std::less<> comparator lets the string_view folder be looked up without building a
    // string.
    auto it = writers_.find(folder);
    if (it == writers_.end()) {
        if (base_.empty())
            throw Error(ErrorKind::Internal,
                        "O parâmetro CAMINHO_IMAGEM está vazio: não há pasta para as imagens");
        const std::string stored = base_ + "\\Logistica\\" + std::string(folder);
        const auto host = module_.context().paths.to_host(stored, module_.working_folder());
        it = writers_.emplace(std::string(folder), shared::PictureWriter(host, ledger_)).first;
    }
    it->second.write(name, bytes);
    // The path is built from the writer's own folder on the host, not from base_.
    std::string path = (it->second.folder() / std::filesystem::path(std::string(name))).string();
    // Every write is recorded, so writing the same name twice lists that path twice.
    written_.emplace_back(std::string(folder), path);
    return path;
}

std::vector<std::string> LogisticsPictures::written(std::string_view folder) const {
    std::vector<std::string> paths;
    for (const auto& [f, path] : written_)
        if (f == folder)
            paths.push_back(path);
    return paths;
}

// Folders are logged in the order of `folders`, not in the order they were written.
void LogisticsPictures::log_deletions(const std::vector<std::string_view>& folders) const {
    for (std::string_view folder : folders)
        for (const auto& path : written(folder))
            module_.log("Deletando arquivo : " + path);
}

void check_name_part(std::string_view what, std::string_view value) {
    // Any "..", even inside a name such as "a..b", is refused; an empty value passes.
    if (value.find('/') != std::string_view::npos || value.find('\\') != std::string_view::npos ||
        value.find("..") != std::string_view::npos)
        throw Error(ErrorKind::BadArgument, std::string(what) +
                                                " inválido para nome de arquivo: '" +
                                                log::client_text(value) + "'");
}

std::vector<std::uint8_t> picture_bytes(std::string_view what, std::string_view base64) {
    auto bytes = shared::DecodeFile(base64);
    // An empty result from DecodeFile is taken to mean the text is not Base64.
    if (!bytes)
        throw Error(ErrorKind::BadArgument, std::string(what) + " não está em Base64");
    return std::move(*bytes);
}

}  // namespace dero::methods::deliveries
