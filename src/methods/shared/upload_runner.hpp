#pragma once

// The shape every upload (Sincronizar...) shares, written once:
//
//   1. log the method's reception line;
//   2. set-up: prepare what the body needs and read the JSON argument into
//      its transfer list. A failure logs "<Method> - Erro:" + message and
//      aborts the call (the client gets an error reply, not a result);
//   3. JSON null (no list): return False, no transaction;
//   4. one transaction around the body; commit, the commit line, then
//      "Processo Finalizado." and the dash line;
//   5. anything the body or the commit raises: "Erro: " + message, the dash
//      line, roll back, return False.
//
// A body that decides to undo its work without an error returns an
// UploadEnd with commit = false: the transaction is rolled back and the
// closing lines are logged all the same.
//
//     return run_upload<TListaCompra>(module, {
//         .method = "SincronizarCompra",
//         .reception_line = "Criando variáveis para receber solicitações de compra",
//         .read = [&] { return JSONToCompra(args.json(0)); },
//         .body = [&](TListaCompra& list) {
//             ... statements with bound values ...
//             return UploadEnd{.commit_line = "Commit - Compra"};
//         }});

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Type-erased core of run_upload: `read` returns false for JSON null.
bool run_upload_steps(server::session::ServerModule& module, std::string_view method,
                      std::string_view reception_line, const std::function<bool()>& read,
                      const std::function<UploadEnd()>& body);

template <typename List>
struct UploadSteps {
    std::string_view method;          // "<method> - Erro:" names it
    std::string_view reception_line;  // the first line of every call
    // Set-up: prepares what the body needs and converts the JSON argument
    // (nullopt for JSON null). Anything it throws aborts the call.
    std::function<std::optional<List>()> read;
    // The work, inside the transaction. Anything it throws rolls back.
    std::function<UploadEnd(List&)> body;
};

template <typename List>
bool run_upload(server::session::ServerModule& module, const UploadSteps<List>& steps) {
    std::optional<List> list;
    return run_upload_steps(
        module, steps.method, steps.reception_line,
        [&] {
            list = steps.read();
            return list.has_value();
        },
        [&] { return steps.body(*list); });
}

}  // namespace dero::methods::shared
