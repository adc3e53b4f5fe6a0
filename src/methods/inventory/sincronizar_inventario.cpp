// SincronizarInventario: the counted quantities of many inventory items, set
// in one transaction (both counts replaced). An item that matches no row,
// and an item of an inventory that is not open, change nothing; the
// products are not locked.

#include <map>
#include <string>

#include "methods/inventory/inventory.hpp"
#include "methods/inventory/open_inventory.hpp"
#include "methods/shared/upload_runner.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utInventario_conferido.hpp"

namespace dero::methods::inventory {

namespace {

constexpr std::string_view kMethod = "SincronizarInventario";

using transfer::TInventario_conferido;
using transfer::TListaInventario_conferido;

// Pairs the parsed list with one inventory number per item: numbers[i] belongs to list item i. The
// check step fills it and the body reads it by the same index.
struct Upload {
    TListaInventario_conferido list;
    std::vector<std::int64_t> numbers;  // per item, its inventory
};

}  // namespace

bool SincronizarInventario(ServerModule& module,
                           const boost::json::value& JSONInventario_Conferido) {
    return shared::run_upload<Upload>(
        module,
        {.method = kMethod,
         .reception_line = "Criando variáveis para receber conferência de inventário...",
         .setup = [&]() -> std::optional<Upload> {
             // from_json gives an empty optional when the JSON does not form the list. The lambda
             // then logs and returns nullopt instead of an Upload.
             auto list = transfer::from_json<TListaInventario_conferido>(JSONInventario_Conferido);
             if (!list) {
                 module.log("Lista inventário preenchido não associada!");
                 return std::nullopt;
             }
             return Upload{std::move(*list), {}};
         },
         .check =
             [&](Upload& upload) {
                 for (const auto& item : upload.list.FListaInventario_conferido) {
                     // Numbers are pushed in item order, so the index stays aligned with the item.
                     // One unreadable inventory number throws BadArgument quoting the raw text,
                     // failing the whole call.
                     const auto number = inventory_number(item.FNr_Inventario);
                     if (!number)
                         throw Error(ErrorKind::BadArgument, "Número de inventário inválido: '" +
                                                                 item.FNr_Inventario + "'");
                     upload.numbers.push_back(*number);
                 }
             },
         .body =
             [&](Upload& upload, shared::FileLedger&) {
                 auto& connection = module.connection();
                 // try_emplace inserts false only the first time a number is seen, so
                 // open_inventory runs once per distinct inventory. For items of inventories 7, 7
                 // and 9 there are two lookups, and the second 7 reuses the cached answer.
                 std::map<std::int64_t, bool> open;  // per inventory, checked once
                 const auto& items = upload.list.FListaInventario_conferido;
                 for (std::size_t i = 0; i < items.size(); ++i) {
                     const TInventario_conferido& item = items[i];
                     auto [at, first] = open.try_emplace(upload.numbers[i], false);
                     if (first)
                         at->second = open_inventory(module, kMethod, at->first).has_value();
                     // Items of an inventory that is not open are skipped silently, not reported.
                     if (!at->second)
                         continue;
                     // Both quantity columns get the same :QTD, and DT_MOBILE takes the database
                     // clock rather than the device's.
                     connection.execute(
                         "UPDATE ITENS_INVENTARIO_ESTOQUE"
                         "   SET QTD_CONTADA = :QTD, QTD_CONFERIDA = :QTD, DT_MOBILE = SYSDATE"
                         " WHERE CD_PRODUTO = :CD_PRODUTO AND NR_INVENTARIO = :NR_INVENTARIO",
                         {{"QTD", item.FQuantidade},
                          {"CD_PRODUTO", item.FCd_Produto},
                          {"NR_INVENTARIO", upload.numbers[i]}});
                 }
                 // An empty UploadEnd is returned; the body reports nothing beyond the updates
                 // themselves.
                 return shared::UploadEnd{};
             }});
}

}  // namespace dero::methods::inventory
