/*
 * Turns the deployment's JSON text into a DeploymentSettings record. LoadDeploymentSettings reads
 * a file and hands its text to ParseDeploymentSettings, which takes one section at a time and
 * passes it to small typed readers. A reader leaves its field untouched when the key is absent, so
 * the value already in the record stands. The record also keeps the whole document, which
 * GetString searches by dotted path.
 */
#include "module/DeploymentSettings.h"

#include <fstream>
#include <sstream>

namespace orvex {

namespace {

// An absent key succeeds, but a key present with null is refused like any other non-string; the
// error names the place, as in "gateway.appId: expected a string".
engine::Result<void> ReadString(const nlohmann::json& object, const char* key, std::string& out, const std::string& where) {
    if (!object.contains(key)) return {};
    const auto& value = object.at(key);
    if (!value.is_string()) return engine::MakeError(where + "." + key + ": expected a string");
    out = value.get<std::string>();
    return {};
}

engine::Result<void> ReadLong(const nlohmann::json& object, const char* key, long& out, const std::string& where) {
    if (!object.contains(key)) return {};
    const auto& value = object.at(key);
    // Zero and negative numbers pass here, unlike in ReadLimit; 5.0 is refused because JSON holds
    // it as a float.
    if (!value.is_number_integer()) return engine::MakeError(where + "." + key + ": expected an integer");
    out = value.get<long>();
    return {};
}

// A positive integer setting (a limit): zero, a negative number or another type is refused.
engine::Result<void> ReadLimit(const nlohmann::json& object, const char* key, std::int64_t& out, const std::string& where) {
    if (!object.contains(key)) return {};
    const auto& value = object.at(key);
    // The type is tested first, since get would throw on a string.
    if (!value.is_number_integer() || value.get<std::int64_t>() <= 0)
        return engine::MakeError(where + "." + key + ": expected a positive integer");
    out = value.get<std::int64_t>();
    return {};
}

}  // namespace

std::string DeploymentSettings::GetString(const std::string& dottedPath, const std::string& fallback) const {
    const nlohmann::json* node = &raw;
    size_t start = 0;
    // For "a.b" the first pass takes "a" and moves start to 2, the second finds no dot, takes "b"
    // and stops. The <= lets a trailing dot look up an empty key.
    while (start <= dottedPath.size()) {
        const size_t dot = dottedPath.find('.', start);
        const std::string part = dottedPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!node->is_object() || !node->contains(part)) return fallback;
        node = &node->at(part);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return node->is_string() ? node->get<std::string>() : fallback;
}

engine::Result<DeploymentSettings> ParseDeploymentSettings(const std::string& jsonText) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return engine::MakeError("configuration: not a JSON object");
    DeploymentSettings s;
    s.raw = doc;
    // A missing section, or one that is not an object, reads as empty and raises no error. The
    // empty object is static because a reference to it leaves the lambda.
    auto section = [&](const char* name) -> const nlohmann::json& {
        static const nlohmann::json empty = nlohmann::json::object();
        return doc.contains(name) && doc.at(name).is_object() ? doc.at(name) : empty;
    };
    const auto& gw = section("gateway");
    ORVEX_TRY(ReadString(gw, "appId", s.gateway.appId, "gateway"));
    ORVEX_TRY(ReadString(gw, "appSecret", s.gateway.appSecret, "gateway"));
    ORVEX_TRY(ReadString(gw, "debugUrl", s.gateway.debugUrl, "gateway"));
    ORVEX_TRY(ReadString(gw, "releaseUrl", s.gateway.releaseUrl, "gateway"));
    ORVEX_TRY(ReadString(gw, "caFile", s.gateway.caFile, "gateway"));
    ORVEX_TRY(ReadLong(gw, "connectTimeoutMs", s.gateway.connectTimeoutMs, "gateway"));
    ORVEX_TRY(ReadLong(gw, "totalTimeoutMs", s.gateway.totalTimeoutMs, "gateway"));
    const auto& content = section("content");
    ORVEX_TRY(ReadLimit(content, "maxPicturePixels", s.content.maxPicturePixels, "content"));
    ORVEX_TRY(ReadLimit(content, "maxPackageBytes", s.content.maxPackageBytes, "content"));
    const auto& consts = section("consts");
    ORVEX_TRY(ReadString(consts, "token", s.consts.token, "consts"));
    ORVEX_TRY(ReadString(consts, "userId", s.consts.userId, "consts"));
    ORVEX_TRY(ReadString(consts, "testUserId", s.testUserId, "consts"));
    ORVEX_TRY(ReadString(consts, "testToken", s.testToken, "consts"));
    const auto& ww = section("wwconst");
    ORVEX_TRY(ReadString(ww, "token", s.wwconst.token, "wwconst"));
    ORVEX_TRY(ReadString(ww, "userId", s.wwconst.userId, "wwconst"));
    return s;
}

engine::Result<DeploymentSettings> LoadDeploymentSettings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::MakeError("configuration: cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ParseDeploymentSettings(text.str());
    // The parser knows only the text, so the path is added here. An empty file also ends up here,
    // as it is not valid JSON.
    if (!parsed) return engine::MakeError(parsed.ErrorMessage() + " (" + path + ")");
    return parsed;
}

}  // namespace orvex
