// Row hooks of the demo database. The embedded engine translates only the
// suite's dialect and has no triggers of its own, so these are written
// directly in SQLite's dialect on the tables the engine created (quoted
// upper-case names, dates as Julian days).

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "database.hpp"

namespace dero::demo {
namespace {

// A pickup request is delivered like the document it names (TIPO, CHAVE,
// SEQUENCIA), to its customer, by its carrier, awaiting designation.
constexpr const char* hooks = R"sql(
CREATE TRIGGER IF NOT EXISTS "DEMO_RETIRADA_PEDIDO_LOGISTICA" AFTER INSERT ON "RETIRADA_PEDIDO"
BEGIN
    INSERT INTO "LOGISTICA" ("CD_LOGISTICA", "TIPO_VENDA", "NR_VENDA", "CD_SEQ", "STATUS", "TIPO", "CD_CLIENTE",
                             "CD_TRANSPORTADORA", "CD_RETIRADA", "AO_MOBILE", "VALIDADO")
    VALUES ((SELECT IFNULL(MAX("CD_LOGISTICA"), 0) + 1 FROM "LOGISTICA"), IFNULL(NEW."TIPO", 'O'),
            IFNULL(NEW."CHAVE", 0), IFNULL(NEW."SEQUENCIA", 0), 'P', 'C', NEW."CD_CLIENTE",
            NEW."CD_TRANSPORTADORA", NEW."NREG", 'N', 'N');
END;
CREATE TRIGGER IF NOT EXISTS "DEMO_ITENS_LOGISTICA_CODIGO" AFTER INSERT ON "ITENS_LOGISTICA"
WHEN NEW."CD_ITEM_LOGISTICA" IS NULL
BEGIN
    UPDATE "ITENS_LOGISTICA"
       SET "CD_ITEM_LOGISTICA" = (SELECT IFNULL(MAX("CD_ITEM_LOGISTICA"), 0) + 1 FROM "ITENS_LOGISTICA")
     WHERE rowid = NEW.rowid;
END;
CREATE TRIGGER IF NOT EXISTS "DEMO_ITENS_INVENTARIO_NREG" AFTER INSERT ON "ITENS_INVENTARIO_ESTOQUE"
WHEN NEW."NREG" IS NULL
BEGIN
    UPDATE "ITENS_INVENTARIO_ESTOQUE"
       SET "NREG" = (SELECT IFNULL(MAX("NREG"), 0) + 1 FROM "ITENS_INVENTARIO_ESTOQUE")
     WHERE rowid = NEW.rowid;
END;
)sql";

}  // namespace

void install_row_hooks(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string() + ": " + sqlite3_errstr(rc));
    sqlite3_busy_timeout(db.get(), 10000);
    char* error = nullptr;
    if (sqlite3_exec(db.get(), hooks, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("cannot install the row hooks: " + message);
    }
}

}  // namespace dero::demo
