// The records of every gateway answer and of the host's JSON: the first byte picks the record,
// the rest is the text. Whatever decodes must survive a round trip: encoding it and decoding the
// result gives a record that encodes to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "module/records/Records.h"

namespace {

template <class T>
void RoundTrip(std::string_view text, const char* name) {
    auto first = orvex::DecodeJson<T>(text);
    if (!first) return;
    const std::string encoded = orvex::EncodeJson(first.Value());
    auto second = orvex::DecodeJson<T>(encoded);
    if (!second) {
        std::fprintf(stderr, "%s: its own encoding does not decode: %s\n%s\n", name, second.ErrorMessage().c_str(), encoded.c_str());
        std::abort();
    }
    const std::string again = orvex::EncodeJson(second.Value());
    if (again != encoded) {
        std::fprintf(stderr, "%s: the round trip changed the record:\n%s\n%s\n", name, encoded.c_str(), again.c_str());
        std::abort();
    }
    (void)orvex::ToText(first.Value());
}

// Every answer's envelope, in the order of the gateway's operations, then the host's records.
using Check = void (*)(std::string_view);
const Check CHECKS[] = {
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::ModelListBean>>(t, "model page"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::ModelDetailBean>>(t, "model detail"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::GameDetailBean>>(t, "game detail"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::GameStartDetaiBean>>(t, "round start and end"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::GameRankDetailBean>>(t, "ranking page"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<int32_t>>(t, "share"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::GameShareGroupCreateBean>>(t, "assist group"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::PageV0<orvex::WorldSceneBean>>>(t, "world scene page"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<orvex::WorldSceneBean>>(t, "world scene detail"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<bool>>(t, "landmark unlock"); },
    [](std::string_view t) { RoundTrip<orvex::BaseResponse<std::vector<orvex::LandmarkQuestionBean>>>(t, "questions"); },
    [](std::string_view t) { RoundTrip<orvex::UserInfoBean>(t, "session"); },
    [](std::string_view t) { RoundTrip<orvex::ModelDetailBean>(t, "showcase model"); },
    [](std::string_view t) { RoundTrip<orvex::GameEndRequestBean>(t, "round-end upload"); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CHECKS[data[0] % (sizeof CHECKS / sizeof CHECKS[0])](text);
    return 0;
}
