/*
 * Binds the shared transport to `wwconst`; Config hands out a reference, so changed settings apply
 * from the next request.
 */
#include "module/gateway/WWHttpRequest.h"

#include "engine/Engine.h"
#include "module/ModuleInstance.h"

namespace orvex {

WWHttpRequest& WWHttpRequest::Instance(engine::Engine& engine) {
    return ModuleSingleton<WWHttpRequest>(engine, Mod(engine).wwHttpRequest, OBJECT_NAME);
}

const GatewayConfig& WWHttpRequest::Config() const { return Mod(*this).wwconst; }

}  // namespace orvex
