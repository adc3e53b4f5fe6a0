/*
 * Receives photos from the handheld, each tagged by a scanner code whose first seven characters
 * pick a kind and whose remainder is a key, and files each one as a .jpg under a folder named by a
 * database parameter, with a row that records it. PhotoUpload walks the list in order: it resolves
 * the owner, checks every path part with check_path_part, builds the folder inside its parameter's
 * folder, and hands file and statement to attach. A refused photo is logged and its file taken
 * back through a FileLedger mark while the batch goes on. Folder, sequence and database errors
 * outside attach escape to run_upload, which fails the whole call.
 */
#include "methods/photos/sincronizar_fotos.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/shared/picture_writer.hpp"
#include "methods/shared/small_routines.hpp"
#include "methods/shared/upload_runner.hpp"
#include "server/rpc/typed_binder.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utFotos.hpp"

namespace dero::methods::photos {

namespace {

namespace fs = std::filesystem;
using server::session::ServerModule;
using shared::FileLedger;
using transfer::TFotos;

// Longest path part check_path_part accepts; its refusal text names 100 literally, so the two must
// change together.
constexpr std::size_t kMaxPart = 100;

// --- Kinds ------------------------------------------------------------------------

enum class Owner { Supplier, Operator, Product, CustomerDocument };

struct Kind {
    std::string_view code;  // the first 7 characters of the scanner code
    Owner owner;
    std::string_view tipo;       // attachment type
    std::string_view descricao;  // attachment description
    // Supplier kinds: the statement finding the supplier by :CHAVE.
    std::string_view supplier_of = {};
};

// Each code is exactly seven characters, the prefix length photo() cuts, so a code of another
// length could never match. Only SERVTER's statement binds :FORNECEDOR, which supplier() fills for
// that code alone; LGPDFOR shares FORNECE's statement and differs only in type and file name.
constexpr Kind kKinds[] = {
    {"ENTRADA", Owner::Supplier, "E", "Entrada",
     "SELECT CD_FORNECEDOR FROM ENTRADA_ESTOQUE WHERE NR_ENTRADA = :CHAVE"},
    {"COPAGAR", Owner::Supplier, "P", "C. Pagar",
     "SELECT CD_FORNECEDOR FROM CONTAS_PAGAR WHERE NR_CONTA = :CHAVE"},
    {"FORNECE", Owner::Supplier, "F", "Fornecedor",
     "SELECT CD_FORNECEDOR FROM FORNECEDOR WHERE CD_FORNECEDOR = :CHAVE"},
    {"COLETA_", Owner::Supplier, "C", "Coleta",
     "SELECT FCC.CD_FORNECEDOR FROM COLETA C LEFT JOIN FORNECEDOR_COLETA FCC"
     " ON FCC.CD_COLETA = C.CD_COLETA LEFT JOIN FORNECEDOR FORN"
     " ON FCC.CD_FORNECEDOR = FORN.CD_FORNECEDOR WHERE C.CD_COLETA = :CHAVE"},
    {"SERVTER", Owner::Supplier, "ST", "Serviço de terceiro",
     "SELECT F.CD_FORNECEDOR FROM SERVICO_TERCEIRO ST JOIN FORNECEDOR_SERV_TERCEIRO F"
     " ON ST.CD_SERVICO_TER = F.CD_SERVICO_TER WHERE ST.CD_SERVICO_TER = :CHAVE"
     " AND F.CD_FORNECEDOR = :FORNECEDOR AND ROWNUM = 1"},
    // A supplier's consent document: found and filed like a supplier photo.
    {"LGPDFOR", Owner::Supplier, "LG", "LGPD",
     "SELECT CD_FORNECEDOR FROM FORNECEDOR WHERE CD_FORNECEDOR = :CHAVE"},
    {"OPERADO", Owner::Operator, "O", "Operador"},
    {"PRODUTO", Owner::Product, "PR", "Produto"},
    {"LGPDCLI", Owner::CustomerDocument, "LC", "LGPD - Cliente"},
};

// An unknown code gives nullptr, and photo() then skips the photo without any log line.
const Kind* kind_of(std::string_view code) {
    for (const Kind& k : kKinds)
        if (k.code == code)
            return &k;
    return nullptr;
}

// --- Paths ------------------------------------------------------------------------

bool is_separator(char c) {
    // Both separators count, since folders are kept in Windows form whatever the host.
    return c == '/' || c == '\\';
}

// A folder parameter: absolute ("/x", "\x", "\\server\share", "C:\x").
bool is_absolute(std::string_view folder) {
    // Examples: "\\server\share" and "/x" start with a separator, "C:\x" passes the drive test;
    // "C:x" and "dados\x" are relative.
    if (!folder.empty() && is_separator(folder[0]))
        return true;
    return folder.size() >= 3 && folder[1] == ':' && is_separator(folder[2]) &&
           ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}

// Whether `inner` is `outer` or lies below it (both normalised).
bool lies_within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.lexically_normal();
    auto o = outer.lexically_normal();
    // mismatch walks outer's components against inner's; inner is within when all of outer
    // matched, or when the only unmatched one is the empty last component a trailing separator
    // leaves. "/a/b/" against "/a/b/c" stops at "" with nothing after it, so true; "/a/b" against
    // "/a/bc" stops at "b", so false.
    auto [end_o, end_i] = std::mismatch(o.begin(), o.end(), i.begin(), i.end());
    return end_o == o.end() || (std::next(end_o) == o.end() && end_o->empty());
}

std::optional<std::int64_t> whole_number(std::string_view text) {
    std::int64_t n = 0;
    // from_chars takes an optional leading minus but no plus or spaces, so "12a", " 12", "" and
    // values past the int64 range all give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// A failure of one photo: logged, and the batch goes on.
struct PhotoError {
    std::string message;
};

// --- The call ---------------------------------------------------------------------

struct Photos {
    transfer::TListaFotos list;
};

class PhotoUpload {
  public:
    PhotoUpload(ServerModule& module, FileLedger& files)
        : module_(module), files_(files), connection_(module.connection()) {}

    // Anything escaping photo() ends the loop; the log then lists every path attach was given,
    // refused photos included, since attach records the path before writing, and the rethrow lets
    // run_upload roll the call back.
    void run(Photos& call) {
        try {
            for (TFotos& foto : call.list.FListaFotos)
                photo(foto);
        } catch (...) {
            // The files are taken back with the transaction (the ledger);
            // the log names every file the call wrote.
            for (const std::string& path : written_)
                module_.log("Deletando arquivo : " + log::client_text(path));
            throw;
        }
    }

  private:
    // Where one photo goes, in the suite's form and on this host.
    struct Target {
        std::string folder;    // stored form, as the database keeps it
        std::string file;      // file name
        fs::path host_base;    // the parameter folder on this host
        fs::path host_folder;  // the photo's folder on this host
        // Joins with a backslash, giving the stored Windows form kept in the database, not the
        // host path.
        std::string full() const { return folder + "\\" + file; }
    };

    void photo(TFotos& foto) {
        const std::string_view scanner = foto.FScanner;
        // A scanner shorter than seven characters yields a shorter prefix that matches no kind.
        // For "ENTRADA123" the kind is ENTRADA and the key "123"; for "ENTRADA" alone the key is
        // empty and checked() later refuses it.
        const Kind* kind = kind_of(scanner.substr(0, std::min<std::size_t>(7, scanner.size())));
        if (!kind)
            return;
        const std::string key(scanner.size() > 7 ? scanner.substr(7) : std::string_view());
        try {
            switch (kind->owner) {
                case Owner::Supplier:
                    return supplier_photo(*kind, key, foto);
                case Owner::Operator:
                    return operator_photo(*kind, foto);
                case Owner::Product:
                    return product_photo(*kind, key, foto);
                case Owner::CustomerDocument:
                    return customer_photo(*kind, key, foto);
            }
        } catch (const PhotoError& e) {
            // failed_path_ may still be empty here when the refusal came before any path was
            // known.
            refused(*kind, key, failed_path_, e.message);
        }
    }

    // The supplier's code, or nullopt when the kind finds none.
    std::optional<std::string> supplier(const Kind& kind, const std::string& key) {
        // SERVTER keys have the form "service;supplier": "45;12" binds CHAVE 45 and FORNECEDOR 12.
        // A missing semicolon, a non-numeric part, no row or a null first column (COLETA_'s left
        // joins) all give nullopt.
        db::Binds binds;
        if (kind.code == "SERVTER") {
            const auto semicolon = key.find(';');
            if (semicolon == std::string::npos)
                return std::nullopt;
            const auto service = whole_number(std::string_view(key).substr(0, semicolon));
            const auto owner = whole_number(std::string_view(key).substr(semicolon + 1));
            if (!service || !owner)
                return std::nullopt;
            binds = {{"CHAVE", *service}, {"FORNECEDOR", *owner}};
        } else {
            const auto number = whole_number(key);
            if (!number)
                return std::nullopt;
            binds = {{"CHAVE", *number}};
        }
        const auto rows = connection_.query(kind.supplier_of, binds);
        if (rows.empty() || rows.rows[0][0].is_null())
            return std::nullopt;
        return rows.rows[0][0].to_text();
    }

    // Semicolons become underscores so the key can name a file: "45;12" becomes "45_12". The empty
    // near leaves failed_path_ empty for these refusals.
    void supplier_photo(const Kind& kind, const std::string& key, TFotos& foto) {
        std::string name_key = key;
        for (char& c : name_key)
            if (c == ';')
                c = '_';
        checked(name_key, "");
        const auto code = supplier(kind, key);
        // A key that finds no supplier ends the photo silently, with no log line.
        if (!code)
            return;
        checked(*code, "");
        const std::string base = folder_parameter("CAMINHO_DADOS_CLIENTE");
        Target target = place(base, base + "Fornecedor\\" + *code);
        const std::string seq = shared::ProximoCodigo(module_, "SEQ_DADOS_CAD_FORNECEDOR");
        // For seq 88, kind ENTRADA and key 123 the file is "88_ENTRADA_123.jpg"; for LGPDFOR with
        // key 7 it is "LGPD_7_88.jpg".
        if (kind.code == "LGPDFOR")
            target.file = "LGPD_" + name_key + "_" + seq + ".jpg";
        else
            target.file = seq + "_" + std::string(file_label(kind)) + "_" + name_key + ".jpg";
        // SERVTER stores only the service part: "45;12" is stored as "45".
        const std::string chave =
            kind.code == "SERVTER" ? key.substr(0, key.find(';')) : std::string(key);
        const std::string anexo = foto.FNome_Arquivo.empty() ? target.file : foto.FNome_Arquivo;
        attach(kind, key, foto, target,
               "INSERT INTO DADOS_CADASTRAIS_FORNECEDOR (CD_DADOS_CADASTRAIS_FORNECEDOR,"
               " CD_FORNECEDOR, TIPO, CHAVE, CAMINHO, TIPO_CADASTRO, DT_CADASTRO, CD_OPERADOR,"
               " NOME_ANEXO) VALUES (:SEQ, :FORNECEDOR, :TIPO, :CHAVE, :CAMINHO, 'A', SYSDATE,"
               " :OPERADOR, :ANEXO)",
               {{"SEQ", seq},
                {"FORNECEDOR", *code},
                {"TIPO", std::string(kind.tipo)},
                {"CHAVE", chave},
                {"CAMINHO", target.full()},
                {"OPERADOR", foto.FCd_Operador},
                {"ANEXO", anexo}});
    }

    // COLETA_, FORNECE and any other kind fall through to "FORNECEDOR".
    static std::string_view file_label(const Kind& kind) {
        if (kind.code == "ENTRADA")
            return "ENTRADA";
        if (kind.code == "COPAGAR")
            return "PAGAR";
        if (kind.code == "SERVTER")
            return "SERVTER";
        return "FORNECEDOR";
    }

    void operator_photo(const Kind& kind, TFotos& foto) {
        const std::string base = folder_parameter("CAMINHO_FOTO_OPERADOR");
        // Set before the check so a refused operator code is logged with the path its photo would
        // have had.
        failed_path_ = base + "\\Foto_" + foto.FCd_Operador + ".jpg";
        checked(foto.FCd_Operador, base);
        Target target = place(base, base);
        // One file name per operator, so each new photo takes the place of the last; the row keeps
        // the file name only, not the folder.
        target.file = "Foto_" + foto.FCd_Operador + ".jpg";
        attach(kind, "", foto, target,
               "UPDATE OPERADOR SET FOTO = :FOTO WHERE CD_OPERADOR = :OPERADOR",
               {{"FOTO", target.file}, {"OPERADOR", foto.FCd_Operador}});
    }

    void product_photo(const Kind& kind, const std::string& key, TFotos& foto) {
        const std::string base = folder_parameter("CAMINHO_IMAGEM_PRODUTO");
        checked(key, base);
        Target target = place(base, base);
        // Numbers product photos from the same sequence the supplier photos use.
        const std::string seq = shared::ProximoCodigo(module_, "SEQ_DADOS_CAD_FORNECEDOR");
        target.file = seq + "_Produto_" + key + ".jpg";
        attach(kind, key, foto, target,
               "INSERT INTO IMAGEM_PRODUTO (NREG, CD_PRODUTO, CD_IMAGEM) VALUES (:SEQ, :PRODUTO,"
               " :CAMINHO)",
               {{"SEQ", seq}, {"PRODUTO", key}, {"CAMINHO", target.full()}});
    }

    void customer_photo(const Kind& kind, const std::string& key, TFotos& foto) {
        const std::string base = folder_parameter("CAMINHO_DADOS_CLIENTE");
        checked(key, base);
        const std::string codigo = shared::Checa_Parametro(module_, "CODIGO_DOCUMENTO_LGPD", false);
        // The folder name comes from the document row the parameter points to, as "NREG -
        // DS_DOCUMENTO"; with no row it is empty and the check below refuses the photo.
        const auto rows = connection_.query(
            "SELECT NREG||' - '||DS_DOCUMENTO DOCUMENTO FROM DOCUMENTO_CADASTRO_CLIENTE"
            " WHERE NREG = :COD",
            {{"COD", codigo}});
        const std::string documento = rows.empty() ? std::string() : rows.text(0, "DOCUMENTO");
        checked(documento, base + key);
        Target target = place(base, base + key + "\\" + documento);
        const std::string seq = shared::ProximoCodigo(module_, "SEQ_DADOS_CADASTRAIS_CLIENTE");
        target.file = "LGPD_" + key + "_" + seq + ".jpg";
        attach(kind, key, foto, target,
               "INSERT INTO DADOS_CADASTRAIS_CLIENTE (NREG, CD_CLIENTE, CAMINHO) VALUES (:SEQ,"
               " :CLIENTE, :CAMINHO)",
               {{"SEQ", seq}, {"CLIENTE", key}, {"CAMINHO", target.full()}});
    }

    // A part of a path taken from the client or the database; a photo whose
    // part is not one plain name is refused before anything is made.
    void checked(const std::string& part, const std::string& near) {
        // Turns the Error of check_path_part into a PhotoError so only this photo is refused; a
        // path already set in failed_path_ wins over near.
        try {
            check_path_part(part);
        } catch (const Error& e) {
            if (failed_path_.empty())
                failed_path_ = near;
            throw PhotoError{e.what()};
        }
    }

    // A folder parameter: a folder error (empty, relative) fails the batch.
    std::string folder_parameter(std::string_view name) {
        // Throws Error rather than PhotoError, so a bad parameter such as "dados\fotos" passes
        // photo()'s catch and ends the batch.
        std::string value = shared::Checa_Parametro(module_, name, false);
        if (value.empty() || !is_absolute(value))
            throw Error(ErrorKind::Internal,
                        "Pasta inválida no parâmetro " + std::string(name) + ": '" + value + "'");
        return value;
    }

    // The photo's folder on this host, made when missing, inside the
    // parameter's folder.
    Target place(const std::string& base, const std::string& folder) {
        const auto& context = module_.context();
        Target t;
        t.folder = folder;
        // Both folders are mapped from stored form to this host before the containment test, so a
        // key or database value that climbs out of the base is refused before create_directories
        // makes anything.
        t.host_base = context.paths.to_host(base, context.working_folder);
        t.host_folder = context.paths.to_host(folder, context.working_folder);
        if (!lies_within(t.host_folder, t.host_base))
            throw Error(ErrorKind::Internal, "Pasta fora de " + base + ": " + folder);
        // A failure to make the folder throws filesystem_error outside attach's catch, which ends
        // the batch.
        fs::create_directories(t.host_folder);
        return t;
    }

    // Writes the photo and its row. A failure of either is this photo's
    // alone: its file is taken back (a replaced one restored), its statement
    // undone, and the batch goes on, unless the database dropped the
    // transaction.
    void attach(const Kind& kind, const std::string& key, TFotos& foto, const Target& target,
                std::string_view statement, const db::Binds& binds) {
        const std::string full = target.full();
        // Recorded before writing, so run's log names the file even when this photo later fails.
        written_.push_back(full);
        // roll_back_to(mark) takes back only the files this photo wrote, leaving earlier photos'
        // files in the ledger.
        const std::size_t mark = files_.mark();
        try {
            if (foto.FFoto.empty())
                throw PhotoError{"Foto vazia"};
            auto bytes = shared::DecodeFile(foto.FFoto);
            if (!bytes || bytes->empty())
                throw PhotoError{"Foto não está em Base64"};
            // Frees the Base64 text before the decoded bytes are written.
            foto.FFoto = std::string();  // not needed any more
            shared::PictureWriter(target.host_folder, files_).write(target.file, *bytes);
            // Runs after the file is written, so a failing statement also takes the file back
            // through the catch below.
            connection_.execute(statement, binds);
        } catch (const PhotoError& e) {
            files_.roll_back_to(mark);
            refused(kind, key, full, e.message);
            return;
        } catch (const std::exception& e) {
            files_.roll_back_to(mark);
            refused(kind, key, full, e.what());
            // Go on only while the transaction does.
            connection_.query("SELECT 1 FROM DUAL");
            return;
        }
        module_.log("Gravando Tipo: " + std::string(kind.descricao) + " - " +
                    log::client_text(key) + " |Foto: " + log::client_text(full));
    }

    void refused(const Kind& kind, const std::string& key, const std::string& path,
                 const std::string& message) {
        module_.log("ERRO - Tipo: " + std::string(kind.descricao) + " - " + log::client_text(key) +
                    " |Foto: " + log::client_text(path) + " |Erro: " + log::client_text(message));
        // Cleared so the next photo does not inherit this photo's path.
        failed_path_.clear();
    }

    ServerModule& module_;
    FileLedger& files_;
    db::Connection& connection_;
    std::vector<std::string> written_;
    // Set only by operator photos and by checked(), and cleared by every refusal.
    std::string failed_path_;  // the path a refused photo would have had
};

}  // namespace

void check_path_part(std::string_view part) {
    auto refuse = [&](std::string_view why) {
        throw Error(ErrorKind::BadArgument, "Nome inválido em caminho (" + std::string(why) +
                                                "): '" + log::client_text(part) + "'");
    };
    if (part.empty())
        refuse("vazio");
    if (part.size() > kMaxPart)
        refuse("mais de 100 caracteres");
    if (part == "." || part.find("..") != std::string_view::npos)
        refuse("..");
    for (const char c : part) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            refuse("caractere de controle");
        if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)
            refuse("caractere reservado");
    }
}

bool SincronizarFotos(ServerModule& module, const boost::json::value& JSONFotos) {
    return shared::run_upload<Photos>(
        module, {.method = "SincronizarFotos",
                 .reception_line = "Criando variáveis para receber fotos...",
                 .setup = [&]() -> std::optional<Photos> {
                     // Input that does not read as a photo list is logged and given back to
                     // run_upload as nullopt.
                     auto list = transfer::from_json<transfer::TListaFotos>(JSONFotos);
                     if (!list) {
                         module.log("Lista Fotos não associada!");
                         return std::nullopt;
                     }
                     return Photos{std::move(*list)};
                 },
                 .check = {},
                 .body =
                     [&](Photos& call, FileLedger& files) {
                         // The body always returns a default UploadEnd; a failure reaches
                         // run_upload only as an exception out of run().
                         PhotoUpload(module, files).run(call);
                         return shared::UploadEnd{};
                     }});
}

void bind_photos_methods(server::rpc::MethodTable& table) {
    // Publishes SincronizarFotos in the RPC table under its own name.
    server::rpc::bind_method(table, "SincronizarFotos", SincronizarFotos);
}

}  // namespace dero::methods::photos
