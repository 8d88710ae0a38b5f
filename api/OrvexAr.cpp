// The simulated AR room behind the C interface.

#include "api/OrvexModule.h"
#include "engine/ar/AR.h"

namespace {

// Shared by the plane calls and the delay setter, so all of them act on the same simulated AR
// session.
engine::ARSession& Session(OrvexModule* module) { return module->engine->System<engine::ARSession>(); }

}  // namespace

extern "C" {

OrvexResult orvex_ar_add_plane(OrvexModule* module, float cx, float cy, float cz, float rotX, float rotY, float rotZ,
                               float width, float depth, uint64_t* idOut) {
    // Written as negated comparisons so that NaN is refused too: NaN > 0 is false, and the
    // negation makes it an argument error, where width <= 0 would let it through.
    if (!module || !(width > 0) || !(depth > 0)) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_ar_add_plane", [&] {
        engine::ARPlaneDesc plane;
        plane.center = {cx, cy, cz};
        // A new plane carries its rotation as a quaternion, whereas orvex_ar_tilt_plane hands the
        // session the plain angles.
        plane.rotation = engine::EulerToQuat({rotX, rotY, rotZ});
        plane.size = {width, depth};
        const engine::TrackableId id = Session(module).AddPlane(std::move(plane));
        // The id is optional for the caller; the plane has been added either way.
        if (idOut) *idOut = id;
        return ORVEX_OK;
    });
}

OrvexResult orvex_ar_move_plane(OrvexModule* module, uint64_t id, float cx, float cy, float cz) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return Session(module).MovePlane(id, {cx, cy, cz}) ? ORVEX_OK : ORVEX_ERROR_NOT_FOUND;
}

OrvexResult orvex_ar_tilt_plane(OrvexModule* module, uint64_t id, float rotX, float rotY, float rotZ) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return Session(module).TiltPlane(id, {rotX, rotY, rotZ}) ? ORVEX_OK : ORVEX_ERROR_NOT_FOUND;
}

OrvexResult orvex_ar_remove_plane(OrvexModule* module, uint64_t id) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return Session(module).RemovePlane(id) ? ORVEX_OK : ORVEX_ERROR_NOT_FOUND;
}

OrvexResult orvex_ar_set_detection_delay(OrvexModule* module, float seconds) {
    // Zero is a valid delay; negative values and NaN are refused.
    if (!module || !(seconds >= 0)) return ORVEX_ERROR_ARGUMENT;
    Session(module).detectionDelay = seconds;
    return ORVEX_OK;
}

}  // extern "C"
