#pragma once
// The host bridge, module to host: every notification the module sends to the host app. On Android
// it calls a method of the host's current activity, on iOS a native host function; elsewhere it only
// logs or does nothing. One instance for the module's life; it survives scene changes.

#include <string>

#include "engine/core/Component.h"

namespace orvex {

class PlatformManager : public engine::Component {
public:
    static PlatformManager& Instance(engine::Engine& engine);

    void Initialize() {}

    void SceneIsOKMessage(const std::string& message);
    void GoBack();
    void HiddenHoldPage();
    void SaveImg(const std::string& path);
    void TreasureGameShareInfo(const std::string& shareInfo);
    void DebugMsg(const std::string& msg);
    void ShowToastForDebug(const std::string& message);

    static constexpr const char* LOG_TAG = "OrvexInner";
    static constexpr const char* IOS_LOG = "iOSLog";  // IOS_LOG_FUNCTION of HostContract.h
};

}  // namespace orvex
