/*
 * Implements small remote utilities and shared helpers on top of the server module's connection,
 * log and working folder. The string routines work on UTF-8 characters rather than bytes. The
 * database helpers check or bind client text before it reaches a statement. LotCoder reads a mask
 * and its elements once, then fills the mask for each product. Folder emptying resolves a path and
 * deletes plain entries only inside an allowed folder, and bind_small_routines exposes the remote
 * subset.
 */
#include "methods/shared/small_routines.hpp"
#include "media/base64.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "db/error.hpp"
#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/shared/picture_copies.hpp"
#include "methods/shared/utf8.hpp"
#include "server/rpc/typed_binder.hpp"

namespace dero::methods::shared {

namespace fs = std::filesystem;

std::string EchoString(std::string_view Value) {
    return std::string(Value);
}

std::string ReverseString(std::string_view Value) {
    // Working on UTF-8 characters keeps a multi-byte character's bytes in order, so "aé" becomes
    // "éa" rather than a broken sequence.
    auto chars = utf8_characters(Value);
    std::string out;
    out.reserve(Value.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        out += *it;
    return out;
}

std::string FormataFone(std::string_view Fone, std::string_view Area) {
    // A small state machine walks the characters: "(" starts the area, ")" ends it, and a "-"
    // after that starts the suffix. Other characters join the current part, and those before any
    // "(" are dropped. For example, "(11)3333-4444" gives area 11, prefix 3333 and suffix 4444.
    enum class Part { None, Area, Prefix, Suffix } part = Part::None;
    std::string area, prefix, suffix;
    bool opened = false;
    const auto chars = utf8_characters(Fone);
    for (auto c : chars) {
        if (c == "(") {
            part = Part::Area;
            opened = true;
        } else if (c == ")") {
            if (part == Part::Area)
                part = Part::Prefix;
        } else if (c == "-") {
            if (part == Part::Prefix)
                part = Part::Suffix;
        } else if (part == Part::Area) {
            area += c;
        } else if (part == Part::Prefix) {
            prefix += c;
        } else if (part == Part::Suffix) {
            suffix += c;
        }
    }
    // Characters `from` to `to` (1-based, inclusive), clipped to the text.
    auto copy = [&](std::size_t from, std::size_t to) {
        std::string out;
        for (std::size_t i = from; i <= to && i <= chars.size(); ++i)
            out += chars[i - 1];
        return out;
    };
    // Without parentheses, the layout follows the length. Ten or more characters, as in
    // "1133334444", give "(11) 3333-4444"; an eleventh character joins the suffix and later ones
    // are dropped. Exactly 8 characters take `Area` as the area code, and any other length comes
    // back unchanged.
    if (!opened) {
        if (chars.size() >= 10)
            return "(" + copy(1, 2) + ") " + copy(3, 6) + "-" + copy(7, 11);
        if (chars.size() == 8)
            return "(" + std::string(Area) + ") " + copy(1, 4) + "-" + copy(5, 8);
        return std::string(Fone);
    }
    // A number written as "()3333-4444" falls back to the `Area` argument.
    if (area.empty())
        area = Area;
    std::string out = "(" + area + ") " + prefix;
    if (!suffix.empty())
        out += "-" + suffix;
    return out;
}

// The text is logged as given; the remote binding passes it through client_text first.
void P_Gera_Log(ServerModule& module, std::string_view vErro) {
    module.log(vErro);
}

namespace {

// A sequence name: an identifier, optionally qualified by its schema.
bool is_sequence_name(std::string_view name) {
    // Each part must start with a letter, followed by letters, digits, '_', '$' or '#', with at
    // most one dot. "VENDAS.SEQ_1" passes, while ".SEQ", "A..B" and "A.B.C" fail. "SEQ." fails
    // through the final check.
    if (name.empty() || name.size() > 128)
        return false;
    bool at_start = true;
    int dots = 0;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '.') {
            if (at_start || ++dots > 1)
                return false;
            at_start = true;
            continue;
        }
        if (at_start ? !std::isalpha(u) : !(std::isalnum(u) || c == '_' || c == '$' || c == '#'))
            return false;
        at_start = false;
    }
    return !at_start;
}

// The name of the first ":NAME" placeholder outside quoted literals.
std::optional<std::string> first_placeholder(std::string_view sql) {
    // A quote toggles literal mode, so a doubled quote inside a literal toggles twice and changes
    // nothing. A colon not followed by a name character is skipped. For example, "A = ':X' AND B =
    // :COD" gives "COD".
    bool quoted = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '\'')
            quoted = !quoted;
        if (quoted || sql[i] != ':' || i + 1 >= sql.size())
            continue;
        std::size_t j = i + 1;
        while (j < sql.size() &&
               (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
            ++j;
        if (j > i + 1)
            return std::string(sql.substr(i + 1, j - i - 1));
    }
    return std::nullopt;
}

}  // namespace

namespace {

// ORA-02289, which the embedded engine raises too.
constexpr int kSequenceDoesNotExist = 2289;

}  // namespace

std::string ProximoCodigo(ServerModule& module, std::string_view vSequence) {
    // The name becomes part of the statement, so only a sequence name is taken.
    if (!is_sequence_name(vSequence))
        throw Error(ErrorKind::BadArgument,
                    "'" + std::string(vSequence) + "' não é um nome de sequência");
    auto rows =
        module.connection().query("SELECT " + std::string(vSequence) + ".NEXTVAL QTD FROM DUAL");
    if (rows.empty())
        return {};
    return rows.text(0, "QTD");
}

std::string Checa_Parametro(ServerModule& module, std::string_view Parametro, bool Par_Antigo,
                            ParametroTela* vCDSParametroTela) {
    auto& db = module.connection();
    // The key is bound, not spliced. The old form looks the name up among the columns of
    // PARAMETROS, so it never enters the SQL either.
    if (!Par_Antigo) {
        auto rows = db.query("SELECT * FROM PARAMETRO WHERE CHAVE = :CHAVE",
                             {{"CHAVE", std::string(Parametro)}});
        if (rows.empty()) {
            module.log(std::string("Parâmetro não encontrado :") + '\r' + '"' +
                       log::client_text(Parametro) + '"');
            return {};
        }
        auto longo = rows.text(0, "VALOR_LONGO");
        auto valor = longo.empty() ? rows.text(0, "VALOR") : longo;
        if (vCDSParametroTela)
            vCDSParametroTela->push_back(
                {"Novo", std::string(Parametro), rows.text(0, "DS_PARAMETRO"), valor});
        return valor;
    }
    auto rows = db.query("SELECT * FROM PARAMETROS");
    auto column = rows.find_column(Parametro);
    if (!column || rows.empty()) {
        module.log("O parâmetro " + log::client_text(Parametro) + " não existe!");
        return {};
    }
    auto valor = rows.rows[0][*column].to_text();
    if (vCDSParametroTela)
        vCDSParametroTela->push_back(
            {"Antigo", std::string(Parametro), std::string(Parametro), valor});
    return valor;
}

namespace {

// REPLACE(text, old, new) as the database gives it ('' is NULL there): every
// occurrence of a non-empty `old`, left to right; an empty `text` stays empty.
std::string replace_all(const std::string& text, const std::string& old, const std::string& value) {
    // Scanning resumes after each inserted value, so a replacement containing `old` is not
    // replaced again. Replacing "A" with "AA" in "A-A" gives "AA-AA".
    if (text.empty() || old.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(old, from)) != std::string::npos; from = at + old.size())
        out.append(text, from, at - from).append(value);
    return out.append(text, from, std::string::npos);
}

}  // namespace

LotCoder::LotCoder(ServerModule& module, LotMask mode)
    : module_(module), mode_(mode), mask_(Checa_Parametro(module, "MASCARA_LOTE", false)) {
    try {
        const auto rows = module.connection().query("SELECT * FROM LOTE_MASCARA ORDER BY SIGLA");
        // ORDER BY SIGLA fixes the order in which code() replaces elements. A later SIGLA can
        // match text that an earlier value inserted.
        for (std::size_t row = 0; row < rows.size(); ++row)
            elements_.push_back({rows.text(row, "SIGLA"), rows.text(row, "FORMULA")});
    } catch (const std::exception& e) {
        if (mode_ == LotMask::Strict)
            throw;
        // In lenient mode, the error is kept and raised again by every code() call, which logs it
        // and returns the mask unfilled.
        read_error_ = e.what();
    }
}

std::string LotCoder::code(std::string_view CodProduto) {
    std::string lote = mask_;
    try {
        if (!read_error_.empty())
            throw std::runtime_error(read_error_);
        auto& db = module_.connection();
        for (const Element& element : elements_) {
            db::Binds binds;
            // The product code is bound only to the formula's first placeholder. A formula without
            // a placeholder runs with no binds.
            if (auto name = first_placeholder(element.formula))
                binds.push_back({*name, std::string(CodProduto)});
            const auto result = db.query(element.formula, binds);
            std::string value;
            // The element's value is the first column of the first row. If there is no row, the
            // value is empty, and the SIGLA is still removed from the lot.
            if (!result.empty() && !result.columns.empty())
                value = result.rows[0][0].to_text();
            lote = replace_all(lote, element.sigla, value);
        }
    } catch (const std::exception& e) {
        // Lenient mode keeps the replacements made before a failure. With mask "AA-NN", if AA gave
        // "24" and NN then fails, the result is "24-NN".
        if (mode_ == LotMask::Strict)
            throw;
        module_.log("F_Gera_Lote - Erro:" + log::client_text(e.what()));
    }
    // This check runs after the catch, so strict mode also reports an empty mask, or values that
    // empty the whole text, when no formula failed.
    if (mode_ == LotMask::Strict && lote.empty())
        throw Error(ErrorKind::Database, "O lote automático do produto " + std::string(CodProduto) +
                                             " ficou vazio (parâmetro MASCARA_LOTE)");
    return lote;
}

std::string F_Gera_Lote(ServerModule& module, std::string_view CodProduto) {
    // A new LotCoder is built per call, so the mask and elements are read again each time.
    return LotCoder(module, LotMask::Lenient).code(CodProduto);
}

std::optional<std::vector<std::uint8_t>> DecodeFile(std::string_view base64) {
    return media::base64_decode(base64);
}

namespace {

// Deletes every entry of `folder` that is not a folder; what cannot be
// deleted stays.
void empty_folder(const fs::path& folder) {
    // An error opening or advancing the iterator ends the loop and leaves the remaining entries
    // untouched.
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code item;
        // symlink_status does not follow links, so a link to a folder is removed itself. An entry
        // whose status cannot be read is skipped.
        auto status = it->symlink_status(item);
        if (item || fs::is_directory(status))
            continue;
        fs::remove(it->path(), item);  // a link goes, never what it points to
    }
}

}  // namespace

void RemoveArquivo(const fs::path& working_folder, std::string_view vCaminho,
                   const paths::PathMap& map) {
    std::error_code ec;
    // Both paths are resolved the same way so that links and ".." compare on equal terms. If
    // either cannot be resolved, nothing is touched.
    const auto base = fs::weakly_canonical(working_folder, ec);
    if (ec)
        return;
    fs::path folder;
    try {
        folder = map.to_host(vCaminho, base);
    } catch (const paths::UnmappedPath&) {
        return;  // not a folder of this host: nothing of it to empty
    }
    folder = fs::weakly_canonical(folder, ec);
    if (ec)
        return;
    // The folder must be the working folder or lie under it.
    const auto relative = folder.lexically_relative(base);
    // lexically_relative returns an empty path when none exists, and one starting with ".." when
    // the folder lies outside. With base /srv/w, the folder /srv/w/fotos gives "fotos" and is
    // emptied, while /srv/x gives "../x" and is skipped.
    if (relative.empty() || *relative.begin() == "..")
        return;
    empty_folder(folder);
}

void RemoveArquivo(ServerModule& module, std::string_view vCaminho) {
    RemoveArquivo(module.working_folder(), vCaminho, module.context().paths);
}

void RemoveArquivoRemoto(ServerModule& module, std::string_view vCaminho) {
    const auto folder = picture_copy_folder(module.working_folder(), vCaminho);
    // A path that picture_copy_folder does not accept becomes a BadArgument error before anything
    // is emptied.
    if (!folder)
        throw Error(ErrorKind::BadArgument, "RemoveArquivo só esvazia pastas dentro de " +
                                                picture_copy_root({}).filename().string() + "; '" +
                                                std::string(vCaminho) + "' não é uma delas");
    empty_folder(*folder);
}

void bind_small_routines(server::rpc::MethodTable& table) {
    using server::rpc::bind_method;
    using server::rpc::Runs;
    // Answered from their arguments alone: no need to wait for a worker.
    bind_method(table, "EchoString", EchoString, Runs::Inline);
    bind_method(table, "ReverseString", ReverseString, Runs::Inline);
    bind_method(table, "FormataFone", FormataFone, Runs::Inline);
    bind_method(table, "MudaSQL", [](std::string_view, std::string_view) {});
    bind_method(table, "P_Gera_Log", [](ServerModule& module, std::string_view vErro) {
        // One call, one line: line breaks from a client cannot forge others.
        P_Gera_Log(module, log::client_text(vErro));
    });
    bind_method(table, "ProximoCodigo", [](ServerModule& module, std::string_view vSequence) {
        try {
            return ProximoCodigo(module, vSequence);
        } catch (const db::DatabaseError& e) {
            // A client naming a sequence that does not exist made the
            // mistake; for the uploads that draw numbers it stays a database
            // error.
            if (e.code() == kSequenceDoesNotExist)
                throw Error(ErrorKind::BadArgument, e.what());
            // Any other database error propagates unchanged.
            throw;
        }
    });
    // The screen table cannot come from a client; whatever is sent there is
    // not used.
    bind_method(
        table, "Checa_Parametro",
        [](ServerModule& module, std::string_view Parametro, bool Par_Antigo,
           const boost::json::value&) { return Checa_Parametro(module, Parametro, Par_Antigo); });
    // Bound directly, so remote calls run in lenient mode: a failing formula is logged and the
    // partial lot is returned.
    bind_method(table, "F_Gera_Lote", F_Gera_Lote);
    // The remote name RemoveArquivo runs RemoveArquivoRemoto, which is limited to the picture copy
    // folders, rather than the working-folder version.
    bind_method(table, "RemoveArquivo", [](ServerModule& module, std::string_view vCaminho) {
        RemoveArquivoRemoto(module, vCaminho);
    });
}

}  // namespace dero::methods::shared
