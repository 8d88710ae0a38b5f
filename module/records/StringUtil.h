#pragma once
// Stateless helpers of the gateway client: the request time stamp, MD5 digests and nonces.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex {

class StringUtil {
public:
    StringUtil() = delete;

    // The current time in milliseconds since 1970-01-01 00:00 UTC, truncated toward zero.
    static int64_t getTime13();

    // The MD5 digest of the bytes of `input` (UTF-8 text) as 32 lower-case hexadecimal digits,
    // two per byte in byte order.
    static std::string StringToMD5(std::string_view input);

    // A fresh random UUID in its 36-character form: lower-case hexadecimal digits grouped
    // 8-4-4-4-12 with hyphens.
    static std::string NewUuid();
};

}  // namespace orvex
