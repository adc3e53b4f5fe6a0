// Reads any bytes as a transfer list of the kind chosen by the first byte.
// Reading must end in a list or a ReadError, never a crash or a leak, and a
// list that was read must come back unchanged after writing and reading again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer/json_reader.hpp"
#include "transfer/json_writer.hpp"
#include "transfer/utColetaConferido.hpp"
#include "transfer/utCompra.hpp"
#include "transfer/utControleClienteComanda.hpp"
#include "transfer/utEscalonado.hpp"
#include "transfer/utEspelho_Preenchido.hpp"
#include "transfer/utFechamentoRestaurante.hpp"
#include "transfer/utFotos.hpp"
#include "transfer/utInventario_conferido.hpp"
#include "transfer/utKM_Informado.hpp"
#include "transfer/utLancamento.hpp"
#include "transfer/utLogistica.hpp"
#include "transfer/utLogistica_Ausencia.hpp"
#include "transfer/utOrdemServico.hpp"
#include "transfer/utPedido.hpp"
#include "transfer/utSincronizaConfSaida.hpp"

namespace {

using namespace dero::transfer;

template <class List>
void check(std::string_view text) {
    const ReadOptions options{.max_bytes = 1 << 20, .max_depth = 64};
    std::optional<List> list;
    try {
        list = from_json<List>(text, options);
    } catch (const ReadError&) {
        return;
    }
    if (!list) {
        return;
    }
    const std::string written = to_json(*list);
    std::optional<List> again;
    try {
        again = from_json<List>(written, {.max_bytes = written.size(), .max_depth = 64});
    } catch (const ReadError&) {
        std::abort();  // what we write, we must read
    }
    if (!again || !(*again == *list) || to_json(*again) != written) {
        std::abort();
    }
}

using Check = void (*)(std::string_view);

// The received kinds, and one with a class nested in itself.
constexpr Check kChecks[] = {
    check<TListaPedido>,
    check<TListaEspelho_Preenchido>,
    check<TListaSincronizaConfSaida>,
    check<TListaColetaConferido>,
    check<TListaInventario_conferido>,
    check<TListaOrdemServico>,
    check<TListaLogistica>,
    check<TListaLogistica_Ausencia>,
    check<TListaKM_Informado>,
    check<TListaCompra>,
    check<TListaLancamento>,
    check<TListaControleClienteComanda>,
    check<TListaFechamentoRestaurante>,
    check<TListaFotos>,
    check<TListaEscalonado>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const Check check = kChecks[data[0] % std::size(kChecks)];
    check({reinterpret_cast<const char*>(data + 1), size - 1});
    return 0;
}
