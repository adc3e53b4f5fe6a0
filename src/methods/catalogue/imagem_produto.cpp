// GetListaImagem_Produto: the newest mobile picture of each product of an
// operator's catalogue, recompressed, in Base64.

#include <optional>
#include <string>

#include "methods/catalogue/catalogue_lists.hpp"
#include "methods/catalogue/operator_catalogue.hpp"
#include "methods/shared/list_method.hpp"
#include "methods/shared/paged_list.hpp"
#include "methods/shared/picture_copies.hpp"

namespace dero::methods::catalogue {

namespace {

using shared::ListDeclaration;
using transfer::TImagem_Produto;

// The products of the product list and the path of their newest picture
// that is neither deleted nor of another size and goes to mobile; products
// without one are neither counted nor listed.
const ListDeclaration<TImagem_Produto> kImagens{
    .inner =
        std::string("SELECT P.CD_PRODUTO,"
                    "       (SELECT IMG.CD_IMAGEM FROM IMAGEM_PRODUTO IMG"
                    "         WHERE IMG.AO_EXCLUIDA = 'N'"
                    "           AND IMG.TAMANHO_IMG = 'N'"
                    "           AND IMG.AO_MOBILE = 'S'"
                    "           AND IMG.CD_PRODUTO = P.CD_PRODUTO"
                    "           AND IMG.NREG = (SELECT MAX(II.NREG) FROM IMAGEM_PRODUTO II"
                    "                            WHERE IMG.CD_PRODUTO = II.CD_PRODUTO"
                    "                              AND IMG.AO_EXCLUIDA = II.AO_EXCLUIDA"
                    "                              AND IMG.TAMANHO_IMG = II.TAMANHO_IMG"
                    "                              AND IMG.AO_MOBILE = II.AO_MOBILE)) IMAGEM") +
        kCatalogueTables + kSentToMobile + " ORDER BY P.CD_PRODUTO",
    .filter = " WHERE X.IMAGEM IS NOT NULL",
    .fields = {{"CD_PRODUTO", &TImagem_Produto::FCd_Produto}, {"LINHA", &TImagem_Produto::FLinha}},
    .count_field = &TImagem_Produto::FQtd_Imagem,
    .total_line = "Preparando para receber imagens. Total: ",
    .row_line =
        [](const shared::Row& row) {
            return row.text("LINHA") + " - Obtendo imagem: " + row.text("IMAGEM") +
                   " do produto: " + row.text("CD_PRODUTO");
        },
    .closing_line = "Atualização de imagens de produto - Processo Finalizado.",
};

}  // namespace

std::optional<transfer::TListaImagem_Produto> GetListaImagem_Produto(ServerModule& module,
                                                                     std::string_view vCd_Operador,
                                                                     std::string_view vTipo,
                                                                     std::int32_t vInicio,
                                                                     std::int32_t vFim) {
    // The code names the folder of copies: anything but a plain name is
    // refused before any statement or file operation.
    shared::check_copy_folder_name(vCd_Operador);
    db::Binds binds = operator_binds(vCd_Operador);
    std::optional<shared::PictureCopies> copies;
    const shared::ListHooks<TImagem_Produto> hooks{
        .opened = [&](const db::ResultSet&) { copies.emplace(module, vCd_Operador); },
        .row = [&](const shared::Row& row,
                   TImagem_Produto& item) { item.FImagem = copies->field(row.text("IMAGEM")); },
    };
    return shared::list_of(&transfer::TListaImagem_Produto::FListaImagem_Produto, module, kImagens,
                           std::move(binds), shared::Page::of(vTipo, vInicio, vFim),
                           shared::ChildFetch::PerWindow, hooks);
}

void bind_imagem_produto(server::rpc::MethodTable& table) {
    shared::bind_list<GetListaImagem_Produto>(table, "Imagem_Produto", kImagens);
}

}  // namespace dero::methods::catalogue
