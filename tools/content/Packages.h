#pragma once
// The sample asset packages of the four experiences, built from code. Every object the
// experiences look up by name is here under that name:
//
// - the showcase model: "Effect" children (effect buttons), "Tray" children (built-in trays),
//   "point" children (camera angles), tappable "Planet" parts, hidden "Text" children whose sound
//   plays when they are shown, and action clips on the model's animation; trays and wishes that
//   come as packages of their own;
// - firework shows with a default clip that fires them, "DJS" in the name of a countdown show,
//   and a "Fireworks" child that is switched off when the show is placed;
// - the palace: eight "label_…" hall anchors, coin-box slots named "Gold…Area<n>_…" and "Coin"
//   with "ChestOpenEffect", "GoldExchange+<v>" and "NewBlueprint" children, bomb-box slots with
//   "PurpleBuffV2" and "GoldExchange-<w>", the mascot "Lumo", seven "Pass-throughGate_<n>" and
//   "Camera" points; its halls are drawn by the palace object itself, since the hunt hides every
//   direct child of it;
// - world scenes: "StartPoint", a ground, "building_…" landmarks (trigger tag "building",
//   drawn), "quest_…" markers (tag "quest") and "trans_…" transmit points (tag "trans", with a
//   default clip).
//
// Units are metres of the life-size object; the experiences show the showcase model, the shows
// and the palace at a tenth of that.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "tools/content/Pictures.h"

namespace contentgen {

// Sounds stored inside the showcase package (played by its "Text" children).
struct ShowcaseSounds {
    std::vector<std::uint8_t> carriageIntro;  // MP3
    std::vector<std::uint8_t> lanternChime;   // MP3
};

engine::PackageBuilder ShowcaseModel(const ShowcaseSounds& sounds);
engine::PackageBuilder MarbleTray();
// A wish (greeting banner) attached above a model; `height` is where it floats over the model's
// base, in the units of the scene it is attached in.
engine::PackageBuilder Wish(const std::string& key, WishLook look, float height);

engine::PackageBuilder FireworkShow(ShowLook look);

// The palace of the treasure hunt. Its coin values and bomb losses are those the game deals.
struct PalaceValues {
    std::vector<int> coinValues;  // a "GoldExchange+<v>" effect per value on every coin box
    std::vector<int> bombLosses;  // a "GoldExchange-<w>" effect per value on every bomb box
};
engine::PackageBuilder Palace(const PalaceValues& values);

// A world scene's landmarks, by the part of their names after "building_".
struct WorldPlan {
    std::string rootName;
    std::vector<std::pair<std::string, LandmarkLook>> landmarks;  // up to four
    std::vector<std::string> transmitPoints;                      // suffixes of "trans_…"
    std::uint32_t groundColour = 0x6FA85A;
};
engine::PackageBuilder WorldScene(const WorldPlan& plan);

}  // namespace contentgen
