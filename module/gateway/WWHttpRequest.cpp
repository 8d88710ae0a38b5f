#include "module/gateway/WWHttpRequest.h"

#include "engine/Engine.h"
#include "module/ModuleInstance.h"

namespace orvex {

WWHttpRequest& WWHttpRequest::Instance(engine::Engine& engine) {
    ModuleInstance& mod = Mod(engine);
    if (auto* existing = dynamic_cast<WWHttpRequest*>(mod.wwHttpRequest.Get())) return *existing;
    engine::Object* holder = engine.CreateObject(OBJECT_NAME);
    auto* transport = holder->AddComponent<WWHttpRequest>();
    engine.DontDestroyOnLoad(holder);
    mod.wwHttpRequest = transport->GetHandle();
    return *transport;
}

const GatewayConfig& WWHttpRequest::Config() const { return Mod(*this).wwconst; }

}  // namespace orvex
