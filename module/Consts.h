#pragma once
// The gateway configuration and the state the experiences share across screens and scenes.
// `Consts` serves the showcase, fireworks and treasure hunt; `WWConst` the world window. Each module
// instance has one of each (see ModuleInstance), alive for the module's whole life.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "module/DeploymentSettings.h"
#include "module/records/ShowcaseRecords.h"
#include "module/records/WorldRecords.h"

namespace engine {
class Object;
}

namespace orvex {

// The gateway settings both configuration classes carry under the same names.
struct GatewayConfig {
    const std::string ENV_TEST = "TEST";
    const std::string ENV_PROD = "PROD";
    std::string CURRENT_ENV = ENV_TEST;
    std::string APP_ID;
    // Third item of the request signature; never sent, never logged.
    std::string APP_SECRET;
    const std::string GATE_WAY_VERSION = "2";
    const std::string APP_VERSION = "1.1.25";
    std::string TOKEN;
    std::string USER_ID;
    std::string BASE_URL_DEBUG;
    std::string BASE_URL_RELEASE;
    // The host's debug flag of the session: the test stage, and the bridge's debug toasts.
    bool isDebug = false;

    // The endpoint of the current stage, evaluated afresh for every request.
    const std::string& NETWORK_BASE_URL() const { return CURRENT_ENV == ENV_TEST ? BASE_URL_DEBUG : BASE_URL_RELEASE; }

    void ApplySettings(const GatewaySettings& gateway, const SessionDefaults& session) {
        APP_ID = gateway.appId;
        APP_SECRET = gateway.appSecret;
        BASE_URL_DEBUG = gateway.debugUrl;
        BASE_URL_RELEASE = gateway.releaseUrl;
        TOKEN = session.token;
        USER_ID = session.userId;
    }

    // The session the host hands over: its debug flag chooses the stage, and its token and user
    // sign and fill every later request (null reads as "").
    void ApplySession(const UserInfoBean& session) {
        isDebug = session.isDebug;
        CURRENT_ENV = isDebug ? ENV_TEST : ENV_PROD;
        TOKEN = session.token.value_or("");
        USER_ID = session.userId.value_or("");
    }
};

struct Consts : GatewayConfig {
    bool popupIsShowing = false;
    bool startLoad = false;
    std::optional<ModelDetailBean> modelDetailBean;

    const std::string POP_TYPE_CAMERA = "camera";
    const std::string POP_TYPE_TRAY = "tray";
    const std::string POP_TYPE_ACTION = "action";
    const std::string POP_TYPE_WISH = "wish";

    std::string nowTray;
    std::string nowAngle;
    std::string nowAction;
    std::string nowWish;
};

struct WWConst : GatewayConfig {
    engine::Handle<engine::Object> WWmodel;
    std::vector<WorldSceneBean> worldSceneBeans;
    std::optional<WorldSceneBean> nowWorldBean;
    // The development sample scene description (SetJsonData of the world window); nothing reads it.
    std::optional<::orvex::WWModelBean> WWModelBean;
};

// Applying an option whose key is the one applied removes it (the field becomes ""); another key
// replaces it. Returns true when the option is now applied.
inline bool ToggleOptionKey(std::string& field, const std::string& key) {
    if (field == key) {
        field.clear();
        return false;
    }
    field = key;
    return true;
}

}  // namespace orvex
