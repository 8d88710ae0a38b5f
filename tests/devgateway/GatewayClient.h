#pragma once
// Test side of the gateway protocol: a signed HTTPS client written apart from the server's
// code, a settable clock, and a fixture that runs a fresh gateway on a free loopback port.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include "devgateway/DevGateway.h"
#include "support/TestSupport.h"

namespace gwtest {

using Json = nlohmann::ordered_json;

inline constexpr const char* GAME_ID = "1612379834439192577";

// The development configuration the server and the clients read.
struct DevConfig {
    std::string appId, appSecret;
    std::string userId, token;          // consts
    std::string testUserId, testToken;  // consts test user
    std::string wwUserId, wwToken;      // wwconst
    static const DevConfig& Get();
};

using testsupport::TempDir;

// The certificate folder made once per test run with scripts/devgateway-certs.
const std::filesystem::path& CertDir();

struct HttpResult {
    long status = 0;
    std::string body;
    std::string contentType;
    bool transportOk = false;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

HttpResult HttpsPost(const std::string& url, const Headers& headers, const std::string& body);
HttpResult HttpsGet(const std::string& url);  // sends the path as given, without normalising

std::string Md5(const std::string& text);

// One gateway request as a client builds it; the fields left empty get the usual values.
struct Request {
    std::string api;
    std::string body;
    std::string token;               // empty: no x-token
    std::optional<std::int64_t> ts;  // default: the fixture's clock
    std::string nonce;               // default: a fresh random one
    std::string client = "ANDROID";
    std::string app;     // default: the configured application id
    std::string secret;  // default: the configured secret
    std::string version = "2";
    std::map<std::string, std::string> replace;  // header values changed after signing
    std::set<std::string> drop;                  // headers left out after signing
};

// The headers of a signed request, in the order the module sends them; `nowMs` is used when
// the request names no time stamp.
Headers SignedHeaders(const Request& request, std::int64_t nowMs);

// A request body with every key of the module's common body, as the module writes it.
Json CommonBody(const Json& fields = Json::object());
// The same for the world window's body.
Json WorldBody(const Json& fields = Json::object());

// A TLS connection that writes raw bytes, for requests no ordinary client sends: half-sent ones,
// chunked bodies, lying lengths. It does not check the server's certificate.
class RawTls {
public:
    explicit RawTls(int port);
    ~RawTls();
    RawTls(const RawTls&) = delete;
    RawTls& operator=(const RawTls&) = delete;

    bool Connected() const { return ssl != nullptr; }
    // The server closed the connection (seen by a read).
    bool Closed() const { return closed; }
    // False once the server has closed the connection (or never accepted it).
    bool Write(std::string_view bytes);
    // What the server sends until it closes the connection or `wait` passes without a byte.
    std::string ReadUntilClosed(std::chrono::milliseconds wait);
    // The first answer's status line ("HTTP/1.1 413 ..."), read within `wait`; empty if none.
    std::string StatusLine(std::chrono::milliseconds wait);

private:
    int sock = -1;
    SSL* ssl = nullptr;
    SSL_CTX* context = nullptr;
    std::string received;
    bool closed = false;
};

// Expected JSON type of a record property.
enum class Kind { Str, StrOrNull, Long, Double, Bool, Obj, ObjOrNull, Arr };
using Shape = std::vector<std::pair<std::string, Kind>>;
// Checks that `value` is an object with exactly these keys, in this order, of these kinds.
void ExpectShape(const Json& value, const Shape& shape, const std::string& where);

class GatewayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (or restarts, keeping the database) the server.
    void StartServer();
    void StopServer();

    // Sends a signed request; `envelope` is set when the answer is JSON.
    struct Answer {
        HttpResult http;
        Json envelope;
        std::string Code() const;
        const Json& Data() const { return envelope["data"]; }
    };
    Answer Send(const Request& request);
    Answer Send(const std::string& api, const Json& body, const std::string& token);
    // A signed request that must succeed; returns its data.
    Json Ok(const std::string& api, const Json& body, const std::string& token);

    std::string Url(const std::string& path) const { return server->Origin() + path; }
    std::vector<std::string> LogLines();

    std::atomic<std::int64_t> nowMs{0};
    // Used by the next StartServer.
    std::chrono::milliseconds requestDeadline{10'000};
    std::unique_ptr<TempDir> dir;
    std::filesystem::path contentDir;
    std::unique_ptr<devgateway::Server> server;
    devgateway::Settings settings;

private:
    std::mutex logMutex;
    std::vector<std::string> log;
};

// Milliseconds of a local time (month 1 … 12).
std::int64_t LocalTimeMs(int year, int month, int day, int hour, int minute, int second);

}  // namespace gwtest
