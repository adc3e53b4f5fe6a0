/*
 * Holds the table of transfer class descriptions and answers lookups by type name. roots() holds
 * the top-level list classes in a fixed order. On its first call, find_class builds a map from
 * type name to description by walking every root and, through collect, the element class of each
 * array field at any depth. list_classes hands out only the roots, so a nested element class can
 * be found by name without appearing in that list.
 */
#include "transfer/catalogue.hpp"

#include <unordered_map>
#include <vector>

#include "transfer/utCliente.hpp"
#include "transfer/utCodigo_Barra.hpp"
#include "transfer/utColeta.hpp"
#include "transfer/utColetaConferido.hpp"
#include "transfer/utColetaNota.hpp"
#include "transfer/utColetaProduto.hpp"
#include "transfer/utColetaProdutoCliente.hpp"
#include "transfer/utColetaTipo.hpp"
#include "transfer/utComanda.hpp"
#include "transfer/utCompra.hpp"
#include "transfer/utContratoProduto.hpp"
#include "transfer/utControleClienteComanda.hpp"
#include "transfer/utCotacao_new.hpp"
#include "transfer/utDadosBasico.hpp"
#include "transfer/utDinamico.hpp"
#include "transfer/utEndereco_Logistica.hpp"
#include "transfer/utEscalonado.hpp"
#include "transfer/utEspelho_Entrada.hpp"
#include "transfer/utEspelho_Preenchido.hpp"
#include "transfer/utEstoque.hpp"
#include "transfer/utFechamentoRestaurante.hpp"
#include "transfer/utFornecedor.hpp"
#include "transfer/utFotos.hpp"
#include "transfer/utGrupo_Produto.hpp"
#include "transfer/utHistorico_Itens.hpp"
#include "transfer/utHistorico_Pedido.hpp"
#include "transfer/utImagem_Produto.hpp"
#include "transfer/utInventario.hpp"
#include "transfer/utInventario_barra.hpp"
#include "transfer/utInventario_conferido.hpp"
#include "transfer/utItemColetaReciclado.hpp"
#include "transfer/utItemColetaResiduo.hpp"
#include "transfer/utKM_Informado.hpp"
#include "transfer/utLancamento.hpp"
#include "transfer/utLogistica.hpp"
#include "transfer/utLogistica_Ausencia.hpp"
#include "transfer/utMesa.hpp"
#include "transfer/utModulo.hpp"
#include "transfer/utNrSerie_Cotacao_new.hpp"
#include "transfer/utOperador.hpp"
#include "transfer/utOperadorTecnica.hpp"
#include "transfer/utOrdemServico.hpp"
#include "transfer/utPagamento.hpp"
#include "transfer/utParametro.hpp"
#include "transfer/utPedido.hpp"
#include "transfer/utProduto.hpp"
#include "transfer/utProdutoComplemento.hpp"
#include "transfer/utProduto_Semana.hpp"
#include "transfer/utProdutos_Cotacao_new.hpp"
#include "transfer/utServico.hpp"
#include "transfer/utSincronizaConfSaida.hpp"
#include "transfer/utStatusCancela.hpp"
#include "transfer/utTabela_Preco.hpp"
#include "transfer/utTransportadora.hpp"
#include "transfer/utVeiculoTransportadora.hpp"

namespace dero::transfer {
namespace {

const std::vector<const ClassInfo*>& roots() {
    // Built once on first use; this order is the order list_classes returns.
    static const std::vector<const ClassInfo*> all = {
        &class_info<TListaOperador>(),
        &class_info<TListaModulo>(),
        &class_info<TListaDadosBasico>(),
        &class_info<TListaParametro>(),
        &class_info<TListaDinamico>(),
        &class_info<TListaPagamento>(),
        &class_info<TListaServico>(),
        &class_info<TListaStatusCancela>(),
        &class_info<TListaCliente>(),
        &class_info<TListaProduto>(),
        &class_info<TListaGrupo_Produto>(),
        &class_info<TListaImagem_Produto>(),
        &class_info<TListaCodigo_Barra>(),
        &class_info<TListaEstoque>(),
        &class_info<TListaTabela_Preco>(),
        &class_info<TListaContratoProduto>(),
        &class_info<TListaEscalonado>(),
        &class_info<TListaPedido>(),
        &class_info<TListaHistorico_Pedido>(),
        &class_info<TListaHistorico_Itens>(),
        &class_info<TListaCotacao_new>(),
        &class_info<TListaProdutos_Cotacao_new>(),
        &class_info<TListaNrSerie_Cotacao_new>(),
        &class_info<TListaSincronizaConfSaida>(),
        &class_info<TListaOrdemServico>(),
        &class_info<TListaOperadorTecnica>(),
        &class_info<TListaTransportadora>(),
        &class_info<TListaVeiculoTransportadora>(),
        &class_info<TListaFornecedor>(),
        &class_info<TListaEndereco_Logistica>(),
        &class_info<TListaLogistica>(),
        &class_info<TListaLogistica_Ausencia>(),
        &class_info<TListaKM_Informado>(),
        &class_info<TListaColeta>(),
        &class_info<TListaColetaNota>(),
        &class_info<TListaColetaTipo>(),
        &class_info<TListaColetaProduto>(),
        &class_info<TListaColetaProdutoCliente>(),
        &class_info<TListaItemColetaReciclado>(),
        &class_info<TListaItemColetaResiduo>(),
        &class_info<TListaColetaConferido>(),
        &class_info<TListaInventario>(),
        &class_info<TListaInventario_barra>(),
        &class_info<TListaInventario_conferido>(),
        &class_info<TListaEspelho_Entrada>(),
        &class_info<TListaEspelho_Preenchido>(),
        &class_info<TListaCompra>(),
        &class_info<TListaComanda>(),
        &class_info<TListaMesa>(),
        &class_info<TListaProdutoComplemento>(),
        &class_info<TListaProduto_Semana>(),
        &class_info<TListaLancamento>(),
        &class_info<TListaControleClienteComanda>(),
        &class_info<TListaFechamentoRestaurante>(),
        &class_info<TListaFotos>(),
    };
    return all;
}

// A recursive depth-first walk. emplace fails when the name is already in the map, and returning
// then has two effects. A class reached again, whether through nested arrays or from a second
// root, is not walked twice. Also, the first class to claim a name keeps it, and a later class
// with that name is skipped along with its fields.
void collect(const ClassInfo& cls,
             std::unordered_map<std::string_view, const ClassInfo*>& by_name) {
    if (!by_name.emplace(cls.type_name, &cls).second) {
        return;
    }
    // Only array fields lead to another class description; fields of other kinds are not followed.
    // For example, if roots A and B each hold an array of C, C enters the map while walking A, and
    // the walk stops at C when B reaches it.
    for (const FieldInfo& f : cls.fields) {
        if (f.kind == FieldInfo::Kind::Array) {
            collect(f.element_class(), by_name);
        }
    }
}

}  // namespace

const ClassInfo* find_class(std::string_view type_name) {
    // The lambda runs once, under static initialisation the language makes thread-safe, so
    // concurrent first calls share one map and later calls only read it.
    static const auto by_name = [] {
        std::unordered_map<std::string_view, const ClassInfo*> map;
        for (const ClassInfo* root : roots()) {
            collect(*root, map);
        }
        return map;
    }();
    const auto it = by_name.find(type_name);
    // A name that no collected class has gives nullptr rather than throwing, so callers must check
    // the result.
    return it == by_name.end() ? nullptr : it->second;
}

std::span<const ClassInfo* const> list_classes() {
    // The span views the static vector, so it stays valid for the life of the program.
    return roots();
}

}  // namespace dero::transfer
