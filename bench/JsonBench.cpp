// Reading gateway answers into records, beside a plain simdjson DOM parse of the same bytes.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "BenchSupport.h"
#include "module/records/EnvelopeRecords.h"
#include "module/records/ShowcaseRecords.h"

namespace {

template <class T>
void Project(benchmark::State& state, const std::string& text) {
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        auto decoded = orvex::DecodeEnvelope<T>(text);
        if (!decoded) {
            state.SkipWithError(decoded.ErrorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // The records' own strings and lists; the parse itself allocates nothing once warm.
    state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void Reference(benchmark::State& state, const std::string& text) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the answer");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Copying records already decoded: the allocations and copies of their own strings and lists alone,
// which any reading of the answer into these records pays on top of the parse.
template <class T>
void RecordsCopy(benchmark::State& state, const std::string& text) {
    const auto decoded = orvex::DecodeEnvelope<T>(text);
    if (!decoded) {
        state.SkipWithError(decoded.ErrorMessage().c_str());
        return;
    }
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        auto copy = decoded.Value();
        benchmark::DoNotOptimize(copy);
    }
    state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void ModelListProject(benchmark::State& s) { Project<orvex::ModelListBean>(s, bench::Answers().modelListPage); }
void ModelListReference(benchmark::State& s) { Reference(s, bench::Answers().modelListPage); }
void ModelDetailProject(benchmark::State& s) { Project<orvex::ModelDetailBean>(s, bench::Answers().modelDetail); }
void ModelDetailReference(benchmark::State& s) { Reference(s, bench::Answers().modelDetail); }
void ModelListRecordsCopy(benchmark::State& s) { RecordsCopy<orvex::ModelListBean>(s, bench::Answers().modelListPage); }
void ModelDetailRecordsCopy(benchmark::State& s) { RecordsCopy<orvex::ModelDetailBean>(s, bench::Answers().modelDetail); }

}  // namespace

BENCHMARK(ModelListProject)->Name("json/model_list_page/project");
BENCHMARK(ModelListReference)->Name("json/model_list_page/reference");
BENCHMARK(ModelDetailProject)->Name("json/model_detail/project");
BENCHMARK(ModelDetailReference)->Name("json/model_detail/reference");
BENCHMARK(ModelListRecordsCopy)->Name("json/model_list_page/records_copy");
BENCHMARK(ModelDetailRecordsCopy)->Name("json/model_detail/records_copy");
