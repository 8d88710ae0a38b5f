// The AR side of the C interface: the host's feed (orvex_ar.h) and the simulated room that feeds
// the module when the host has no runtime (orvex.h).

#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>

#include "api/OrvexModule.h"
#include "api/orvex_ar.h"
#include "engine/ar/AR.h"
#include "engine/ar/ARConventions.h"
#include "engine/ar/ARSimulation.h"
#include "engine/ar/ARTrace.h"

namespace {

// System hands back a reference, so callers here need no null check; the query with a const module
// uses FindSystem instead, where a missing session is a possible answer.
engine::ARSession& Session(OrvexModule* module) { return module->engine->System<engine::ARSession>(); }

// The simulated room, or null (logged) once a host feeds the module.
engine::ARSimulation* Simulation(OrvexModule* module, const char* what) {
    // The session stops having a simulation once EndSimulation has run, which HostFeed does on
    // each feed. Callers turn the null into ORVEX_ERROR_NOT_FOUND, and the log line names the
    // function through `what`.
    engine::ARSimulation* simulation = Session(module).Simulation();
    if (!simulation) module->engine->GetLog().Error(std::string(what) + ": the host feeds the AR session; there is no simulated room");
    return simulation;
}

// A feed call of the host: the simulated room ends, the session takes the feed or says why not
// (ORVEX_ERROR_NOT_FOUND when one of `planes` was never fed or is gone, else ORVEX_ERROR_ARGUMENT).
OrvexResult HostFeed(OrvexModule* module, const char* what, const std::function<engine::Result<void>(engine::ARSession&)>& feed,
                     std::initializer_list<uint64_t> planes = {}) {
    // Guard turns an exception from the session, or from building the feed, into
    // ORVEX_ERROR_INTERNAL, so the feed lambdas only need to report refusals through their Result.
    return orvexapi::Guard(module, what, [&] {
        engine::ARSession& session = Session(module);
        // The room ends before the feed is examined, so a feed that is then refused has ended it
        // too. Doing it first keeps simulated planes from mixing with the host's.
        session.EndSimulation();
        const engine::Result<void> fed = feed(session);
        if (fed) return ORVEX_OK;
        module->engine->GetLog().Error(std::string(what) + ": " + fed.ErrorMessage());
        // Runs only after a refusal, to choose the code. Merging plane 7 into plane 9 while 9 is
        // unknown gives ORVEX_ERROR_NOT_FOUND; if both are known and the session still refuses,
        // the result is ORVEX_ERROR_ARGUMENT. With no ids passed the loop is empty and the answer
        // is ORVEX_ERROR_ARGUMENT.
        for (uint64_t id : planes)
            if (!session.FindPlane(id)) return ORVEX_ERROR_NOT_FOUND;
        return ORVEX_ERROR_ARGUMENT;
    });
}

// Converts a pose from the AR runtime's axes to the engine's. Position and rotation must both go
// through arframe: converting just one would leave the pose half in each convention.
engine::Pose PoseOf(const OrvexArPose& p) {
    return {engine::arframe::PositionFromRuntime({p.position[0], p.position[1], p.position[2]}),
            engine::arframe::RotationFromRuntime({p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3]})};
}

// The size in force at the moment of the call, as last set by orvex_create or
// orvex_set_screen_size. A host whose window changes must report the new size before it feeds a
// frame with intrinsics, because the projection is worked out from it.
engine::Vec2 ScreenSize(OrvexModule* module) {
    const engine::Platform& platform = module->engine->GetPlatform();
    return {static_cast<float>(platform.ScreenWidth()), static_cast<float>(platform.ScreenHeight())};
}

}  // namespace

extern "C" {

// ---- The host's feed ----

void orvex_ar_default_frame(OrvexArFrame* frame) {
    // Null is ignored, as there is no result code to report it with.
    if (!frame) return;
    *frame = OrvexArFrame{};
    // Set by name so that a default frame counts as tracked whatever number the enumerator has.
    frame->tracking = ORVEX_AR_TRACKING;
    // The zeroed rotation would not be a valid quaternion; with 1 in the last component, w, it
    // becomes the identity.
    frame->camera.rotation[3] = 1.0f;
    frame->projectionKind = ORVEX_AR_PROJECTION_NONE;
    // The clip distances are read only when the host switches the projection kind to intrinsics.
    // Focal lengths and image size stay 0, which orvex_ar_feed_frame refuses, so the host must
    // fill those in itself.
    frame->intrinsics.nearClip = 0.05f;
    frame->intrinsics.farClip = 100.0f;
}

OrvexResult orvex_ar_feed_frame(OrvexModule* module, const OrvexArFrame* frame) {
    // Checked before HostFeed, so a null argument leaves the simulated room running.
    if (!module || !frame) return ORVEX_ERROR_ARGUMENT;
    return HostFeed(module, "orvex_ar_feed_frame", [&](engine::ARSession& session) -> engine::Result<void> {
        engine::ARFrameFeed feed{.timestamp = frame->timestamp, .camera = PoseOf(frame->camera), .displayRotation = frame->displayRotation};
        // C callers can store any integer in these fields, so each value is mapped by name and an
        // unknown one refuses the whole frame before the session sees it.
        switch (frame->tracking) {
            case ORVEX_AR_TRACKING: feed.tracking = engine::TrackingState::Tracking; break;
            case ORVEX_AR_LIMITED: feed.tracking = engine::TrackingState::Limited; break;
            case ORVEX_AR_NOT_TRACKING: feed.tracking = engine::TrackingState::NotTracking; break;
            default: return engine::Error{"unknown tracking state " + std::to_string(frame->tracking)};
        }
        // This range check protects the cast below, which needs TrackingReason to number its
        // reasons exactly as the C enum does. A reason added to one must be added to the other at
        // the same value, and the upper bound moved with it.
        if (frame->limitedReason < ORVEX_AR_REASON_NONE || frame->limitedReason > ORVEX_AR_REASON_RELOCALIZING)
            return engine::Error{"unknown limited reason " + std::to_string(frame->limitedReason)};
        feed.reason = static_cast<engine::TrackingReason>(frame->limitedReason);
        if (frame->projectionKind == ORVEX_AR_PROJECTION_MATRIX) {
            engine::Mat4 p(1.0f);
            // The host's 16 floats are column-major, four per column: column 3, row 2 is read from
            // index 3 * 4 + 2 = 14. The matrix is gathered in the runtime's convention first and
            // converted as a whole.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) p[c][r] = frame->projection[c * 4 + r];
            feed.projection = engine::arframe::ProjectionFromRuntime(p);
        } else if (frame->projectionKind == ORVEX_AR_PROJECTION_INTRINSICS) {
            const OrvexArIntrinsics& in = frame->intrinsics;
            // Infinity would pass the comparisons below (an infinite focal length is above 0), so
            // finiteness is tested on its own first.
            if (!(std::isfinite(in.fx) && std::isfinite(in.fy) && std::isfinite(in.cx) && std::isfinite(in.cy) &&
                  std::isfinite(in.nearClip) && std::isfinite(in.farClip)))
                return engine::Error{"intrinsics: a number that is not finite"};
            // The far plane must lie strictly beyond the near one: the defaults 0.05 and 100 pass,
            // while equal distances would leave no depth range to divide by.
            if (!(in.fx > 0 && in.fy > 0 && in.imageWidth > 0 && in.imageHeight > 0 && in.nearClip > 0 && in.farClip > in.nearClip))
                return engine::Error{"intrinsics: focal lengths and image size above 0, and 0 < near < far"};
            // Two steps: the intrinsics, display rotation and screen size give a projection in the
            // runtime's convention, then the same conversion as for a host's matrix brings it to
            // the engine's.
            feed.projection = engine::arframe::ProjectionFromRuntime(engine::arframe::RuntimeProjectionFromIntrinsics(
                {in.fx, in.fy, in.cx, in.cy, in.imageWidth, in.imageHeight, in.nearClip, in.farClip}, frame->displayRotation,
                ScreenSize(module)));
        } else if (frame->projectionKind != ORVEX_AR_PROJECTION_NONE) {
            // ORVEX_AR_PROJECTION_NONE falls through without touching feed.projection, leaving the
            // feed's own default.
            return engine::Error{"unknown projection kind " + std::to_string(frame->projectionKind)};
        }
        return session.FeedFrame(feed);
    });
}

OrvexResult orvex_ar_feed_plane(OrvexModule* module, const OrvexArPlane* plane) {
    // A null outline is fine while outlineCount is 0: the plane is then described by its pose and
    // extents alone.
    if (!module || !plane || (plane->outlineCount > 0 && !plane->outline)) return ORVEX_ERROR_ARGUMENT;
    return HostFeed(module, "orvex_ar_feed_plane", [&](engine::ARSession& session) -> engine::Result<void> {
        engine::ARPlaneFeed feed{.id = plane->id, .pose = PoseOf(plane->pose), .extents = {plane->extentX, plane->extentZ}};
        switch (plane->alignment) {
            case ORVEX_AR_HORIZONTAL_UP: feed.alignment = engine::PlaneAlignment::HorizontalUp; break;
            case ORVEX_AR_HORIZONTAL_DOWN: feed.alignment = engine::PlaneAlignment::HorizontalDown; break;
            case ORVEX_AR_VERTICAL: feed.alignment = engine::PlaneAlignment::Vertical; break;
            default: return engine::Error{"unknown plane alignment " + std::to_string(plane->alignment)};
        }
        // outlineCount counts points, not floats, and point i sits at floats 2i and 2i + 1. A
        // square outline has a count of 4 and must hold 8 floats, read at indices 0 to 7.
        for (size_t i = 0; i < plane->outlineCount; ++i)
            feed.outline.push_back(engine::arframe::OutlinePointFromRuntime({plane->outline[2 * i], plane->outline[2 * i + 1]}));
        // Fewer than three points is a malformed outline, not "no outline".
        if (plane->outlineCount > 0 && plane->outlineCount < 3) return engine::Error{"plane outline: fewer than three points"};
        return session.FeedPlane(feed);
    });
}

// The id is passed again as the list of planes to look up, so removing one the session does not
// know reports ORVEX_ERROR_NOT_FOUND.
OrvexResult orvex_ar_feed_plane_removed(OrvexModule* module, uint64_t id) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return HostFeed(module, "orvex_ar_feed_plane_removed", [&](engine::ARSession& session) { return session.FeedPlaneRemoved(id); }, {id});
}

OrvexResult orvex_ar_feed_plane_merged(OrvexModule* module, uint64_t id, uint64_t intoId) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    // Settled before HostFeed, so this refusal does not end the simulated room. It also yields
    // ORVEX_ERROR_ARGUMENT even when the plane is unknown.
    if (id == intoId) {
        module->engine->GetLog().Error("orvex_ar_feed_plane_merged: plane " + std::to_string(id) + " cannot merge into itself");
        return ORVEX_ERROR_ARGUMENT;
    }
    return HostFeed(module, "orvex_ar_feed_plane_merged", [&](engine::ARSession& session) { return session.FeedPlaneMerged(id, intoId); },
                    {id, intoId});
}

// The numbers go to the session as given, and its verdict decides: with no plane ids involved, a
// refusal comes back as ORVEX_ERROR_ARGUMENT.
OrvexResult orvex_ar_feed_light(OrvexModule* module, float ambientIntensity, float red, float green, float blue) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return HostFeed(module, "orvex_ar_feed_light", [&](engine::ARSession& session) {
        return session.FeedLight({.ambientIntensity = ambientIntensity, .colorCorrection = {red, green, blue}});
    });
}

// Goes to the session directly and not through HostFeed, because choosing a picture is not a feed
// and must not itself end the simulated room.
OrvexResult orvex_ar_set_camera_picture(OrvexModule* module, OrvexArCameraPicture picture) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    engine::CameraPicture kind;
    switch (picture) {
        case ORVEX_AR_PICTURE_HOST_DRAWS: kind = engine::CameraPicture::HostDraws; break;
        case ORVEX_AR_PICTURE_NONE: kind = engine::CameraPicture::None; break;
        case ORVEX_AR_PICTURE_SIMULATED: kind = engine::CameraPicture::Simulated; break;
        case ORVEX_AR_PICTURE_TEXTURE: kind = engine::CameraPicture::HostTexture; break;
        default:
            module->engine->GetLog().Error("orvex_ar_set_camera_picture: unknown camera picture " + std::to_string(picture));
            return ORVEX_ERROR_ARGUMENT;
    }
    // The session may still refuse a known kind; its reason goes to the log, and the host gets
    // ORVEX_ERROR_ARGUMENT.
    const engine::Result<void> set = Session(module).SetCameraPicture(kind);
    if (set) return ORVEX_OK;
    module->engine->GetLog().Error("orvex_ar_set_camera_picture: " + set.ErrorMessage());
    return ORVEX_ERROR_ARGUMENT;
}

// A query that changes nothing: a null module or a missing session reads as 0, not wanted.
int orvex_ar_plane_detection_wanted(const OrvexModule* module) {
    if (!module) return 0;
    const auto* session = module->engine->FindSystem<engine::ARSession>();
    return session && session->PlaneDetectionWanted() ? 1 : 0;
}

// Replays one recorded line as a feed, so it ends the simulated room like the typed feed calls.
// The current screen size goes along with the line.
OrvexResult orvex_ar_feed_trace_line(OrvexModule* module, const char* line) {
    if (!module || !line) return ORVEX_ERROR_ARGUMENT;
    return HostFeed(module, "orvex_ar_feed_trace_line",
                    [&](engine::ARSession& session) { return engine::artrace::FeedTraceLine(session, line, ScreenSize(module)); });
}

OrvexResult orvex_ar_record_trace(OrvexModule* module, const char* path) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_ar_record_trace", [&] {
        engine::ARSession& session = Session(module);
        // A null path stops recording. Dropping the recorder releases its share of the file, which
        // closes with the last copy.
        if (!path) {
            session.SetRecorder(nullptr);
            return ORVEX_OK;
        }
        // std::function needs a copyable callable and a stream can only be moved, hence the shared
        // pointer. An existing file at the path is emptied.
        auto out = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
        // Tested before SetRecorder, so a path that cannot be opened leaves an earlier recorder in
        // place.
        if (!*out) {
            module->engine->GetLog().Error(std::string("orvex_ar_record_trace: cannot write ") + path);
            return ORVEX_ERROR_INTERNAL;
        }
        // The flush after each line keeps the trace complete up to the last line if the program
        // ends abruptly.
        session.SetRecorder([out](const std::string& line) { *out << line << '\n' << std::flush; });
        return ORVEX_OK;
    });
}

// ---- The simulated room ----

OrvexResult orvex_ar_add_plane(OrvexModule* module, float cx, float cy, float cz, float rotX, float rotY, float rotZ, float width,
                               float depth, uint64_t* idOut) {
    // Written as !(width > 0) so that NaN, for which each comparison is false, is refused along
    // with 0 and negative sizes.
    if (!module || !(width > 0) || !(depth > 0)) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_ar_add_plane", [&] {
        engine::ARSimulation* simulation = Simulation(module, "orvex_ar_add_plane");
        if (!simulation) return ORVEX_ERROR_NOT_FOUND;
        engine::ARPlaneDesc plane;
        plane.center = {cx, cy, cz};
        plane.rotation = engine::EulerToQuat({rotX, rotY, rotZ});
        plane.size = {width, depth};
        const engine::TrackableId id = simulation->AddPlane(std::move(plane));
        // The id is optional for the caller, but it is what the move, tilt and remove calls need.
        if (idOut) *idOut = id;
        return ORVEX_OK;
    });
}

OrvexResult orvex_ar_move_plane(OrvexModule* module, uint64_t id, float cx, float cy, float cz) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    engine::ARSimulation* simulation = Simulation(module, "orvex_ar_move_plane");
    // An ended room and an id the room does not have both give ORVEX_ERROR_NOT_FOUND; just the
    // first also writes a log line here.
    return simulation && simulation->MovePlane(id, {cx, cy, cz}) ? ORVEX_OK : ORVEX_ERROR_NOT_FOUND;
}

// Takes the same Euler degrees as orvex_ar_add_plane, but hands them on unconverted, since
// TiltPlane takes angles and not a quaternion.
OrvexResult orvex_ar_tilt_plane(OrvexModule* module, uint64_t id, float rotX, float rotY, float rotZ) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    engine::ARSimulation* simulation = Simulation(module, "orvex_ar_tilt_plane");
    return simulation && simulation->TiltPlane(id, {rotX, rotY, rotZ}) ? ORVEX_OK : ORVEX_ERROR_NOT_FOUND;
}

// Acts on the simulated room and keeps it running, unlike orvex_ar_feed_plane_removed, which ends
// it.
OrvexResult orvex_ar_remove_plane(OrvexModule* module, uint64_t id) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    engine::ARSimulation* simulation = Simulation(module, "orvex_ar_remove_plane");
    return simulation && simulation->RemovePlane(id) ? ORVEX_OK : ORVEX_ERROR_NOT_FOUND;
}

OrvexResult orvex_ar_set_detection_delay(OrvexModule* module, float seconds) {
    // Zero is allowed; negative values and NaN are refused.
    if (!module || !(seconds >= 0)) return ORVEX_ERROR_ARGUMENT;
    engine::ARSimulation* simulation = Simulation(module, "orvex_ar_set_detection_delay");
    if (!simulation) return ORVEX_ERROR_NOT_FOUND;
    simulation->detectionDelay = seconds;
    return ORVEX_OK;
}

}  // extern "C"
