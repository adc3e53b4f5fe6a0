// Writing 10,000 customers (2 addresses and 2 contacts each) and reading
// 1,000 orders of 10 lines each, in the JSON envelope, against the same work
// done with a Boost.JSON value tree: building the tree and serialising it
// (writing), and Boost.JSON's own parse of the same text (reading). At the
// end the run prints the ratios.

#include <benchmark/benchmark.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <cstdio>
#include <map>
#include <string>

#include "transfer/json_writer.hpp"
#include "transfer/utCliente.hpp"
#include "transfer/utPedido.hpp"

namespace {

using namespace dero::transfer;

// Every text of an object gets a value of realistic length.
void fill_texts(const ClassInfo& cls, void* object, int seed) {
    // Only Text fields are filled, each with its name minus the first character, a space and seed
    // × 37; a field named "FX" with seed 2 gets "X 74". List fields stay as they are, for the
    // caller to fill.
    for (const FieldInfo& f : cls.fields) {
        if (f.kind == FieldInfo::Kind::Text) {
            f.text_mut(object) = std::string(f.name.substr(1)) + " " + std::to_string(seed * 37);
        }
    }
}

const TListaCliente& customers() {
    // Built once on first use: 10,000 customers, each with two addresses seeded i and i+1 and two
    // contacts seeded i and i-1. The write benchmarks therefore time only the serialising.
    static const TListaCliente list = [] {
        TListaCliente l;
        for (int i = 0; i < 10000; ++i) {
            TCliente& c = l.FListaCliente.emplace_back();
            fill_texts(class_info<TCliente>(), &c, i);
            for (int k = 0; k < 2; ++k) {
                fill_texts(class_info<TEnderecoCliente>(), &c.FEnderecoCliente.emplace_back(),
                           i + k);
                fill_texts(class_info<TContatoCliente>(), &c.FContatoCliente.emplace_back(), i - k);
            }
        }
        return l;
    }();
    return list;
}

const std::string& orders_text() {
    // 1,000 orders of 10 lines each, with line seeds i*10+k, serialised once with to_json. Both
    // read benchmarks parse this same text.
    static const std::string text = [] {
        TListaPedido l;
        for (int i = 0; i < 1000; ++i) {
            TPedido& p = l.FListaPedido.emplace_back();
            fill_texts(class_info<TPedido>(), &p, i);
            for (int k = 0; k < 10; ++k) {
                fill_texts(class_info<TItensPedido>(), &p.FItensPedido.emplace_back(), i * 10 + k);
            }
        }
        return to_json(l);
    }();
    return text;
}

// The tree approach: the same envelope as a Boost.JSON value, then serialised.
boost::json::value tree(const ClassInfo& cls, const void* object, std::uint64_t& next_id) {
    // Keys go in as type, id, fields, an order boost::json::object keeps, so the serialised text
    // can match the envelope writer's byte for byte.
    boost::json::object envelope;
    envelope["type"] = cls.type_name;
    // Ids are handed out depth first: an object takes its id before its children do, so from
    // tree_json the list gets 1 and its first customer gets 2.
    envelope["id"] = next_id++;
    boost::json::object fields;
    for (const FieldInfo& f : cls.fields) {
        if (f.kind == FieldInfo::Kind::Text) {
            fields[f.name] = f.text(object);
            continue;
        }
        const std::size_t n = f.size(object);
        // An empty list is written as null, not as an empty array.
        if (n == 0) {
            fields[f.name] = nullptr;
            continue;
        }
        boost::json::array elements;
        elements.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            elements.push_back(tree(f.element_class(), f.element(object, i), next_id));
        }
        fields[f.name] = std::move(elements);
    }
    envelope["fields"] = std::move(fields);
    return envelope;
}

std::string tree_json(const TListaCliente& list) {
    std::uint64_t next_id = 1;
    return boost::json::serialize(tree(class_info<TListaCliente>(), &list, next_id));
}

void WriteCustomers_Envelope(benchmark::State& state) {
    const TListaCliente& list = customers();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = ClienteToJSON(list);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void WriteCustomers_BoostTree(benchmark::State& state) {
    const TListaCliente& list = customers();
    // The two texts are compared once before timing, so a tree that writes different bytes is
    // skipped instead of measured.
    if (tree_json(list) != ClienteToJSON(list)) {
        state.SkipWithError("the tree approach writes another text");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = tree_json(list);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void ReadOrders_Envelope(benchmark::State& state) {
    const std::string& text = orders_text();
    for (auto _ : state) {
        auto list = JSONToPedido(text);
        benchmark::DoNotOptimize(list);
    }
    // Each iteration parses the whole text, so the bytes processed are the iterations times the
    // text's length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ReadOrders_BoostParse(benchmark::State& state) {
    const std::string& text = orders_text();
    for (auto _ : state) {
        auto value = boost::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(WriteCustomers_Envelope)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteCustomers_BoostTree)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOrders_Envelope)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOrders_BoostParse)->Unit(benchmark::kMillisecond);

// Console output plus the ratios of each pair at the end, on CPU time (the
// machine may be shared).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Keeps each successful per-iteration run's CPU time, in the benchmark's time unit, under its
    // name. Aggregates and runs with errors are left out.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // After the console's own output, each pair's ratio is printed, and a pair with a missing
    // member prints nothing. With 40 ms for the tree and 16 ms for the writer, the first line
    // reads 2.50.
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("writing: Boost.JSON tree time / envelope writer time", "WriteCustomers_BoostTree",
              "WriteCustomers_Envelope", "goal >= 2");
        ratio("reading: envelope reader time / Boost.JSON parse time", "ReadOrders_Envelope",
              "ReadOrders_BoostParse", "goal <= 1.5");
    }

  private:
    void ratio(const char* what, const std::string& a, const std::string& b, const char* goal) {
        if (seconds_.count(a) && seconds_.count(b)) {
            std::printf("%s: %.2f (%s)\n", what, seconds_[a] / seconds_[b], goal);
        }
    }
    std::map<std::string, double> seconds_;
};

}  // namespace

// main is written out here, instead of using the benchmark macro, so that the runs report through
// RatioReporter.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
