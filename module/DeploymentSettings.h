#pragma once
// Deployment settings: everything that differs between a development machine and a deployment
// (application id and secret, default sessions, endpoint URLs, content addresses). They come from a
// configuration file (docs/configuration.md); config/development.json matches the development
// gateway. The application secret is never logged or shown.

#include <cstdint>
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

// Limits on downloaded content, so that a hostile or broken server cannot exhaust the device.
struct ContentLimits {
    // The largest picture (width x height) decoded, wherever it comes from: remote pictures, app
    // resources and package textures. 4096 x 4096 takes 64 MB as RGBA.
    std::int64_t maxPicturePixels = 4096ll * 4096;
    // The largest asset package downloaded; a longer body is cut off and nothing is kept.
    std::int64_t maxPackageBytes = 256ll * 1024 * 1024;
};

struct SessionDefaults {
    std::string token;
    std::string userId;
};

struct DeploymentSettings {
    GatewaySettings gateway;
    ContentLimits content;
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
