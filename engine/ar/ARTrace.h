#pragma once
// AR traces: a session's feed as JSON lines, one line per call, in the runtimes' frame (format in
// docs/scenarios.md). The session writes them while recording; FeedTraceLine feeds one back.

#include <string>

#include "engine/ar/AR.h"

namespace engine::artrace {

// The lines the session writes; `t` is the game time of the frame the call took effect in.
std::string FrameLine(double t, const ARFrameFeed& frame);
std::string PlaneLine(double t, const ARPlaneFeed& plane);
std::string RemovedLine(double t, TrackableId id);
std::string MergedLine(double t, TrackableId id, TrackableId into);
std::string LightLine(double t, const ARLightEstimate& light);

// Feeds one line to the session (a "tracking" line changes the tracking state only). A malformed
// line or a feed the session refuses changes nothing and says why.
Result<void> FeedTraceLine(ARSession& session, const std::string& line, Vec2 screenSize);

}  // namespace engine::artrace
