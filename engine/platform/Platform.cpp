/*
 * Converts platform kinds and screen orientations to fixed lowercase names and back. Each parser
 * compares its input with what the matching name function returns, so a spelling is changed in one
 * place for both directions.
 */
#include "engine/platform/Platform.h"

namespace engine {

const char* PlatformKindName(PlatformKind kind) {
    switch (kind) {
        case PlatformKind::Android: return "android";
        case PlatformKind::IOS: return "ios";
        case PlatformKind::Other: return "other";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "other";
}

const char* ScreenOrientationName(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Unknown: return "unknown";
        case ScreenOrientation::Portrait: return "portrait";
        case ScreenOrientation::PortraitUpsideDown: return "portrait_upside_down";
        case ScreenOrientation::LandscapeLeft: return "landscape_left";
        case ScreenOrientation::LandscapeRight: return "landscape_right";
        case ScreenOrientation::FaceUp: return "face_up";
        case ScreenOrientation::FaceDown: return "face_down";
    }
    return "unknown";
}

std::optional<ScreenOrientation> ParseScreenOrientation(const std::string& name) {
    // A new enumerator must be added to this list too, or its name will not parse. Matching is
    // exact and case-sensitive.
    for (auto o :
         {ScreenOrientation::Unknown, ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeLeft,
          ScreenOrientation::LandscapeRight, ScreenOrientation::FaceUp, ScreenOrientation::FaceDown})
        if (name == ScreenOrientationName(o)) return o;
    // Accepted on input only: "landscape" parses to LandscapeLeft, which is then named
    // "landscape_left".
    if (name == "landscape") return ScreenOrientation::LandscapeLeft;
    // Unrecognised or empty text gives nullopt, whereas "unknown" gives the value Unknown.
    return std::nullopt;
}

std::optional<PlatformKind> ParsePlatformKind(const std::string& name) {
    for (auto k : {PlatformKind::Android, PlatformKind::IOS, PlatformKind::Other})
        if (name == PlatformKindName(k)) return k;
    return std::nullopt;
}

}  // namespace engine
