#include "module/records/TreasureRecords.h"

#include <cstdio>

namespace orvex {

namespace {

// The inside of a JSON string for `value`: quotes, backslashes and control characters escaped,
// everything else as it is (so plain values read byte for byte as they were given).
std::string JsonStringBody(const NullableString& value) {
    std::string out;
    if (!value) return out;
    for (const char c : *value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace

std::string GameShareInfoModel::ToString() const {
    return "{\"title\":\"" + JsonStringBody(title) + "\", \"image\":\"" + JsonStringBody(image) + "\", \"path\":\"" + JsonStringBody(path) +
           "\",\"appid\":\"" + JsonStringBody(appid) + "\"}";
}

}  // namespace orvex
