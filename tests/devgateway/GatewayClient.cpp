/*
 * Runs a gateway server inside the test process and talks to it over HTTPS as a client would.
 * SetUp points the development settings at a temporary folder and starts the server; Send then
 * signs a Request with SignedHeaders, posts it through curl and parses the reply into an Answer.
 * Signing and the server read the same nowMs, so a test moves time for both by changing one value.
 * CertDir supplies the server's certificate and the CA that curl checks it against. RawTls goes
 * round curl for tests that need control over the bytes and the closing of a connection.
 */
#include "GatewayClient.h"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace gwtest {

namespace fs = std::filesystem;

// The file is read at the first call and kept for the whole process. If parsing or a conversion
// throws, the static stays uninitialised and the next call tries again.
const DevConfig& DevConfig::Get() {
    static const DevConfig config = [] {
        std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
        auto json = nlohmann::json::parse(in);
        DevConfig c;
        c.appId = json["gateway"]["appId"];
        c.appSecret = json["gateway"]["appSecret"];
        c.userId = json["consts"]["userId"];
        c.token = json["consts"]["token"];
        c.testUserId = json["consts"]["testUserId"];
        c.testToken = json["consts"]["testToken"];
        c.wwUserId = json["wwconst"]["userId"];
        c.wwToken = json["wwconst"]["token"];
        return c;
    }();
    return config;
}

// The script runs once per process and later calls reuse its result. The TempDir is static as
// well, because the files must outlast the single fixtures that use them.
const fs::path& CertDir() {
    static TempDir certs;
    static const fs::path dir = [] {
        fs::path out = certs.Path() / "certs";
        std::string command = "bash '" + std::string(ORVEX_SOURCE_DIR) + "/scripts/devgateway-certs' '" + out.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("devgateway-certs failed");
        return out;
    }();
    return dir;
}

namespace {

// curl calls this once per chunk, so the data is appended. Returning a number other than size *
// count would make curl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The part shared by GET and POST. The caller keeps ownership of the handle and must have set the
// URL already.
HttpResult Perform(CURL* curl) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    HttpResult result;
    // curl copies string options, so the temporary path may vanish after this call.
    curl_easy_setopt(curl, CURLOPT_CAINFO, (CertDir() / "ca.pem").c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps curl from using signals for its timeouts, which matters in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    result.transportOk = curl_easy_perform(curl) == CURLE_OK;
    // Stays 0 when no response arrived, so transportOk and status together tell a failed
    // connection from an HTTP error.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // The string belongs to the curl handle and is null without a Content-Type header, so it is
    // copied before the caller cleans the handle up.
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type) result.contentType = type;
    return result;
}

}  // namespace

HttpResult HttpsPost(const std::string& url, const Headers& headers, const std::string& body) {
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // curl would otherwise add "Expect: 100-continue" to large bodies.
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Unlike other string options, the post data is not copied by curl: body must live until
    // Perform returns. The explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    HttpResult result = Perform(curl);
    // curl uses the list during the transfer, so it can be freed only now.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return result;
}

HttpResult HttpsGet(const std::string& url) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Stops curl from resolving "/../" in the path, so the server sees the path as the test wrote
    // it.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    HttpResult result = Perform(curl);
    curl_easy_cleanup(curl);
    return result;
}

// Gives 32 lower-case hex digits, two for each of the 16 bytes. The padding in "%02x" matters: a
// byte of 10 becomes "0a", not "a".
std::string Md5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

namespace {

// 32 random hex digits with dashes in the 8-4-4-4-12 pattern. The generator is shared state, so
// the mutex keeps concurrent callers from corrupting it.
std::string RandomUuid() {
    static std::mt19937_64 random(std::random_device{}());
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const char* hex = "0123456789abcdef";
    std::string uuid;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) uuid += '-';
        // The low four bits give an index from 0 to 15.
        uuid += hex[random() & 15];
    }
    return uuid;
}

}  // namespace

// Starts from a body with all the common fields at null or 0 and lays the given ones over it.
// Types are not checked, so a test can replace the numeric pn with "1" on purpose; a key outside
// the defaults is simply added.
Json CommonBody(const Json& fields) {
    Json body = {{"id", nullptr}, {"userId", nullptr},  {"gameId", nullptr}, {"pn", 0},
                 {"ps", 0},       {"roundId", nullptr}, {"detail", nullptr}, {"type", 0}};
    for (const auto& [key, value] : fields.items()) body[key] = value;
    return body;
}

Json WorldBody(const Json& fields) {
    Json body = {{"userId", nullptr}, {"id", nullptr}, {"pn", 0}, {"ps", 0}};
    for (const auto& [key, value] : fields.items()) body[key] = value;
    return body;
}

// Compares the key names as lists, so a missing, extra or differently ordered key fails. The types
// are checked afterwards even then, which reports as many differences as possible in one run. The
// ASSERT leaves just this function, not the calling test.
void ExpectShape(const Json& value, const Shape& shape, const std::string& where) {
    ASSERT_TRUE(value.is_object()) << where << " is not an object: " << value.dump();
    std::vector<std::string> keys;
    for (const auto& [key, _] : value.items()) keys.push_back(key);
    std::vector<std::string> expected;
    for (const auto& [key, _] : shape) expected.push_back(key);
    EXPECT_EQ(keys, expected) << where;
    for (const auto& [key, kind] : shape) {
        if (!value.contains(key)) continue;
        const Json& v = value[key];
        bool ok = false;
        switch (kind) {
            case Kind::Str: ok = v.is_string(); break;
            case Kind::StrOrNull: ok = v.is_string() || v.is_null(); break;
            case Kind::Long: ok = v.is_number_integer(); break;
            // The JSON text decides: 1.0 parses as a float and passes, while 1 parses as an
            // integer and fails.
            case Kind::Double: ok = v.is_number_float(); break;
            case Kind::Bool: ok = v.is_boolean(); break;
            case Kind::Obj: ok = v.is_object(); break;
            case Kind::ObjOrNull: ok = v.is_object() || v.is_null(); break;
            case Kind::Arr: ok = v.is_array(); break;
        }
        EXPECT_TRUE(ok) << where << "." << key << " has the wrong type: " << v.dump();
    }
}

// Reads the fields in the machine's time zone. tm counts years from 1900 and months from 0, so
// January 2024 becomes 124 and 0.
std::int64_t LocalTimeMs(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t)) * 1000;
}

// Without a usable envelope it returns a description instead of a code, so a failed comparison
// shows the HTTP status and the start of the body.
std::string GatewayFixture::Answer::Code() const {
    if (!envelope.is_object() || !envelope.contains("code") || !envelope["code"].is_string())
        return "<no envelope: HTTP " + std::to_string(http.status) + " " + http.body.substr(0, 80) + ">";
    return envelope["code"].get<std::string>();
}

void GatewayFixture::SetUp() {
    dir = std::make_unique<TempDir>();
    contentDir = dir->Path() / "content";
    fs::create_directories(contentDir);
    // Starts at the real time and then stands still until a test changes it.
    nowMs = devgateway::SystemClockMs();

    auto loaded = devgateway::LoadSettings(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    settings = loaded.Value();
    // Port 0 asks the system for a free port, so the tests do not depend on a fixed one.
    settings.port = 0;
    settings.listen = "127.0.0.1";
    // A database in the test's own folder means quotas and used nonces start afresh for each test.
    settings.databasePath = (dir->Path() / "gateway.db").string();
    settings.contentDir = contentDir.string();
    settings.certFile = (CertDir() / "server.pem").string();
    settings.keyFile = (CertDir() / "server.key").string();
    StartServer();
}

// The server goes first, because its database and content lie in the folder that dir stands for.
// GoogleTest calls this even when an ASSERT in SetUp failed, so server may still be null.
void GatewayFixture::TearDown() {
    StopServer();
    dir.reset();
}

// Also serves as a restart: the old server is stopped first, and the unchanged settings lead the
// new one to the same database.
void GatewayFixture::StartServer() {
    StopServer();
    devgateway::ServerOptions options;
    // Reads nowMs at each call, so a change takes effect without a restart. The captured fixture
    // must outlive the server.
    options.clock = [this] { return nowMs.load(); };
    options.requestDeadline = requestDeadline;
    // Takes the mutex that LogLines also holds while it copies, so a line written meanwhile cannot
    // disturb the copy.
    options.log = [this](const std::string& line) {
        std::lock_guard lock(logMutex);
        log.push_back(line);
    };
    auto created = devgateway::Server::Create(settings, options);
    ASSERT_TRUE(created.Ok()) << created.ErrorMessage();
    server = std::move(created).Value();
    server->Start();
}

void GatewayFixture::StopServer() {
    if (server) server->Stop();
    server.reset();
}

std::vector<std::string> GatewayFixture::LogLines() {
    std::lock_guard lock(logMutex);
    return log;
}

// Fills empty fields from the configuration, signs, and only then applies drop and replace. A
// replaced x-nonce therefore no longer matches x-sign, whereas a nonce set in the Request is
// signed as given.
Headers SignedHeaders(const Request& r, std::int64_t nowMs) {
    const DevConfig& config = DevConfig::Get();
    const std::string app = r.app.empty() ? config.appId : r.app;
    const std::string secret = r.secret.empty() ? config.appSecret : r.secret;
    const std::string ts = std::to_string(r.ts.value_or(nowMs));
    const std::string nonce = r.nonce.empty() ? RandomUuid() : r.nonce;

    // The signed text: version, app, secret, api, ts, nonce, client and, with a session,
    // the token, joined by "&".
    std::string text = r.version + "&" + app + "&" + secret + "&" + r.api + "&" + ts + "&" + nonce + "&" + r.client;
    if (!r.token.empty()) text += "&" + r.token;

    Headers headers = {
        {"Content-Type", "application/json"}, {"x-gw-version", r.version}, {"x-ts", ts},        {"x-app", app},     {"x-api", r.api},
        {"x-app-version", "1.1.25"},          {"x-nonce", nonce},          {"x-stage", "TEST"}, {"x-team-id", "0"}, {"x-client", r.client}};
    if (!r.token.empty()) {
        headers.emplace_back("x-token", r.token);
        headers.emplace_back("x-sign-headers", "x-token");
    }
    headers.emplace_back("x-sign", Md5(text));

    Headers sent;
    for (auto& [name, value] : headers) {
        // Dropping comes before replacing, so a header named in both is left out. x-sign passes
        // through here too and can be removed or overwritten.
        if (r.drop.count(name)) continue;
        auto replaced = r.replace.find(name);
        sent.emplace_back(name, replaced == r.replace.end() ? value : replaced->second);
    }
    return sent;
}

GatewayFixture::Answer GatewayFixture::Send(const Request& r) {
    Answer answer;
    answer.http = HttpsPost(Url("/gateway/api"), SignedHeaders(r, nowMs.load()), r.body);
    // With exceptions off, a reply that is not JSON gives a discarded value. It is not an object,
    // so Code() falls back to its description.
    answer.envelope = Json::parse(answer.http.body, nullptr, false);
    return answer;
}

GatewayFixture::Answer GatewayFixture::Send(const std::string& api, const Json& body, const std::string& token) {
    Request r;
    r.api = api;
    r.body = body.dump();
    r.token = token;
    return Send(r);
}

// The expectations do not end the test. The caller still gets data, or null when the reply is not
// an object.
Json GatewayFixture::Ok(const std::string& api, const Json& body, const std::string& token) {
    Answer answer = Send(api, body, token);
    EXPECT_EQ(answer.http.status, 200) << api;
    EXPECT_EQ(answer.Code(), "0") << api << ": " << answer.http.body.substr(0, 300);
    if (!answer.envelope.is_object()) return nullptr;
    return answer.envelope["data"];
}

// ssl is set only after a completed handshake. On an earlier failure the constructor returns
// quietly, and Write then gives false while the readers return without touching the network.
RawTls::RawTls(int port) {
    sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sock < 0 || connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    context = SSL_CTX_new(TLS_client_method());
    SSL* s = SSL_new(context);
    SSL_set_fd(s, sock);
    if (SSL_connect(s) != 1) {
        // The destructor knows only the ssl member, so this unfinished object is freed here; the
        // context and the socket are left to it.
        SSL_free(s);
        return;
    }
    ssl = s;
}

RawTls::~RawTls() {
    if (ssl) SSL_free(ssl);
    if (context) SSL_CTX_free(context);
    // SSL_set_fd does not hand over ownership of the socket, so it is closed separately.
    if (sock >= 0) close(sock);
}

bool RawTls::Write(std::string_view bytes) {
    if (!ssl) return false;
    while (!bytes.empty()) {
        // SSL_write takes an int length, hence pieces of at most 65536 bytes: 150000 bytes go out
        // as 65536, 65536 and 18928.
        const int n = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 16)));
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The wait applies to each silence and starts again after received data, so the whole call can
// last longer. The result includes bytes that StatusLine read before.
std::string RawTls::ReadUntilClosed(std::chrono::milliseconds wait) {
    if (!ssl) return received;
    char buffer[16384];
    for (;;) {
        // Bytes that OpenSSL has already decrypted are invisible to poll, which could then wait
        // for data that is already here.
        if (SSL_pending(ssl) == 0) {
            pollfd p{sock, POLLIN, 0};
            // Running out of time leaves closed unset, which distinguishes a silent connection
            // from one that ended.
            if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
        }
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) {
            closed = true;
            break;
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    return received;
}

// Here the wait is a limit for the whole call: each round polls just for the time left. Bytes
// after the first line stay in received for a later ReadUntilClosed.
std::string RawTls::StatusLine(std::chrono::milliseconds wait) {
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + wait;
    while (ssl && received.find("\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (SSL_pending(ssl) == 0) {
            pollfd p{sock, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        }
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) {
            closed = true;
            break;
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = received.find("\r\n");
    // Empty when no complete line arrived, even if part of one did.
    return end == std::string::npos ? std::string() : received.substr(0, end);
}

}  // namespace gwtest
