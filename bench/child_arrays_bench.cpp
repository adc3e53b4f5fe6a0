// A list whose objects carry three kinds of children, read per window (one
// statement per kind for the whole window, what the list engine does) against
// per row (one statement per object and kind).
//
//   bench_child_arrays [--scale=N] [--window=N] [--round_trip_us=N] [benchmark options]
//
// The list is declared here over the demo deliveries: every delivery with its
// items, photos and volumes. Before timing, every window of the list is read
// both ways and the JSON compared; the program stops if they differ. Every
// statement waits --round_trip_us (200 by default), as a database across the
// network would; the figure to read is the ratio printed at the end.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "methods/shared/paged_list.hpp"
#include "options.hpp"
#include "round_trip.hpp"
#include "transfer/utLogistica.hpp"

namespace {

using namespace dero;
using methods::shared::ChildFetch;
using methods::shared::ListDeclaration;
using methods::shared::Page;
using transfer::TItensLogistica;
using transfer::TLogistica;
using transfer::TLogisticaFoto;
using transfer::TVolumeLogistica;

// Demo size handed to DistantDemo. The number of deliveries follows from it, and World stops when
// that number is below one window.
std::int64_t g_scale = 10000;
// Rows per window. main rejects values below 1, since each walk moves first on by this amount and
// a zero would never move.
std::int64_t g_window = 100;
// Microseconds of wait per statement, passed to DistantDemo. Per-row reads pay it for three
// statements per delivery, while batched reads pay it for three per window.
std::int64_t g_round_trip_us = 200;

// The list both benchmarks read. The parent statement is ordered by CD_LOGISTICA, so window
// positions stay the same between reads. Each column maps to a TLogistica field, and FQtd_Registro
// is filled in count mode. Three child kinds hang off CD_LOGISTICA. Each child statement stops at
// its key column with no condition written, so the comparison on CD_LOGISTICA is left to the list
// engine.
const ListDeclaration<TLogistica> kDeliveries{
    .inner =
        "SELECT CD_LOGISTICA, TIPO_VENDA, NR_VENDA, STATUS, TIPO, CD_CLIENTE,"
        "       CD_TRANSPORTADORA, CD_ROMANEIO, NR_NOTA, DT_DESIGNACAO, OBS_DESIG,"
        "       CD_RETIRADA, LATITUDE, LONGITUDE, DT_ENTREGA"
        "  FROM LOGISTICA ORDER BY CD_LOGISTICA",
    .fields = {{"CD_LOGISTICA", &TLogistica::FCd_Logistica},
               {"TIPO_VENDA", &TLogistica::FTipo_Venda},
               {"NR_VENDA", &TLogistica::FNr_Venda},
               {"STATUS", &TLogistica::FStatus},
               {"TIPO", &TLogistica::FTipo},
               {"CD_CLIENTE", &TLogistica::FCd_Cliente},
               {"CD_TRANSPORTADORA", &TLogistica::FCd_Transportadora},
               {"CD_ROMANEIO", &TLogistica::FCd_Romaneio},
               {"NR_NOTA", &TLogistica::FNr_Nota},
               {"DT_DESIGNACAO", &TLogistica::FDt_Designacao},
               {"OBS_DESIG", &TLogistica::FObs_Designacao},
               {"CD_RETIRADA", &TLogistica::FCd_Retirada},
               {"LATITUDE", &TLogistica::FLatitude},
               {"LONGITUDE", &TLogistica::FLongitude},
               {"DT_ENTREGA", &TLogistica::FDt_Entrega}},
    .count_field = &TLogistica::FQtd_Registro,
    .total_line = "Entregas: ",
    .closing_line = "Entregas - Processo Finalizado.",
    .children =
        {
            methods::shared::children<TLogistica, TItensLogistica>({
                .statement = "SELECT I.CD_ITEM_LOGISTICA, I.NREG_ITENS, I.NREG_CONFERENCIA,"
                             "       I.CD_ITEM, P.NO_PRODUTO, I.QTD, I.CD_LOGISTICA"
                             "  FROM ITENS_LOGISTICA I, PRODUTO P"
                             " WHERE P.CD_PRODUTO = I.CD_ITEM"
                             "   AND I.CD_LOGISTICA",
                .key = "CD_LOGISTICA",
                .fields = {{"NREG_ITENS", &TItensLogistica::FNreg_Itens},
                           {"NREG_CONFERENCIA", &TItensLogistica::FNreg_Conferencia},
                           {"CD_ITEM", &TItensLogistica::FCd_Produto},
                           {"NO_PRODUTO", &TItensLogistica::FNo_Produto},
                           {"QTD", &TItensLogistica::FQuantidade},
                           {"CD_ITEM_LOGISTICA", &TItensLogistica::FCd_Item_Logistica}},
                .array = &TLogistica::FItensLogistica,
            }),
            methods::shared::children<TLogistica, TLogisticaFoto>(
                {
                    .statement = "SELECT ARQUIVO_FOTO, DT_FOTO, LATITUDE, LONGITUDE, TIPO_FOTO,"
                                 "       CD_LOGISTICA"
                                 "  FROM LOGISTICA_FOTO WHERE CD_LOGISTICA",
                    .key = "CD_LOGISTICA",
                    .fields = {{"ARQUIVO_FOTO", &TLogisticaFoto::FFoto},
                               {"DT_FOTO", &TLogisticaFoto::FDt_Foto},
                               {"LATITUDE", &TLogisticaFoto::FLatitude},
                               {"LONGITUDE", &TLogisticaFoto::FLongitude},
                               {"TIPO_FOTO", &TLogisticaFoto::FTipo_Foto}},
                    .array = &TLogistica::FLogisticaFoto,
                }),
            methods::shared::children<TLogistica, TVolumeLogistica>(
                {
                    .statement = "SELECT CD_VOLUME_LOGISTICA, NR_VOLUME, CODIGO_BARRA, CD_LOGISTICA"
                                 "  FROM VOLUME_LOGISTICA WHERE CD_LOGISTICA",
                    .key = "CD_LOGISTICA",
                    .fields = {{"CD_VOLUME_LOGISTICA", &TVolumeLogistica::FCd_Volume_Logistica},
                               {"NR_VOLUME", &TVolumeLogistica::FNr_Volume},
                               {"CODIGO_BARRA", &TVolumeLogistica::FCodigo_Barra}},
                    .array = &TLogistica::FVolumeLogistica,
                }),
        },
};

// Reads g_window rows from first, both ends inclusive, with no filter values, and fetches children
// as fetch says. For first 101 and windows of 100 it asks for rows 101 to 200.
std::optional<transfer::TListaLogistica> window(server::session::ServerModule& module,
                                                std::int64_t first, ChildFetch fetch) {
    return methods::shared::list_of(&transfer::TListaLogistica::FListaLogistica, module,
                                    kDeliveries, {},
                                    Page{Page::Mode::Window, first, first + g_window - 1}, fetch);
}

// Setup failures end the program with status 1 instead of throwing, so a bad scale never reaches
// the timed runs.
[[noreturn]] void stop(const std::string& why) {
    std::cerr << why << '\n';
    std::exit(1);
}

// Shared setup, built once on first use by world(). It holds the demo database behind a delay per
// statement, the count of deliveries, and the full comparison of both fetch modes.
struct World {
    // distant must exist before module reads its pointer, which holds because distant is declared
    // first.
    World() : distant(g_scale, g_round_trip_us), module(distant.module.get()) {
        // A Count page returns one row whose FQtd_Registro carries the number of deliveries as
        // text. value() and at(0) throw if the list gives nothing.
        const auto count =
            methods::shared::list_rows(*module, kDeliveries, {}, {Page::Mode::Count});
        total = std::stoll(count.value().at(0).FQtd_Registro);
        // Fewer rows than one window would leave walk_windows no full window to read.
        if (total < g_window)
            stop("only " + std::to_string(total) + " deliveries; raise --scale");
        check_windows();
        std::cerr << "scale " << g_scale << ", " << total << " deliveries, windows of " << g_window
                  << ", round trip " << g_round_trip_us << " us\n";
    }

    // Every window read both ways gives the same JSON, and the windows hold
    // children of every kind (or the comparison would prove little).
    void check_windows() {
        std::size_t items = 0, photos = 0, volumes = 0;
        // Steps through every window, including a last partial one. With 1050 deliveries and
        // windows of 100 the starts are 1, 101, … 1001, and the last window covers 1001 to 1050.
        for (std::int64_t first = 1; first <= total; first += g_window) {
            const auto list = window(*module, first, ChildFetch::PerWindow);
            // Both modes go through the same LogisticaToJSON and are compared as strings, so any
            // difference in rows, order or children stops the program.
            if (transfer::LogisticaToJSON(list) !=
                transfer::LogisticaToJSON(window(*module, first, ChildFetch::PerRow)))
                stop("the window from row " + std::to_string(first) +
                     " differs between batched and per-row children");
            // Counts come from the batched read, which equals the per-row read once the comparison
            // above has passed.
            for (const TLogistica& d : list.value().FListaLogistica) {
                items += d.FItensLogistica.size();
                photos += d.FLogisticaFoto.size();
                volumes += d.FVolumeLogistica.size();
            }
        }
        // A kind with no rows at all would match in both modes trivially.
        if (items == 0 || photos == 0 || volumes == 0)
            stop("the deliveries lack a kind of children; raise --scale");
        std::cerr << "batched and per-row JSON identical over every window (" << items << " items, "
                  << photos << " photos, " << volumes << " volumes)\n";
    }

    // Declared before module, whose initializer reads distant.module.
    bench::DistantDemo distant;
    server::session::ServerModule* module;
    std::int64_t total = 0;
};

// A function-local static, so the costly setup runs once, at the first benchmark that calls it,
// and outside its timed loop.
World& world() {
    static World w;
    return w;
}

template <ChildFetch Fetch>
void walk_windows(benchmark::State& state) {
    auto& w = world();
    std::int64_t first = 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Serializing is timed too, alike in both modes.
        const std::string json = transfer::LogisticaToJSON(window(*w.module, first, Fetch));
        bytes += json.size();
        benchmark::DoNotOptimize(json.data());
        first += g_window;
        // Wraps before a window would pass the last delivery, so only full windows are timed. With
        // 1050 deliveries and windows of 100 the starts run 1 to 901 and then back to 1, since
        // 1001 + 99 = 1100 exceeds 1050.
        if (first + g_window - 1 > w.total)
            first = 1;
    }
    // Total JSON bytes produced, which the framework divides by elapsed time.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_WindowBatchedChildren(benchmark::State& state) {
    walk_windows<ChildFetch::PerWindow>(state);
}
void BM_WindowPerRowChildren(benchmark::State& state) {
    walk_windows<ChildFetch::PerRow>(state);
}

// Both are reported in milliseconds per window, so the ratio compares like with like.
BENCHMARK(BM_WindowBatchedChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPerRowChildren)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's time per window for the ratio
// (the mean when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Prints the usual table first, then records one time per benchmark function. The key is the
    // function name alone, so arguments never split it.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Plain iteration runs and the mean aggregate are kept; other aggregates are ignored.
            // A mean reported after the runs overwrites the last run's time.
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (mean || run.run_type == Run::RT_Iteration)
                time_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    // Prints nothing unless both benchmarks ran and the batched time is positive, as when a filter
    // selected only one of them.
    void print_ratio() const {
        const auto batched = time_.find("BM_WindowBatchedChildren");
        const auto per_row = time_.find("BM_WindowPerRowChildren");
        if (batched == time_.end() || per_row == time_.end() || batched->second <= 0)
            return;
        // With batched at 2.0 ms and per-row at 61.0 ms per window, this prints 30.5x.
        std::cout << "per-row / batched: " << std::fixed << std::setprecision(1)
                  << per_row->second / batched->second << "x (windows of " << g_window
                  << " rows, three child kinds, round trip " << g_round_trip_us << " us)\n";
    }

  private:
    std::map<std::string, double> time_;
};

}  // namespace

int main(int argc, char** argv) {
    // argv[0] stays in place. Every argument not taken here is copied down to kept, leaving the
    // framework's options in their order.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // An argument consumed by any of the three number_option calls is dropped.
        if (!bench::number_option(argv[i], "--scale=", g_scale) &&
            !bench::number_option(argv[i], "--window=", g_window) &&
            !bench::number_option(argv[i], "--round_trip_us=", g_round_trip_us))
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Checked before any benchmark runs, since check_windows and walk_windows advance by g_window.
    if (g_window < 1)
        stop("--window must be at least 1");
    benchmark::Initialize(&argc, argv);
    // This reporter replaces the console one, so the times are captured for print_ratio.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio();
    benchmark::Shutdown();
    return 0;
}
