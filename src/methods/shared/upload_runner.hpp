#pragma once

// The shape every upload (Sincronizar...) shares, written once:
//
//   1. log the method's reception line;
//   2. set-up: read the JSON argument and prepare what the body needs, as
//      the call's context. A failure logs "<Method> - Erro:" + message and
//      aborts the call (the client gets an error reply, not a result);
//   3. JSON null (no context): return False, no transaction;
//   4. check: convert and validate every client value the body will use,
//      still outside the transaction, so that the database's single writer
//      is held only for the statements. A failure ends the call as a failed
//      body does (step 6), with nothing written;
//   5. one transaction around the body; commit, the commit line, then
//      "Processo Finalizado." and the dash line;
//   6. anything the body or the commit raises: "Erro: " + message, the dash
//      line, roll back, return False.
//
// The files a body writes go through the call's ledger (see PictureWriter):
// they are kept when the transaction commits and taken back when it rolls
// back. A body that decides to undo its work without an error returns an
// UploadEnd with commit = false: the transaction and the files are rolled
// back and the closing lines are logged all the same.
//
//     struct Compras { TListaCompra list; std::vector<Picture> pictures; };
//     return run_upload<Compras>(module, {
//         .method = "SincronizarCompra",
//         .reception_line = "Criando variáveis para receber solicitações de compra",
//         .setup = [&]() -> std::optional<Compras> { ... JSONToCompra(args.json(0)) ... },
//         .check = [&](Compras& call) { ... decode pictures, check names ... },
//         .body = [&](Compras& call, FileLedger& files) {
//             ... statements with bound values, PictureWriter(folder, files) ...
//             return UploadEnd{.commit_line = "Commit - Compra"};
//         }});

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "methods/shared/file_ledger.hpp"
#include "server/session/server_module.hpp"

namespace dero::methods::shared {

// The closing line of every upload and of its error path.
inline constexpr std::string_view kUploadDashes = "----------------------------";

// The message of the error reply an aborted upload gets.
inline constexpr std::string_view kAbortMessage = "Operation aborted";

// How a body that raised nothing ends.
struct UploadEnd {
    bool commit = true;       // false: roll back instead (no line of its own)
    std::string commit_line;  // logged after the commit when not empty
    bool result = true;       // the call's result
};

// The steps of one upload, type-erased: `setup` returns false for JSON
// null; `check` may be empty.
struct UploadStepFunctions {
    std::string_view method;
    std::string_view reception_line;
    std::function<bool()> setup;
    std::function<void()> check;
    std::function<UploadEnd(FileLedger&)> body;
};

bool run_upload_steps(server::session::ServerModule& module, const UploadStepFunctions& steps);

template <typename Context>
struct UploadSteps {
    std::string_view method;          // "<method> - Erro:" names it
    std::string_view reception_line;  // the first line of every call
    // Reads the JSON argument and prepares what the body needs: the call's
    // context, nullopt for JSON null. Anything it throws aborts the call.
    std::function<std::optional<Context>()> setup;
    // Converts and validates the context's client values before the
    // transaction opens (may be left empty). Anything it throws ends the
    // call with False and nothing written.
    std::function<void(Context&)> check;
    // The work, inside the transaction. Anything it throws rolls back the
    // transaction and the files recorded in the ledger.
    std::function<UploadEnd(Context&, FileLedger&)> body;
};

template <typename Context>
bool run_upload(server::session::ServerModule& module, const UploadSteps<Context>& steps) {
    std::optional<Context> context;
    return run_upload_steps(
        module, {.method = steps.method,
                 .reception_line = steps.reception_line,
                 .setup =
                     [&] {
                         if (auto made = steps.setup())
                             context.emplace(std::move(*made));
                         return context.has_value();
                     },
                 .check = steps.check ? std::function<void()>([&] { steps.check(*context); })
                                      : std::function<void()>(),
                 .body = [&](FileLedger& files) { return steps.body(*context, files); }});
}

}  // namespace dero::methods::shared
