// SincronizarColeta: the check of one or more collections made on a
// handheld, written in one transaction: the item statuses of the checked
// kind, classifications, the notes of the kind, whether the invoice weight
// was confirmed (recyclable checks), and photos. Photos are files below
// the product picture folder (CAMINHO_IMAGEM_PRODUTO):
//
//   <folder>\Coletas\<collection>\<kind>\Imagem_<n>.jpg              residue ("S")
//   <folder>\Coletas\<collection>\<kind>\<item>\Imagem_<n>.jpg       any other kind
//
// and COLETA_FOTO.ARQUIVO_FOTO keeps that full path as the suite stores
// folders; the disk sees it through the path map. The files follow the
// transaction: a failure anywhere leaves neither rows nor files of the call.

#include <string>
#include <vector>

#include "errors/error_kind.hpp"
#include "log/client_text.hpp"
#include "methods/collection/collection.hpp"
#include "methods/shared/picture_writer.hpp"
#include "methods/shared/small_routines.hpp"
#include "methods/shared/upload_runner.hpp"
#include "transfer/json_reader.hpp"
#include "transfer/utColetaConferido.hpp"

namespace dero::methods::collection {

namespace {

using transfer::TColetaConferido;
using transfer::TListaColetaConferido;

// An Oracle TO_DATE mask, kept with its quotes so it can be pasted straight into the SQL. Every
// date the client sends, for notes and for photos, must be day/month/four-digit year with 24-hour
// time.
constexpr const char* kDateMask = "'DD/MM/YYYY HH24:MI:SS'";

// One photo, decoded, and where it goes (the folder as stored, with its
// trailing "\").
struct Photo {
    // The photo's Base64 text, already decoded by prepare.
    std::vector<std::uint8_t> bytes;
    // The folder relative to Upload::base. Collection 123 of kind "R" with item 45 gives
    // "123\R\45\", and residue collection 123 gives "123\S\".
    std::string folder;
};

struct Upload {
    // The parsed JSON, with one TColetaConferido per collection checked.
    TListaColetaConferido list;
    // Filled by prepare only when some collection has photos, and left empty otherwise.
    std::string base;                        // "<folder>\Coletas\"
    // prepare pushes one entry for every collection, empty ones included. So photos[i] belongs to
    // list[i], and photos[i][p] to that collection's p-th photo; run depends on this pairing.
    std::vector<std::vector<Photo>> photos;  // per collection, per photo
};

// Only the kind "R" counts as recyclable. write treats every other kind, "S" included, as residue.
bool recyclable(const TColetaConferido& c) {
    return c.FTipo == "R";
}

// A client value that becomes one folder name: no separator, no "..".
const std::string& folder_name(const std::string& value, std::string_view field) {
    // Either slash and any ".." are refused wherever they appear, so a value cannot add more than
    // one folder level or point upward. The error quotes the value through client_text.
    if (value.find_first_of("\\/") != std::string::npos || value.find("..") != std::string::npos)
        throw Error(ErrorKind::BadArgument, "Nome de pasta inválido em " + std::string(field) +
                                                ": '" + log::client_text(value) + "'");
    // Returns the same string, so the check can sit inside a concatenation.
    return value;
}

// The photo folder below which every collection's photos go, as stored.
std::string photo_base(ServerModule& module) {
    std::string folder = shared::Checa_Parametro(module, "CAMINHO_IMAGEM_PRODUTO", false);
    // One trailing backslash is dropped, so "X:\Fotos\" and "X:\Fotos" both give
    // "X:\Fotos\Coletas\".
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    // The check runs after trimming, so a parameter holding only "\" fails here too.
    if (folder.empty())
        throw Error(ErrorKind::Internal,
                    "O parâmetro CAMINHO_IMAGEM_PRODUTO não tem pasta: as fotos da coleta não "
                    "podem ser gravadas");
    return folder + "\\Coletas\\";
}

// Decodes the photos and places them, before the transaction opens.
void prepare(ServerModule& module, Upload& upload) {
    for (const auto& coleta : upload.list.FListaColetaConferido) {
        // The entry is pushed before the empty check so that the photo vectors stay aligned with
        // the collections.
        auto& photos = upload.photos.emplace_back();
        if (coleta.FFotoColetaConferido.empty())
            continue;
        // The parameter is read once, on the first collection that has photos. A call without
        // photos never reads it.
        if (upload.base.empty())
            upload.base = photo_base(module);
        std::string folder = folder_name(coleta.FCd_Coleta, "FCd_Coleta") + "\\" +
                             folder_name(coleta.FTipo, "FTipo") + "\\";
        for (const auto& foto : coleta.FFotoColetaConferido) {
            // DecodeFile yields nothing for text it cannot decode. That throws here and aborts the
            // whole call before any row is written.
            auto bytes = shared::DecodeFile(foto.FFoto);
            if (!bytes)
                throw Error(ErrorKind::BadArgument, "Foto da coleta " +
                                                        log::client_text(coleta.FCd_Coleta) +
                                                        " não é um texto Base64");
            std::string place = folder;
            // Residue photos ("S") share the kind folder. Every other kind nests each photo under
            // its recyclable item code.
            if (coleta.FTipo != "S")
                place +=
                    folder_name(foto.FCd_Item_Coleta_Reciclado, "FCd_Item_Coleta_Reciclado") + "\\";
            photos.push_back({std::move(*bytes), std::move(place)});
        }
    }
}

class CollectionWriter {
  public:
    CollectionWriter(ServerModule& module, Upload& upload, shared::FileLedger& files)
        : module_(module), connection_(module.connection()), upload_(upload), files_(files) {}

    // Writes the collections in list order. A throw from any statement or file leaves run before
    // it returns the commit request.
    shared::UploadEnd run() {
        const auto& list = upload_.list.FListaColetaConferido;
        for (std::size_t i = 0; i < list.size(); ++i)
            write(list[i], upload_.photos[i]);
        // The commit line names only the last collection, as in "Commit - Coleta 123 processada
        // com êxito !". An empty list gives "Commit - Coleta processada com êxito !".
        std::string line = "Commit - Coleta ";
        if (!list.empty())
            line += list.back().FCd_Coleta + " ";
        line += "processada com êxito !";
        return {.commit = true, .commit_line = std::move(line), .result = true};
    }

  private:
    void write(const TColetaConferido& coleta, const std::vector<Photo>& photos) {
        // This one flag chooses every table below: the weight confirmation, the item table and the
        // note table.
        const bool r = recyclable(coleta);
        // Only recyclable checks carry the invoice weight confirmation.
        if (r)
            connection_.execute(
                "UPDATE COLETA SET CONFERE_PESO_NOTA = :CONFERE WHERE CD_COLETA = :CD_COLETA",
                {{"CONFERE", coleta.FConfere_Peso_Nota}, {"CD_COLETA", coleta.FCd_Coleta}});
        for (const auto& item : coleta.FItemColetaConferido)
            connection_.execute(r ? "UPDATE ITEM_COLETA_RECICLADO SET STATUS_MOBILE = :STATUS"
                                    " WHERE CD_ITEM_COLETA_RECICLADO = :CD_ITEM"
                                  : "UPDATE ITEM_COLETA_RESIDUO SET STATUS_MOBILE = :STATUS"
                                    " WHERE CD_ITEM_COLETA_RESIDUO = :CD_ITEM",
                                {{"STATUS", item.FStatus}, {"CD_ITEM", item.FCd_Item}});
        // Classifications are inserted for any kind of check, each row with a new NREG from the
        // sequence.
        for (const auto& c : coleta.FItemColetaRecClass)
            connection_.execute(
                "INSERT INTO ITEM_COLETA_REC_CLASSIFICACAO ( NREG, CD_ITEM_COLETA_RECICLADO,"
                " CD_COLETA_TIPO_CLASSIFICACAO) VALUES ( SEQ_ITEM_COLETA_REC_CLASSI.NEXTVAL,"
                " :CD_ITEM, :CD_TIPO)",
                {{"CD_ITEM", c.FCd_Item}, {"CD_TIPO", c.FCd_Coleta_Tipo_Classificacao}});
        if (r) {
            // Recyclable notes point at an item and a note type.
            for (const auto& o : coleta.FColetaObservacaoReciclado)
                connection_.execute(
                    std::string("INSERT INTO COLETA_OBSERVACAO_RECICLADO ("
                                " CD_COLETA_OBSERVACAO_RECICLADO, CD_COLETA_NOTA_CLASSIFICACAO,"
                                " CD_ITEM_COLETA_RECICLADO, OBSERVACAO, DT_OBSERVACAO, CD_OPERADOR)"
                                " VALUES ( SEQ_COLETA_OBS_RECICLADO.NEXTVAL, :CD_NOTA, :CD_ITEM,"
                                " :OBSERVACAO, TO_DATE(:DT, ") +
                        kDateMask + "), :CD_OPERADOR)",
                    {{"CD_NOTA", o.FCd_Coleta_Nota_Classificacao},
                     {"CD_ITEM", o.FCd_Item_Coleta_Reciclado},
                     {"OBSERVACAO", o.FObservacao},
                     {"DT", o.FDt_Observacao},
                     {"CD_OPERADOR", o.FCd_Operador}});
        } else {
            // Residue notes hang on the collection itself. They take the collection's code, not a
            // code from the note.
            for (const auto& o : coleta.FColetaObservacaoResiduo)
                connection_.execute(
                    std::string(
                        "INSERT INTO COLETA_OBSERVACAO_RESIDUO ("
                        " CD_COLETA_OBSERVACAO_RESIDUO, CD_COLETA, OBSERVACAO,"
                        " DT_OBSERVACAO, CD_OPERADOR) VALUES ( SEQ_COLETA_OBS_RESIDUO.NEXTVAL,"
                        " :CD_COLETA, :OBSERVACAO, TO_DATE(:DT, ") +
                        kDateMask + "), :CD_OPERADOR)",
                    {{"CD_COLETA", coleta.FCd_Coleta},
                     {"OBSERVACAO", o.FObservacao},
                     {"DT", o.FDt_Observacao},
                     {"CD_OPERADOR", o.FCd_Operador}});
        }
        // Photos go last. photos[p] was built from FFotoColetaConferido[p] in the same order, so
        // the indexes match.
        for (std::size_t p = 0; p < photos.size(); ++p)
            write_photo(coleta, coleta.FFotoColetaConferido[p], photos[p]);
    }

    void write_photo(const TColetaConferido& coleta, const transfer::TFotoColetaConferido& foto,
                     const Photo& photo) {
        // One sequence value serves as both the file number and CD_COLETA_FOTO, so a row and its
        // file share it: 981 gives Imagem_981.jpg in row 981.
        const std::string n =
            connection_.query("SELECT SEQ_COLETA_FOTO.NEXTVAL QTD FROM DUAL").text(0, "QTD");
        const std::string name = "Imagem_" + n + ".jpg";
        // This is the folder in the form the suite stores it. to_host turns it into the path the
        // disk sees.
        const std::string stored_folder = upload_.base + photo.folder;
        // The writer gets the call's ledger, so the file follows the outcome of the transaction.
        shared::PictureWriter writer(
            module_.context().paths.to_host(stored_folder, module_.working_folder()), files_);
        writer.write(name, photo.bytes);
        module_.log("Gravando foto da coleta: " + coleta.FCd_Coleta + " - Foto: " + upload_.base +
                    name);
        // ARQUIVO_FOTO keeps the stored form, not the host path. Residue photos still bind
        // whatever item code the client sent.
        connection_.execute(
            std::string("INSERT INTO COLETA_FOTO ( CD_COLETA_FOTO, CD_COLETA, DT_FOTO,"
                        " ARQUIVO_FOTO, CD_ITEM_COLETA_RECICLADO) VALUES ( :CD_FOTO, :CD_COLETA,"
                        " TO_DATE(:DT, ") +
                kDateMask + "), :ARQUIVO, :CD_ITEM)",
            {{"CD_FOTO", n},
             {"CD_COLETA", coleta.FCd_Coleta},
             {"DT", foto.FDt_Foto},
             {"ARQUIVO", stored_folder + name},
             {"CD_ITEM", foto.FCd_Item_Coleta_Reciclado}});
    }

    ServerModule& module_;
    // Taken once from the module; every statement of the call runs on it.
    db::Connection& connection_;
    // A reference, so the Upload must outlive the writer. body ensures this by running the writer
    // at once.
    Upload& upload_;
    shared::FileLedger& files_;
};

}  // namespace

// setup parses the JSON, check places the photos before the transaction, and body writes. A list
// that cannot be parsed is logged and yields no Upload.
bool SincronizarColeta(ServerModule& module, const boost::json::value& JSONColetaConferido) {
    return shared::run_upload<Upload>(
        module, {.method = "SincronizarColeta",
                 .reception_line = "Criando variáveis para receber conferência das coletas...",
                 .setup = [&]() -> std::optional<Upload> {
                     auto list = transfer::from_json<TListaColetaConferido>(JSONColetaConferido);
                     if (!list) {
                         module.log("Lista Coleta conferido não associada!");
                         return std::nullopt;
                     }
                     return Upload{std::move(*list), {}, {}};
                 },
                 .check = [&](Upload& upload) { prepare(module, upload); },
                 .body =
                     [&](Upload& upload, shared::FileLedger& files) {
                         // The writer is built and run in one expression, so its references never
                         // outlive body.
                         return CollectionWriter(module, upload, files).run();
                     }});
}

}  // namespace dero::methods::collection
