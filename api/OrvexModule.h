#pragma once
// The module behind the C interface: the engine, the module instance and the host's callbacks.
// Internal to api/; hosts see only orvex.h.

#include <memory>
#include <string>

#include "api/orvex.h"
#include "engine/Engine.h"

struct OrvexModule {
    class Host;
    std::unique_ptr<Host> host;
    std::unique_ptr<engine::Engine> engine;
};

namespace orvexapi {

// Runs fn, turning any exception into ORVEX_ERROR_INTERNAL and a log line.
template <class Fn>
OrvexResult Guard(OrvexModule* module, const char* what, Fn&& fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        if (module && module->engine) module->engine->GetLog().Error(std::string(what) + " failed: " + e.what());
        return ORVEX_ERROR_INTERNAL;
    } catch (...) {
        if (module && module->engine) module->engine->GetLog().Error(std::string(what) + " failed");
        return ORVEX_ERROR_INTERNAL;
    }
}

char* CopyString(const std::string& text);

}  // namespace orvexapi
