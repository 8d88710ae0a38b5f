#pragma once
// Deployment settings: everything that differs between a development machine and a deployment
// (application id and secret, default sessions, endpoint URLs, content addresses). They come from a
// configuration file (docs/configuration.md); config/development.json matches the development
// gateway. The application secret is never logged or shown.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace orvex {

struct GatewaySettings {
    std::string appId;
    std::string appSecret;
    std::string debugUrl;
    std::string releaseUrl;
    // A CA certificate file to trust instead of the system store (the development gateway's own CA).
    std::string caFile;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
};

struct SessionDefaults {
    std::string token;
    std::string userId;
};

struct DeploymentSettings {
    GatewaySettings gateway;
    // The default session of the showcase, fireworks and treasure hunt, and their test switches.
    SessionDefaults consts;
    std::string testUserId;
    std::string testToken;
    // The default session of the world window.
    SessionDefaults wwconst;
    // The whole file, for the settings that single experiences read (sound URLs, support address).
    nlohmann::json raw = nlohmann::json::object();

    // A string setting by dotted path ("fireworks.soundUrlA"), or fallback when absent.
    std::string GetString(const std::string& dottedPath, const std::string& fallback = "") const;
};

engine::Result<DeploymentSettings> ParseDeploymentSettings(const std::string& jsonText);
engine::Result<DeploymentSettings> LoadDeploymentSettings(const std::string& path);

}  // namespace orvex
