#pragma once
// Reading and rewriting the JSON chunk of a glTF binary file, for tests that craft packages.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

inline std::string JsonChunk(const std::vector<uint8_t>& glb) {
    uint32_t length = 0;
    std::memcpy(&length, glb.data() + 12, 4);
    return std::string(reinterpret_cast<const char*>(glb.data() + 20), length);
}

// The file with its JSON changed by `edit`; the binary chunk is kept as it is.
inline std::vector<uint8_t> EditJson(const std::vector<uint8_t>& glb, const std::function<void(nlohmann::json&)>& edit) {
    uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, glb.data() + 12, 4);
    nlohmann::json doc = nlohmann::json::parse(JsonChunk(glb));
    edit(doc);
    std::string json = doc.dump();
    while (json.size() % 4) json += ' ';
    const auto binary = glb.begin() + 20 + jsonLength;
    std::vector<uint8_t> out = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t length = static_cast<uint32_t>(json.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), json.begin(), json.end());
    out.insert(out.end(), binary, glb.end());
    const uint32_t total = static_cast<uint32_t>(out.size());
    std::memcpy(out.data() + 8, &total, 4);
    return out;
}

}  // namespace testsupport
