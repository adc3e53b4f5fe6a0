// SincronizarApropriacao: what technicians recorded on their devices for
// their service orders (appropriations created or updated, worked
// intervals, the customer's signature and photos of the job), written in
// one transaction with the picture files.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/field_service/field_service.hpp"
#include "methods/field_service/service_pictures.hpp"
#include "methods/shared/picture_writer.hpp"
#include "methods/shared/small_routines.hpp"
#include "methods/shared/upload_runner.hpp"
#include "regional/regional.hpp"
#include "server/rpc/typed_binder.hpp"
#include "transfer/json_reader.hpp"

namespace dero::methods::field_service {

namespace {

namespace fs = std::filesystem;
using shared::FileLedger;
using shared::UploadEnd;
using transfer::TOrdemServico;
using transfer::TOrdemServicoApropriado;
using transfer::TOrdemServicoFoto;
using transfer::TOrdemServicoHora;

// Subfolders below the service pictures folder; the rows store these same relative names.
constexpr const char* kSignatures = "Apropriacoes\\Assinatura";
constexpr const char* kPhotos = "Apropriacoes\\Fotos";
// Quoted so it can be pasted as TO_DATE's second argument; the client's date text is bound and
// converted with this pattern.
constexpr const char* kDateFormat = "'DD/MM/YYYY HH24:MI:SS'";

// ---------------------------------------------------------------------------
// Client values, converted and checked before the transaction opens.

std::int64_t whole_number(const char* field, const std::string& value) {
    std::size_t used = 0;
    std::int64_t number = 0;
    try {
        number = std::stoll(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // std::stoll skips leading whitespace and stops at the first non-digit, so these checks refuse
    // what it would accept. " 12" fails on the leading space, and "12a" fails because only 2 of 3
    // characters were used. Empty or out-of-range text makes stoll throw, which sets used to 0.
    if (value.empty() || used != value.size() || value.front() == ' ')
        throw std::invalid_argument(std::string(field) + ": '" + value +
                                    "' is not a valid integer value");
    return number;
}

// Parses with regional::parse_number; when there is no result, the value is refused under the
// field name FQtd_Horas.
double hours(const std::string& value) {
    const auto number = regional::parse_number(value);
    if (!number)
        throw std::invalid_argument("FQtd_Horas: '" + value +
                                    "' is not a valid floating point value");
    return *number;
}

DateTime date_time(const char* field, const std::string& value) {
    const auto parsed = regional::parse_client_date_time(value);
    if (!parsed)
        throw std::invalid_argument(std::string(field) + ": '" + value +
                                    "' is not a valid date and time");
    return *parsed;
}

// A client value that becomes part of a picture's file name.
void check_name_part(const char* field, const std::string& value) {
    // Refuses both path separators and "..", so the value cannot move the file out of its
    // subfolder.
    if (value.find('/') != std::string::npos || value.find('\\') != std::string::npos ||
        value.find("..") != std::string::npos)
        throw Error(ErrorKind::BadArgument,
                    std::string("Nome de arquivo recusado: ") + field + " '" + value + "'");
}

// Decodes the Base64 text into bytes; invalid text throws with the given label.
std::vector<std::uint8_t> picture(const std::string& base64, const std::string& what) {
    auto bytes = shared::DecodeFile(base64);
    if (!bytes)
        throw std::invalid_argument(what + ": texto Base64 inválido");
    return std::move(*bytes);
}

// The signature file name of an appropriation: code 55 gives AssinaturaOS_55.jpg.
std::string signature_file(const std::string& code) {
    return "AssinaturaOS_" + code + ".jpg";
}

// What the body needs of one appropriation.
struct PreparedAppropriation {
    std::int64_t operador = 0;  // new ones
    DateTime start;             // new ones
};

// The checked values of one order, indexed like the client's list: orders[i] for
// FListaOrdemServico[i], appropriations[j] for its FOrdemServicoApropriado[j], photos[k] for its
// FOrdemServicoFoto[k]. write_order depends on this alignment.
struct PreparedOrder {
    double hours = 0;  // when it has new appropriations
    // Decoded once and then written for each appropriation of the order.
    std::optional<std::vector<std::uint8_t>> signature;
    std::vector<PreparedAppropriation> appropriations;
    std::vector<std::vector<std::uint8_t>> photos;
};

// The state shared by the check and body steps: the parsed list, its prepared values and the
// folder.
struct Call {
    transfer::TListaOrdemServico list;
    std::vector<PreparedOrder> orders;
    std::string folder;  // CAMINHO_IMAGEM_SERVICO as stored, "\" ended ("" for none)
};

// Converts and checks every client value the body will use, so a bad value stops the call before
// the transaction opens.
void prepare(Call& call) {
    for (const TOrdemServico& o : call.list.FListaOrdemServico) {
        PreparedOrder p;
        // A non-empty FCodigo_Mobile marks an order whose appropriations are new and are inserted;
        // otherwise they are updated by their codes.
        const bool created = !o.FCodigo_Mobile.empty();
        if (created && !o.FOrdemServicoApropriado.empty())
            p.hours = hours(o.FQtd_Horas);
        if (!o.FImagem_Assinatura.empty())
            p.signature = picture(o.FImagem_Assinatura, "Assinatura da ordem " + o.FCd_Cotacao);
        for (const TOrdemServicoApropriado& a : o.FOrdemServicoApropriado) {
            PreparedAppropriation pa;
            // Each appropriation gets its own signature file named after its code, so that code
            // must be usable as part of a file name.
            if (p.signature) {
                check_name_part("FCd_Serv_Apro_Orc", a.FCd_Serv_Apro_Orc);
                shared::check_picture_name(signature_file(a.FCd_Serv_Apro_Orc));
            }
            if (created) {
                pa.operador = whole_number("FCd_Operador", a.FCd_Operador);
                pa.start = date_time("FDt_Ini_Prev", a.FDt_Ini_Prev);
                // FNreg is bound only when inserting, so it is checked with each new
                // appropriation.
                whole_number("FNreg", o.FNreg);
                if (!a.FDt_Fim_Real.empty())
                    date_time("FDt_Fim_Real", a.FDt_Fim_Real);
            } else {
                // The code is the WHERE key of the update.
                whole_number("FCd_Serv_Apro_Orc", a.FCd_Serv_Apro_Orc);
            }
            for (const TOrdemServicoHora& h : a.FOrdemServicoHora) {
                // New intervals need a start. An existing interval is written only when it carries
                // an end, and then its code is the update key; one without an end is neither
                // written nor checked.
                if (!h.FNreg_Mobile.empty())
                    date_time("FHora_Inicio", h.FHora_Inicio);
                else if (!h.FHora_Fim.empty())
                    whole_number("FCd_Ordem_Servico_Hora", h.FCd_Ordem_Servico_Hora);
                if (!h.FHora_Fim.empty())
                    date_time("FHora_Fim", h.FHora_Fim);
            }
            p.appropriations.push_back(pa);
        }
        if (!o.FOrdemServicoFoto.empty()) {
            // Photos belong to an appropriation of their own order.
            if (o.FOrdemServicoApropriado.empty())
                throw Error(ErrorKind::BadArgument,
                            "Fotos da ordem " + o.FCd_Cotacao + " sem apropriação");
            // Photo rows take the operator of the order's last appropriation.
            whole_number("FCd_Operador", o.FOrdemServicoApropriado.back().FCd_Operador);
            check_name_part("FCd_Cotacao", o.FCd_Cotacao);
            shared::check_picture_name("FotosOS_" + o.FCd_Cotacao + "_0.jpg");
            // Dates are only checked here; the text itself is what gets bound.
            for (const TOrdemServicoFoto& f : o.FOrdemServicoFoto) {
                date_time("FDataFoto", f.FDataFoto);
                p.photos.push_back(picture(f.FImagem, "Foto da ordem " + o.FCd_Cotacao));
            }
        }
        // One prepared entry per order, pushed in list order.
        call.orders.push_back(std::move(p));
    }
}

// ---------------------------------------------------------------------------
// The work, inside the transaction.

class AppropriationUpload {
  public:
    // Holds references to the module, the call and the ledger, so it must not outlive them.
    AppropriationUpload(ServerModule& module, Call& call, FileLedger& files)
        : module_(module), call_(call), files_(files) {}

    // Writes every order in list order inside the caller's transaction. The commit line names the
    // last appropriation code of the last order that has one.
    UploadEnd run() {
        try {
            create_folders();
            std::string last;
            for (std::size_t i = 0; i < call_.list.FListaOrdemServico.size(); ++i) {
                const TOrdemServico& o = call_.list.FListaOrdemServico[i];
                write_order(o, call_.orders[i]);
                if (!o.FOrdemServicoApropriado.empty())
                    last = o.FOrdemServicoApropriado.back().FCd_Serv_Apro_Orc;
            }
            return UploadEnd{.commit_line = "Commit - Apropriação " + log::client_text(last) +
                                            " processada com êxito !"};
        } catch (...) {
            // The ledger takes them back when the transaction rolls back.
            for (const auto& file : written_)
                module_.log("Deletando arquivo : " + file.string());
            throw;
        }
    }

  private:
    db::Connection& connection() { return module_.connection(); }

    // Creates the three folders when the path map places them, ignoring errors. A folder that is
    // still missing is handled by the fallback in store_picture.
    void create_folders() {
        for (const char* sub : {"Apropriacoes", kPhotos, kSignatures}) {
            if (const auto host = host_folder(module_, call_.folder + sub)) {
                std::error_code ignored;
                fs::create_directories(*host, ignored);
            }
        }
    }

    // Draws one value of the named sequence and returns it as text.
    std::string next_value(const char* sequence) {
        return connection()
            .query(std::string("SELECT ") + sequence + ".NEXTVAL QTD FROM DUAL")
            .text(0, "QTD");
    }

    // The planned end: the technician's working hours counted from the
    // start, as the database computes them.
    DateTime planned_end(std::int64_t operador, double total_hours, const DateTime& start) {
        // The database turns the hours into seconds. P_ENCONTRA_DATA_FIM then takes the operator,
        // start and seconds and returns the end in parameter 3.
        const auto seconds = connection().query(
            "SELECT PCK_UTILITARIOS.F_TRANSFORMA_HORA_SEGUNDO("
            " PCK_UTILITARIOS.F_TRANSFORMA_NUMBER_HORA(:QTD_HORAS)) SEG FROM DUAL",
            {{"QTD_HORAS", total_hours}});
        db::StoredProcedure end(connection(), "PCK_UTILITARIOS.P_ENCONTRA_DATA_FIM");
        end.set(0, operador);
        end.set(1, start);
        end.set(2, seconds.at(0, "SEG").as_integer());
        end.execute();
        return end.get(3).as_date_time();
    }

    // Stores a picture under its name below the service pictures folder, or
    // in the fallback folder when that folder is missing or the file cannot
    // be written there. Either way the file is the call's: kept with the
    // commit, removed with a rollback.
    void store_picture(const char* sub, const std::string& file,
                       const std::vector<std::uint8_t>& bytes, const std::string& phrase) {
        const std::string relative = std::string(sub) + "\\" + file;
        // The path as the suite stores it; it is used only in the log lines.
        const std::string stored = call_.folder + relative;
        const std::string check = call_.folder + sub;
        const auto folder = host_folder(module_, check);
        std::error_code ec;
        // The service folder is used only when it is set, mapped and an existing directory; in
        // every other case the file goes straight to the fallback.
        if (!call_.folder.empty() && folder && fs::is_directory(*folder, ec)) {
            try {
                write(*folder, file, bytes);
                module_.log(phrase + stored);
                return;
            } catch (const Error& e) {
                // A write error in the service folder sends the file to the fallback. An error
                // there leaves store_picture and fails the call.
                write(fallback_folder(sub), file, bytes);
                module_.log("Erro: " + std::string(e.what()) + " - " + phrase + stored);
                return;
            }
        }
        write(fallback_folder(sub), file, bytes);
        module_.log("Erro de diretorio: " + check + " - " + phrase + stored);
    }

    // For kPhotos the result is <working folder>/Erro_imagem/Apropriacoes/Fotos; any other sub
    // gives .../Apropriacoes/Assinatura.
    fs::path fallback_folder(const char* sub) const {
        fs::path folder = module_.working_folder() / "Erro_imagem";
        for (const auto& part :
             {"Apropriacoes", std::string_view(sub) == kPhotos ? "Fotos" : "Assinatura"})
            folder /= part;
        return folder;
    }

    void write(const fs::path& folder, const std::string& file,
               const std::vector<std::uint8_t>& bytes) {
        // The ledger learns of the file so a rollback removes it, and written_ keeps the path for
        // the failure log.
        shared::PictureWriter(folder, files_).write(file, bytes);
        written_.push_back(folder / file);
    }

    // For each appropriation: store its signature, insert or update it, then write its intervals
    // under its code. Photos follow and use the code and operator of the last appropriation, which
    // prepare guarantees exists when there are photos.
    void write_order(const TOrdemServico& o, const PreparedOrder& p) {
        const bool created = !o.FCodigo_Mobile.empty();
        std::string code, operador;
        for (std::size_t i = 0; i < o.FOrdemServicoApropriado.size(); ++i) {
            const TOrdemServicoApropriado& a = o.FOrdemServicoApropriado[i];
            // The relative name stored in IMAGEM_ASSINATURA, whichever folder receives the file.
            // It is built from the client's FCd_Serv_Apro_Orc even for a new appropriation, whose
            // row gets a sequence code.
            const std::string signature =
                std::string(kSignatures) + "\\" + signature_file(a.FCd_Serv_Apro_Orc);
            if (p.signature)
                store_picture(kSignatures, signature_file(a.FCd_Serv_Apro_Orc), *p.signature,
                              "Gravando assinatura da apropriação: " +
                                  log::client_text(a.FCd_Serv_Apro_Orc) + " - Arquivo: ");
            if (created) {
                // Each new appropriation gets a fresh sequence code. Its planned end is the
                // order's hours counted from its own start.
                code = next_value("SEQ_APRO_SERV_ORC");
                const auto& pa = p.appropriations[i];
                insert_appropriation(o, a, code, planned_end(pa.operador, p.hours, pa.start),
                                     p.signature ? signature : std::string());
            } else {
                code = a.FCd_Serv_Apro_Orc;
                update_appropriation(a, p.signature ? signature : std::string());
            }
            operador = a.FCd_Operador;
            for (const TOrdemServicoHora& h : a.FOrdemServicoHora)
                write_interval(code, h);
        }
        for (std::size_t i = 0; i < o.FOrdemServicoFoto.size(); ++i) {
            const TOrdemServicoFoto& f = o.FOrdemServicoFoto[i];
            // The photo's number is both its key and part of its file name: order 10 with number 7
            // gives FotosOS_10_7.jpg.
            const std::string n = next_value("SEQ_APROPRIACAO_FOTO");
            const std::string file = "FotosOS_" + o.FCd_Cotacao + "_" + n + ".jpg";
            store_picture(
                kPhotos, file, p.photos[i],
                "Gravando foto da ordem: " + log::client_text(o.FCd_Cotacao) + " - Assinatura: ");
            connection().execute(
                std::string("INSERT INTO APROPRIACAO_FOTO ( CD_APROPRIACAO_FOTO, "
                            "CD_SERV_APRO_ORC, DT_FOTO, ARQUIVO_FOTO, CD_OPERADOR, "
                            "LATITUDE, LONGITUDE) VALUES ( :N, :CODIGO, TO_DATE(:DATA,") +
                    kDateFormat + "), :ARQUIVO, :OPERADOR, :LATITUDE, :LONGITUDE)",
                {{"N", n},
                 {"CODIGO", code},
                 {"DATA", f.FDataFoto},
                 {"ARQUIVO", std::string(kPhotos) + "\\" + file},
                 {"OPERADOR", operador},
                 {"LATITUDE", f.FLatitude},
                 {"LONGITUDE", f.FLongitude}});
        }
    }

    // Builds columns and values side by side so they stay in step. An unfinished appropriation
    // without a signature inserts CD_SERV_APRO_ORC, CD_OPERADOR, NREG, DT_INI_PREV, DT_FIM_PREV,
    // AO_ENCERRADO, TIPO, PROMETIDO and OBSERVACAO_OPERADOR, with 'N', 'S', 'N' for the three
    // flags.
    void insert_appropriation(const TOrdemServico& o, const TOrdemServicoApropriado& a,
                              const std::string& code, const DateTime& end,
                              const std::string& signature) {
        const bool finished = !a.FDt_Fim_Real.empty();
        std::string columns = "CD_SERV_APRO_ORC, CD_OPERADOR, NREG, DT_INI_PREV, DT_FIM_PREV";
        std::string values = std::string(":CODIGO, :OPERADOR, :NREG, TO_DATE(:INICIO, ") +
                             kDateFormat + "), :FIM_PREV";
        db::Binds binds{{"CODIGO", code},
                        {"OPERADOR", a.FCd_Operador},
                        {"NREG", o.FNreg},
                        {"INICIO", a.FDt_Ini_Prev},
                        {"FIM_PREV", end}};
        if (finished) {
            columns += ", DTFIM_REAL";
            values += std::string(", TO_DATE(:FIM_REAL, ") + kDateFormat + ")";
            binds.push_back({"FIM_REAL", a.FDt_Fim_Real});
        }
        columns += ", AO_ENCERRADO, TIPO, PROMETIDO";
        // A real end closes the appropriation. TIPO is always 'S' and PROMETIDO always 'N'.
        values += finished ? ", 'S', 'S', 'N'" : ", 'N', 'S', 'N'";
        if (!signature.empty()) {
            columns += ", IMAGEM_ASSINATURA";
            values += ", :ASSINATURA";
            binds.push_back({"ASSINATURA", signature});
        }
        columns += ", OBSERVACAO_OPERADOR";
        values += ", :OBSERVACAO";
        binds.push_back({"OBSERVACAO", a.FObservacao_Operador});
        connection().execute("INSERT INTO APRO_SERV_ORC (" + columns + ") VALUES ( " + values + ")",
                             binds);
    }

    // The real end is not written here; it only closes the appropriation
    // (or opens it again).
    void update_appropriation(const TOrdemServicoApropriado& a, const std::string& signature) {
        std::string sql = "UPDATE APRO_SERV_ORC SET OBSERVACAO_OPERADOR = :OBSERVACAO";
        // The appropriation is closed exactly when the client sent a real end.
        sql += a.FDt_Fim_Real.empty() ? " ,AO_ENCERRADO = 'N' " : ",AO_ENCERRADO = 'S' ";
        db::Binds binds{{"OBSERVACAO", a.FObservacao_Operador}, {"CODIGO", a.FCd_Serv_Apro_Orc}};
        // Without a new signature, the stored one is left as it is.
        if (!signature.empty()) {
            sql += ",IMAGEM_ASSINATURA = :ASSINATURA";
            binds.push_back({"ASSINATURA", signature});
        }
        sql += " WHERE CD_SERV_APRO_ORC = :CODIGO";
        connection().execute(sql, binds);
    }

    // Intervals with FNreg_Mobile are new and are inserted with a sequence number. Others are
    // updated by their NREG, and only when they carry an end. FORMA_INI and FORMA_FIM are written
    // as 'A'.
    void write_interval(const std::string& code, const TOrdemServicoHora& h) {
        const bool ended = !h.FHora_Fim.empty();
        if (!h.FNreg_Mobile.empty()) {
            std::string columns =
                "NREG, CD_SERV_APRO_ORC, HORA_INI, LATITUDE_INI, LONGITUDE_INI, FORMA_INI";
            std::string values = std::string(
                                     "SEQ_HORA_TRAB_SERV_ORC.NEXTVAL, :CODIGO, "
                                     "TO_DATE(:INICIO, ") +
                                 kDateFormat + "), :LATITUDE_INI, :LONGITUDE_INI, 'A'";
            db::Binds binds{{"CODIGO", code},
                            {"INICIO", h.FHora_Inicio},
                            {"LATITUDE_INI", h.FLatitude_Ini},
                            {"LONGITUDE_INI", h.FLongitude_Ini}};
            // End columns are added only for an ended interval; an open one is inserted without
            // HORA_FIM.
            if (ended) {
                columns += ", HORA_FIM, FORMA_FIM, LATITUDE_FIM, LONGITUDE_FIM";
                values += std::string(", TO_DATE(:FIM, ") + kDateFormat +
                          "), 'A', :LATITUDE_FIM, :LONGITUDE_FIM";
                binds.push_back({"FIM", h.FHora_Fim});
                binds.push_back({"LATITUDE_FIM", h.FLatitude_Fim});
                binds.push_back({"LONGITUDE_FIM", h.FLongitude_Fim});
            }
            columns += ", JUSTIFICATIVA";
            values += ", :JUSTIFICATIVA";
            binds.push_back({"JUSTIFICATIVA", h.FObservacao});
            connection().execute(
                "INSERT INTO HORA_TRAB_SERV_ORC (" + columns + ") VALUES (" + values + ")", binds);
        } else if (ended) {
            connection().execute(
                std::string("UPDATE HORA_TRAB_SERV_ORC SET HORA_FIM = TO_DATE(:FIM, ") +
                    kDateFormat +
                    ") ,LATITUDE_FIM = :LATITUDE_FIM ,LONGITUDE_FIM = :LONGITUDE_FIM "
                    ",FORMA_FIM = 'A' WHERE NREG = :NREG",
                {{"FIM", h.FHora_Fim},
                 {"LATITUDE_FIM", h.FLatitude_Fim},
                 {"LONGITUDE_FIM", h.FLongitude_Fim},
                 {"NREG", h.FCd_Ordem_Servico_Hora}});
        }
    }

    ServerModule& module_;
    Call& call_;
    FileLedger& files_;
    // Every file written in this call, kept for the failure log.
    std::vector<fs::path> written_;
};

}  // namespace

// Setup parses the JSON into the list, and a list that does not parse is logged and yields no
// Call. Check reads the folder and validates every value. Body writes with the file ledger.
bool SincronizarApropriacao(ServerModule& module, const boost::json::value& JSONOrdemServico) {
    return shared::run_upload<Call>(
        module, {.method = "SincronizarApropriacao",
                 .reception_line = "Criando variáveis para receber ordens de serviços...",
                 .setup = [&]() -> std::optional<Call> {
                     auto list =
                         transfer::from_json<transfer::TListaOrdemServico>(JSONOrdemServico);
                     if (!list) {
                         module.log("Lista apropriação não associada!");
                         return std::nullopt;
                     }
                     return Call{std::move(*list), {}, {}};
                 },
                 .check =
                     [&](Call& call) {
                         // Read before prepare; every folder check and path in the body starts
                         // from it.
                         call.folder = service_folder(module);
                         prepare(call);
                     },
                 .body =
                     [&](Call& call, FileLedger& files) {
                         return AppropriationUpload(module, call, files).run();
                     }});
}

// Registers SincronizarApropriacao under its own name.
void bind_sincronizar_apropriacao(server::rpc::MethodTable& table) {
    server::rpc::bind_method(table, "SincronizarApropriacao", SincronizarApropriacao);
}

}  // namespace dero::methods::field_service
