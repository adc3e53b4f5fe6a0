/*
 * Renders one quotation as a PDF report, stores it under the working folder and returns the same
 * bytes to the caller. GerarPDF fixes the printing moment to now and hands over to gerar_pdf,
 * which does the work in a fixed order: it checks the operator code, parses the quotation number,
 * reads the quotation, renders, and only then writes. A refused argument therefore never reaches
 * the database or the disk. A render failure leaves any earlier report file in place.
 */
#include "methods/orders/gerar_pdf.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/orders/number_text.hpp"
#include "methods/orders/quotation_queries.hpp"
#include "methods/shared/plain_code.hpp"
#include "methods/shared/scratch_file.hpp"
#include "reports/quotation_layout.hpp"
#include "reports/render.hpp"

namespace dero::methods::orders {

namespace fs = std::filesystem;

namespace {

// The operator code becomes part of a file name: only a plain code is taken.
void check_operator(std::string_view code) {
    // The operator code later becomes part of both the file name and the temporary prefix, so it
    // is refused here, before any query or file access.
    if (!shared::is_plain_code(code)) {
        throw Error(ErrorKind::BadArgument, "Código de operador inválido para o relatório: '" +
                                                log::client_text(code.substr(0, 80)) +
                                                "' (de 1 a 64 letras, algarismos, '_' ou '-')");
    }
}

// Turns document_number's std::invalid_argument into a BadArgument error. At most 80 characters of
// the client's text are quoted back in the message.
std::int32_t quotation_number(std::string_view text) {
    try {
        return document_number(text);
    } catch (const std::invalid_argument&) {
        throw Error(ErrorKind::BadArgument,
                    "Número de cotação inválido: '" + log::client_text(text.substr(0, 80)) + "'");
    }
}

}  // namespace

server::rpc::Bytes GerarPDF(server::session::ServerModule& module, std::string_view,
                            std::string_view vCodigo, std::string_view, std::string_view vOperador,
                            std::int64_t& Size) {
    // The moment is taken here, once, so every page footer of one report shows the same date and
    // time.
    return gerar_pdf(module, vCodigo, vOperador, Size, DateTime::now());
}

server::rpc::Bytes gerar_pdf(server::session::ServerModule& module, std::string_view vCodigo,
                             std::string_view vOperador, std::int64_t& Size,
                             const DateTime& printed_at) {
    check_operator(vOperador);
    const std::int32_t code = quotation_number(vCodigo);
    const reports::Quotation quotation = read_quotation(module.connection(), code);

    // There is one file per operator, so each call replaces that operator's previous report of any
    // quotation.
    const fs::path folder = module.working_folder() / "Relatorio";
    const fs::path file = folder / ("Operador_" + std::string(vOperador) + "_Cotacao.pdf");
    module.log("Gerando PDF: " + file.string());

    if (quotation.header.logotipo.empty())
        module.log("Logotipo da empresa ausente: o relatório sai sem ele");
    reports::RenderOptions options;
    options.note = [&module](std::string_view note) { module.log(note); };
    std::vector<std::uint8_t> pdf =
        reports::render_pdf(reports::lay_out_quotation(quotation, printed_at), options);
    // The directory is created on first use. Only filesystem errors are converted, into an
    // Internal error that carries the path and the system message.
    try {
        fs::create_directories(folder);
        shared::replace_file(file, pdf, ".~Operador_" + std::string(vOperador) + "-");
    } catch (const fs::filesystem_error& e) {
        throw Error(ErrorKind::Internal, "Não foi possível gravar o relatório " + file.string() +
                                             ": " + e.code().message());
    }
    // Size is set only after the file was written, so a failed write leaves the caller's Size
    // untouched.
    Size = static_cast<std::int64_t>(pdf.size());
    return pdf;
}

}  // namespace dero::methods::orders
