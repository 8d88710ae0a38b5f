#pragma once
// The gateway endpoint without its transport: checks one signed request and runs the operation
// named by its x-api header against the store. Every answer is a response envelope
// {"data", "code", "message"}; a request that fails a check changes nothing.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "devgateway/DevGateway.h"
#include "devgateway/Store.h"

namespace devgateway {

// Result codes of the envelope besides "0" (docs/gateway.md lists them with their meaning).
namespace codes {
inline constexpr const char* OK = "0";
inline constexpr const char* MISSING_HEADER = "400001";
inline constexpr const char* MALFORMED_JSON = "400002";
inline constexpr const char* BAD_PARAMETER = "400003";
inline constexpr const char* UNSUPPORTED_VERSION = "400004";
inline constexpr const char* CLAIM_BEYOND_DEAL = "400005";
inline constexpr const char* BAD_SIGNATURE = "401001";
inline constexpr const char* STALE_TIMESTAMP = "401002";
inline constexpr const char* REPLAYED_NONCE = "401003";
inline constexpr const char* UNKNOWN_APP = "401004";
inline constexpr const char* UNKNOWN_TOKEN = "401005";
inline constexpr const char* USER_MISMATCH = "401006";
inline constexpr const char* LOGIN_REQUIRED = "401007";
inline constexpr const char* UNKNOWN_API = "404001";
inline constexpr const char* NOT_FOUND = "404002";
inline constexpr const char* ROUND_NOT_OPEN = "409001";
inline constexpr const char* TOO_LARGE = "413001";
inline constexpr const char* INTERNAL = "500001";
inline constexpr const char* QUOTA_USED_UP = "110501";
}  // namespace codes

inline constexpr std::int64_t TIMESTAMP_WINDOW_MS = 5 * 60 * 1000;
inline constexpr std::int64_t NONCE_MEMORY_MS = 10 * 60 * 1000;
inline constexpr size_t MAX_BODY_BYTES = 1024 * 1024;

// The outcome of one request: the envelope text and what the request log line tells.
struct GatewayAnswer {
    std::string body;
    std::string code;
    std::string api;     // the x-api value, made printable
    std::string userId;  // the acting user, when known
    std::string reason;  // why a check failed; never holds a secret, token or signature
};

std::string EnvelopeText(std::string_view code, std::string_view message);

// Looks up a request header by lower-case name; nullopt when absent.
using HeaderLookup = std::function<std::optional<std::string>(const std::string& name)>;

class Gateway {
public:
    Gateway(Store& store, const Settings& settings, Clock clock, std::string contentBaseUrl);

    // Safe to call from several server threads: requests are handled one at a time.
    GatewayAnswer Handle(const HeaderLookup& headers, std::string_view body);

    struct Call;
    struct Failure;

private:
    GatewayAnswer HandleLocked(const HeaderLookup& headers, std::string_view body);

    Store& store;
    const Settings& settings;
    Clock clock;
    std::string contentBaseUrl;
    std::mutex mutex;
    std::mt19937_64 random;
};

}  // namespace devgateway
