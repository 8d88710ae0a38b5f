#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "devgateway/DevGateway.h"

namespace devgateway {

using engine::MakeError;
using engine::Result;

namespace {

std::string SourceDir() { return ORVEX_DEVGATEWAY_SOURCE_DIR; }

std::string DefaultCertDir() {
    if (const char* dir = std::getenv("ORVEX_DEVGATEWAY_CERTS"); dir && *dir) return dir;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/orvex/devgateway-certs";
    return SourceDir() + "/build/devgateway-certs";
}

Result<std::string> Text(const nlohmann::json& json, const char* section, const char* key, bool required) {
    auto s = json.find(section);
    if (s != json.end() && s->is_object()) {
        auto v = s->find(key);
        if (v != s->end() && v->is_string()) return v->get<std::string>();
        if (v != s->end() && !v->is_null()) return MakeError(std::string("configuration: ") + section + "." + key + " must be a string");
    }
    if (required) return MakeError(std::string("configuration: ") + section + "." + key + " is missing");
    return std::string();
}

Result<int> ParsePort(const std::string& text) {
    // The digit test refuses signs and spaces, and the length limit keeps std::stoi from
    // overflowing: at most 99999 reaches it, which the range test below then refuses.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return MakeError("port must be a number from 0 to 65535: " + text);
    int port = std::stoi(text);
    if (port > 65535) return MakeError("port must be a number from 0 to 65535: " + text);
    return port;
}

}  // namespace

// Wall-clock time in milliseconds, the unit LocalTime in the server divides by 1000.
// Server::Create falls back to it when the options carry no clock.
std::int64_t SystemClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Result<Settings> LoadSettings(const std::string& configPath) {
    std::ifstream in(configPath, std::ios::binary);
    if (!in) return MakeError("cannot read configuration file " + configPath);
    std::stringstream text;
    text << in.rdbuf();
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return MakeError("configuration file is not a JSON object: " + configPath);

    Settings settings;
    auto appId = Text(json, "gateway", "appId", true);
    if (!appId) return appId.GetError();
    auto appSecret = Text(json, "gateway", "appSecret", true);
    if (!appSecret) return appSecret.GetError();
    settings.appId = appId.Value();
    settings.appSecret = appSecret.Value();

    struct UserKeys {
        const char* section;
        const char* userKey;
        const char* tokenKey;
        const char* nickname;
    };
    constexpr UserKeys USERS[] = {
        {"consts", "userId", "token", "体验用户"},
        {"consts", "testUserId", "testToken", "测试用户"},
        {"wwconst", "userId", "token", "世界之窗用户"},
    };
    for (const auto& keys : USERS) {
        auto userId = Text(json, keys.section, keys.userKey, false);
        if (!userId) return userId.GetError();
        auto token = Text(json, keys.section, keys.tokenKey, false);
        if (!token) return token.GetError();
        if (userId->empty()) continue;
        settings.users.push_back(ConfiguredUser{.userId = *userId, .token = *token, .nickname = keys.nickname});
    }

    auto listen = Text(json, "devgateway", "listen", false);
    if (!listen) return listen.GetError();
    if (!listen->empty()) settings.listen = *listen;
    if (auto d = json.find("devgateway"); d != json.end() && d->is_object()) {
        if (auto p = d->find("port"); p != d->end()) {
            if (!p->is_number_integer() || p->get<std::int64_t>() < 0 || p->get<std::int64_t>() > 65535)
                return MakeError("configuration: devgateway.port must be 0 … 65535");
            settings.port = p->get<int>();
        }
    }

    settings.databasePath = SourceDir() + "/build/devgateway/devgateway.db";
    settings.contentDir = ORVEX_DEVGATEWAY_CONTENT_DIR;
    const std::string certDir = DefaultCertDir();
    settings.certFile = certDir + "/server.pem";
    settings.keyFile = certDir + "/server.key";
    return settings;
}

std::string Usage() {
    return "usage: orvex-devgateway [--config FILE] [--port N] [--listen ADDR] [--db FILE]\n"
           "                        [--content-dir DIR] [--cert FILE] [--key FILE] [--seed N]\n"
           "\n"
           "  --config FILE      configuration file (default: " +
           SourceDir() +
           "/config/development.json)\n"
           "  --port N           port to listen on; 0 picks a free one (default: devgateway.port)\n"
           "  --listen ADDR      address to listen on (default: devgateway.listen)\n"
           "  --db FILE          SQLite database, created and seeded when new\n"
           "                     (default: " +
           SourceDir() +
           "/build/devgateway/devgateway.db)\n"
           "  --content-dir DIR  folder served under /content/ (default: this build's sample content,\n"
           "                     " ORVEX_DEVGATEWAY_CONTENT_DIR
           ")\n"
           "  --cert FILE        server certificate, PEM (default: " +
           DefaultCertDir() +
           "/server.pem)\n"
           "  --key FILE         server private key, PEM (default: " +
           DefaultCertDir() +
           "/server.key)\n"
           "  --seed N           deal rounds, antiques and questions from this seed, the same on every\n"
           "                     run (default: a new seed at every start)\n"
           "\n"
           "The first line on standard output is \"listening https://HOST:PORT\".\n";
}

Result<CommandLine> ParseCommandLine(int argc, const char* const* argv) {
    struct Option {
        std::string name;
        std::string value;
    };
    std::vector<Option> options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return CommandLine{.help = true, .settings = {}};
        if (arg.rfind("--", 0) != 0) return MakeError("unexpected argument: " + arg);
        Option option;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            option.name = arg.substr(0, eq);
            option.value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= argc) return MakeError("missing value after " + arg);
            option.name = arg;
            option.value = argv[++i];
        }
        options.push_back(std::move(option));
    }

    std::string config = SourceDir() + "/config/development.json";
    for (const auto& o : options)
        if (o.name == "--config") config = o.value;
    auto loaded = LoadSettings(config);
    if (!loaded) return loaded.GetError();
    Settings settings = std::move(loaded).Value();

    for (const auto& o : options) {
        if (o.name == "--config") continue;
        if (o.name == "--port") {
            auto port = ParsePort(o.value);
            if (!port) return port.GetError();
            settings.port = port.Value();
        } else if (o.name == "--listen") {
            settings.listen = o.value;
        } else if (o.name == "--db") {
            settings.databasePath = o.value;
        } else if (o.name == "--content-dir") {
            settings.contentDir = o.value;
        } else if (o.name == "--cert") {
            settings.certFile = o.value;
        } else if (o.name == "--key") {
            settings.keyFile = o.value;
        } else if (o.name == "--seed") {
            char* end = nullptr;
            errno = 0;
            const unsigned long long seed = std::strtoull(o.value.c_str(), &end, 10);
            if (o.value.empty() || o.value[0] == '-' || *end != '\0' || errno == ERANGE || seed == 0)
                return MakeError("--seed needs a whole number from 1 to 18446744073709551615, not \"" + o.value + "\"");
            settings.seed = seed;
        } else {
            return MakeError("unknown option: " + o.name);
        }
    }
    return CommandLine{.help = false, .settings = std::move(settings)};
}

}  // namespace devgateway
