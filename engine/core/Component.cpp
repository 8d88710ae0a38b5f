#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/Engine.h"

namespace engine {

Component::Component() : alive(std::make_shared<const bool>(true)) {}

Component::~Component() {
    // Components are taken out of the index when destroyed; this covers one freed without that
    // (its object, which is being freed with it, is still there). A destroyed component may outlive
    // its object by a moment and must not touch it.
    if (owner && indexGroup != UINT32_MAX) owner->GetEngine().componentIndex.Remove(*this);
}

Engine& Component::GetEngine() const { return owner->GetEngine(); }

void Component::Update() { updateIsDefault = true; }

bool Component::IsActiveAndEnabled() const { return enabled && !pendingDestroy && owner->ActiveInHierarchy(); }

std::string Component::TypeName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

RoutineId Component::StartRoutine(Routine routine) { return GetEngine().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(RoutineId id) { GetEngine().StopRoutine(id); }

void Component::StopAllRoutines() { GetEngine().StopRoutines(*this); }

void Component::Invoke(double seconds, std::function<void()> fn) { GetEngine().Invoke(*this, seconds, std::move(fn)); }

void Component::RegisterEntryPoint(const std::string& method, std::function<void(const std::string&)> fn) {
    if (!entryPoints) entryPoints = std::make_unique<EntryPointMap>();
    (*entryPoints)[method] = std::move(fn);
}

const Component::EntryPointMap& Component::EntryPoints() const {
    static const EntryPointMap none;
    return entryPoints ? *entryPoints : none;
}

}  // namespace engine
