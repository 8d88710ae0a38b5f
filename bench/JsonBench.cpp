// Reading gateway answers into records, beside a plain simdjson DOM parse of the same bytes and
// beside simdjson's parse plus the same records filled by hand.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "BenchSupport.h"
#include "module/records/EnvelopeRecords.h"
#include "module/records/ShowcaseRecords.h"

namespace {

// Times the whole path from the answer's text to filled records, with the result built and
// destroyed inside each round. An answer that cannot be decoded marks the row as failed and
// returns, since SkipWithError does not leave the loop by itself.
template <class T>
void Project(benchmark::State& state, const std::string& text) {
    // Taken right before the loop, so the difference at the end covers the rounds alone. What a
    // first round allocates to warm up is included and spread over the rounds: 20 extra
    // allocations over 1000 rounds add 0.02 to the counter.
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

// Stops at simdjson's document: no field is looked up and no record is filled. Parser and padded
// copy are made once outside the loop, so the timing holds neither the copy of the input nor,
// after the first round, the growth of the parser's buffers.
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
    // Decoded once, before the count is taken, so neither the time nor the allocations of decoding
    // reach this row.
    const auto decoded = orvex::DecodeEnvelope<T>(text);
    if (!decoded) {
        state.SkipWithError(decoded.ErrorMessage().c_str());
        return;
    }
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        // Plain auto drops any reference, so this is a real copy; it is destroyed at the end of
        // the round, which puts freeing its memory into the time too.
        auto copy = decoded.Value();
        benchmark::DoNotOptimize(copy);
    }
    state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

// ---- records made by hand from simdjson's document ----
// The floor for records that own their strings: simdjson's DOM parse of the same bytes, then the
// same records filled by code written for these keys alone (no table, no checks of the mapping
// beyond the kinds), every string and list owned as the module's records own them.

using simdjson::dom::element;
using simdjson::dom::object;

// A value of another kind, null included, leaves the field as it was. The view points into the
// parser's document, which the next parse reuses, so a record that outlives it must hold its own
// text.
void HandString(element value, orvex::NullableString& out) {
    std::string_view s;
    if (value.get_string().get(s) == simdjson::SUCCESS) out.emplace(s);
}

// Falls back to 0 for whatever simdjson does not give as int64: null, a string, a number written
// as 3.0, or one above the int64 range. Callers assign the result, so a wrong kind overwrites the
// field with 0, while a missing key leaves it untouched.
int64_t HandInt(element value) {
    int64_t n = 0;
    if (value.get_int64().get(n) != simdjson::SUCCESS) n = 0;
    return n;
}

// One pass over the keys in document order; unknown keys are skipped. For a repeated key the last
// usable value wins: a name of "a" followed by a null name stays "a".
void HandConfig(object o, orvex::ConfigBean& c) {
    for (auto [key, value] : o) {
        if (key == "cover")
            HandString(value, c.cover);
        else if (key == "def") {
            bool b = false;
            if (value.get_bool().get(b) == simdjson::SUCCESS) c.def = b;
        } else if (key == "key")
            HandString(value, c.key);
        else if (key == "name")
            HandString(value, c.name);
        else if (key == "modelUrl")
            HandString(value, c.modelUrl);
        else if (key == "modelUrlForAndroid")
            HandString(value, c.modelUrlForAndroid);
        else if (key == "soundUrl")
            HandString(value, c.soundUrl);
    }
}

// Keeps absent and empty apart: a value that is no array leaves the list unset, while an empty
// array sets a list of length 0.
void HandConfigList(element value, orvex::NullableList<orvex::ConfigBean>& out) {
    simdjson::dom::array a;
    if (value.get_array().get(a) != simdjson::SUCCESS) return;
    auto& list = out.emplace(a.size());
    size_t i = 0;
    for (element e : a) {
        object o;
        if (e.get_object().get(o) == simdjson::SUCCESS) HandConfig(o, list[i]);
        // Advances for elements that are no objects as well, so positions match the answer: an
        // object, a null and an object give three entries, the middle one left at its defaults.
        ++i;
    }
}

void HandModelConfig(object o, orvex::ModelConfigBean& c) {
    for (auto [key, value] : o) {
        if (key == "modelUrl")
            HandString(value, c.modelUrl);
        else if (key == "modelUrlForAndroid")
            HandString(value, c.modelUrlForAndroid);
        else if (key == "backgroundMusicUrl")
            HandString(value, c.backgroundMusicUrl);
        else if (key == "cameraList")
            HandConfigList(value, c.cameraList);
        else if (key == "effectList")
            HandConfigList(value, c.effectList);
        else if (key == "trayList")
            HandConfigList(value, c.trayList);
        else if (key == "trayv2List")
            HandConfigList(value, c.trayv2List);
        else if (key == "actionList")
            HandConfigList(value, c.actionList);
        else if (key == "wishList")
            HandConfigList(value, c.wishList);
    }
}

void HandModel(object o, orvex::ModelDetailBean& m) {
    for (auto [key, value] : o) {
        if (key == "config") {
            object c;
            // The emplace runs only once the value has proved to be an object, so a null config
            // stays unset instead of becoming an empty record.
            if (value.get_object().get(c) == simdjson::SUCCESS) HandModelConfig(c, m.config.emplace());
        } else if (key == "coverUrl")
            HandString(value, m.coverUrl);
        else if (key == "createdAtStamp")
            m.createdAtStamp = HandInt(value);
        else if (key == "description")
            HandString(value, m.description);
        else if (key == "modelId")
            HandString(value, m.modelId);
        else if (key == "name")
            HandString(value, m.name);
        else if (key == "publishStatus")
            m.publishStatus = HandInt(value);
        else if (key == "sort")
            m.sort = HandInt(value);
        else if (key == "status")
            m.status = HandInt(value);
        else if (key == "updatedAtStamp")
            m.updatedAtStamp = HandInt(value);
    }
}

// The two overloads let HandMade pick the reader from the type of the answer's data field. Data
// that is null or no object leaves the optional empty.
void HandData(element data, std::optional<orvex::ModelDetailBean>& out) {
    object o;
    if (data.get_object().get(o) == simdjson::SUCCESS) HandModel(o, out.emplace());
}

void HandData(element data, std::optional<orvex::ModelListBean>& out) {
    object o;
    if (data.get_object().get(o) != simdjson::SUCCESS) return;
    orvex::ModelListBean& page = out.emplace();
    simdjson::dom::array items;
    // A missing key and a value of the wrong kind both end here as an error code, leaving a page
    // that is present but has no items.
    if (o["items"].get_array().get(items) != simdjson::SUCCESS) return;
    // Sized once from the array and then filled in place, so the list never regrows while the
    // models are read.
    auto& list = page.items.emplace(items.size());
    size_t i = 0;
    for (element e : items) {
        object m;
        if (e.get_object().get(m) == simdjson::SUCCESS) HandModel(m, list[i]);
        ++i;
    }
}

// Does the work of Project without its mapping, and counts allocations the same way, so the two
// rows can be set side by side.
template <class T>
void HandMade(benchmark::State& state, const std::string& text) {
    simdjson::dom::parser parser;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        // The answer as the module gets it, copied into the parser's padded buffer as the
        // module's reader copies it.
        object root;
        // Fails for malformed text and also for a valid document whose root is not an object.
        if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the answer");
            return;
        }
        // Made anew each round, so no string or list capacity carries over and every round pays
        // for its own records.
        orvex::BaseResponse<T> answer;
        for (auto [key, value] : root) {
            if (key == "data")
                HandData(value, answer.data);
            else if (key == "code")
                HandString(value, answer.code);
            else if (key == "message")
                HandString(value, answer.message);
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["allocs"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}

void ModelListProject(benchmark::State& s) { Project<orvex::ModelListBean>(s, bench::Answers().modelListPage); }
void ModelListReference(benchmark::State& s) { Reference(s, bench::Answers().modelListPage); }
void ModelDetailProject(benchmark::State& s) { Project<orvex::ModelDetailBean>(s, bench::Answers().modelDetail); }
void ModelDetailReference(benchmark::State& s) { Reference(s, bench::Answers().modelDetail); }
void ModelListRecordsCopy(benchmark::State& s) { RecordsCopy<orvex::ModelListBean>(s, bench::Answers().modelListPage); }
void ModelDetailRecordsCopy(benchmark::State& s) { RecordsCopy<orvex::ModelDetailBean>(s, bench::Answers().modelDetail); }
// The record type has to fit the text. HandMade reports no mismatch: data without an items array
// would just give an empty page and a misleadingly short time.
void ModelListHandMade(benchmark::State& s) { HandMade<orvex::ModelListBean>(s, bench::Answers().modelListPage); }
void ModelDetailHandMade(benchmark::State& s) { HandMade<orvex::ModelDetailBean>(s, bench::Answers().modelDetail); }

}  // namespace

// The names group the rows by answer, so a benchmark filter of json/model_detail runs the four
// ways of reading that one text.
BENCHMARK(ModelListProject)->Name("json/model_list_page/project");
BENCHMARK(ModelListReference)->Name("json/model_list_page/reference");
BENCHMARK(ModelDetailProject)->Name("json/model_detail/project");
BENCHMARK(ModelDetailReference)->Name("json/model_detail/reference");
BENCHMARK(ModelListRecordsCopy)->Name("json/model_list_page/records_copy");
BENCHMARK(ModelDetailRecordsCopy)->Name("json/model_detail/records_copy");
BENCHMARK(ModelListHandMade)->Name("json/model_list_page/hand_made");
BENCHMARK(ModelDetailHandMade)->Name("json/model_detail/hand_made");
