#pragma once
// Pieces of the AR screens (showcase, fireworks) that are the same on each: the layout of the
// shared controls (back, photo and reset buttons, the scale bar) in both orientations, the icon
// button, the scale bar with its four buttons, the option popup builder and the load-finished step.
// The toast is the one of module/host/UiHelpers.h (`ShowToast`).
//
// A screen component (or one of its panels) keeps its own element handles and passes them in:
//
//     Object* b = BuildIconButton(engine, *root, {.name = "photoBtn", .icon = "photo_image", ...},
//                                 {photoBtn, photo_image, photo_text});
//     BuildScaleBar(engine, *root, textFont, scaleBar.Parts(), [self](Object& tapped, float factor) {...});
//     ...every frame:
//     const ControlsLayout& t = ControlsLayoutFor(orientation);
//     PlaceScaleBar(scaleBar.Parts(), t);
//     ...when the model is loaded:
//     RunLoadFinishedOnce(*this, flag, loadScreen);

#include <array>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/host/UiHelpers.h"

namespace orvex {

class PopupWindow;
class GenerateSlidingList;

// ---- Layout of the shared controls --------------------------------------------------------------

// A button with an icon and a label below (portrait) or beside it (landscape).
struct ButtonFrame {
    engine::Vec2 size;
    engine::Vec2 iconAnchor;
    engine::Vec2 iconSize;
    engine::Vec2 labelAnchor;
    engine::Vec2 labelSize;
};

// An element at a point anchor with its own pivot.
struct Placement {
    engine::Vec2 anchor;
    engine::Vec2 pivot;
    engine::Vec2 position;
};

// Where the controls every AR screen has go in one orientation. The first slot of the option row
// (anchor and pivot (1, 1)) lies at slotOrigin.
struct ControlsLayout {
    ButtonFrame button;
    engine::Vec2 slotOrigin;
    engine::Vec2 backPosition;
    engine::Vec2 photoPosition;
    Placement reset;
    Placement bar;
    engine::Vec2 barSize;
    const char* barPicture;
    Placement scale[4];
};

inline constexpr engine::Vec2 BACK_BUTTON_SIZE{32, 32};
inline constexpr engine::Vec2 SCALE_BUTTON_SIZE{31, 31};

inline constexpr ControlsLayout CONTROLS_PORTRAIT{
    .button = {.size = {36, 56}, .iconAnchor = {0.5f, 1}, .iconSize = {36, 36}, .labelAnchor = {0.5f, 0}, .labelSize = {36, 20}},
    .slotOrigin = {-24, -52},
    .backPosition = {20, -52},
    .photoPosition = {46, 58},
    .reset = {.anchor = {1, 0}, .pivot = {1, 0}, .position = {-46, 58}},
    .bar = {.anchor = {0.5f, 0}, .pivot = {0.5f, 0}, .position = {0, 62}},
    .barSize = {163, 47},
    .barPicture = "bc_square_v",
    .scale = {{{0, 0.5f}, {0, 0.5f}, {8, 0}},
              {{0.5f, 0.5f}, {1, 0.5f}, {-4, 0}},
              {{0.5f, 0.5f}, {0, 0.5f}, {4, 0}},
              {{1, 0.5f}, {1, 0.5f}, {-8, 0}}},
};

inline constexpr ControlsLayout CONTROLS_LANDSCAPE{
    .button = {.size = {66, 36}, .iconAnchor = {0, 0}, .iconSize = {36, 36}, .labelAnchor = {1, 0}, .labelSize = {28, 36}},
    .slotOrigin = {-40, -36},
    .backPosition = {20, -40},
    .photoPosition = {24, 28},
    .reset = {.anchor = {0, 0}, .pivot = {0, 0}, .position = {124, 28}},
    .bar = {.anchor = {1, 0}, .pivot = {1, 0}, .position = {-40, 28}},
    .barSize = {47, 163},
    .barPicture = "bc_square_h",
    .scale = {{{0.5f, 1}, {0.5f, 1}, {0, -8}},
              {{0.5f, 0.5f}, {0.5f, 0}, {0, 4}},
              {{0.5f, 0.5f}, {0.5f, 1}, {0, -4}},
              {{0.5f, 0}, {0.5f, 0}, {0, 8}}},
};

inline const ControlsLayout& ControlsLayoutFor(LayoutTable table) {
    return table == LayoutTable::Portrait ? CONTROLS_PORTRAIT : CONTROLS_LANDSCAPE;
}

// Lays obj out at a point anchor (null does nothing).
void PlaceAt(engine::Object* obj, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size);
inline void PlaceAt(engine::Object* obj, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
    PlaceAt(obj, anchor, anchor, position, size);
}
// Stretches obj over its whole parent.
void FillParent(engine::Object& obj);

// ---- Icon buttons -------------------------------------------------------------------------------

struct IconButtonDef {
    const char* name;
    const char* icon;   // the icon child's name
    const char* label;  // the label child's name
    const char* picture;
    const char* text;
};

// The handles a screen keeps of one icon button.
struct IconButtonParts {
    engine::Handle<engine::Object>& button;
    engine::Handle<engine::Object>& icon;
    engine::Handle<engine::Object>& label;
};

// A top-level button on the UI layer with an icon and a label (14 pt bold, centred) under root.
// The caller adds its tap.
engine::Object* BuildIconButton(engine::Engine& engine, engine::Object& root, const engine::ui::FontPtr& font, const IconButtonDef& def,
                                const IconButtonParts& parts);
// Lays the button out at a point anchor, with its icon and label by the frame.
void PlaceButton(const IconButtonParts& parts, engine::Vec2 anchor, engine::Vec2 position, const ButtonFrame& frame);
void PlaceButton(engine::Object* button, engine::Object* icon, engine::Object* label, engine::Vec2 anchor, engine::Vec2 position,
                 const ButtonFrame& frame);

// ---- The scale bar ------------------------------------------------------------------------------

// "#FFFFFF" and "#006EE0": a scale label at rest and the tapped one.
inline constexpr const char* SCALE_LABEL_COLOR = "#FFFFFF";
inline constexpr const char* SCALE_LABEL_SELECTED_COLOR = "#006EE0";

// The handles a screen keeps of its scale bar ("mutiplyLine" and "mutiply_1x" ... "mutiply_4x").
struct ScaleBarParts {
    engine::Handle<engine::Object>& line;
    engine::Handle<engine::ui::Image>& image;
    std::array<engine::Handle<engine::Object>*, 4> buttons;
    std::array<engine::Handle<engine::ui::Text>*, 4> labels;
};

// A screen's scale bar: the bar and its four buttons with their labels, once built.
struct ScaleBar {
    engine::Handle<engine::Object> mutiplyLine;
    engine::Handle<engine::ui::Image> img_muti;
    engine::Handle<engine::Object> mutiply_1x, mutiply_2x, mutiply_3x, mutiply_4x;
    engine::Handle<engine::ui::Text> mutiply_1x_text, mutiply_2x_text, mutiply_3x_text, mutiply_4x_text;

    ScaleBarParts Parts() {
        return {.line = mutiplyLine,
                .image = img_muti,
                .buttons = {&mutiply_1x, &mutiply_2x, &mutiply_3x, &mutiply_4x},
                .labels = {&mutiply_1x_text, &mutiply_2x_text, &mutiply_3x_text, &mutiply_4x_text}};
    }
};

// The bar on the UI layer with its four round buttons labelled "1X" ... "4X" (12 pt bold); a tap
// calls onTap with the tapped button and its factor 1 to 4.
void BuildScaleBar(engine::Engine& engine, engine::Object& root, const engine::ui::FontPtr& font, const ScaleBarParts& parts,
                   std::function<void(engine::Object& tapped, float factor)> onTap);
// The bar and its buttons at their places of the layout, with the bar picture of the orientation.
void PlaceScaleBar(const ScaleBarParts& parts, const ControlsLayout& layout);
// All four labels white.
void ResetScaleLabels(const ScaleBarParts& parts, engine::Log& log);
// All four labels white, then the tapped button's label blue.
void SelectScaleLabel(const ScaleBarParts& parts, engine::Object& tapped, engine::Log& log);

// ---- All shared controls ---------------------------------------------------------------------

struct ControlsParts {
    engine::Handle<engine::Object>& backBtn;
    IconButtonParts photo;
    IconButtonParts reset;
    ScaleBarParts scaleBar;
};

// The back, photo and reset buttons and the scale bar at their places of the layout (the reset
// button, when there is one, with its own anchor and pivot).
void PlaceControls(const ControlsParts& parts, const ControlsLayout& layout);

// ---- The option popup ---------------------------------------------------------------------------

struct OptionPopupDef {
    const std::string& titleName;
    const std::string& titleImage;
    // The kind of options the strip shows (`Consts.POP_TYPE_*`).
    const std::string& type;
};

// Builds a new option popup under root and opens it: a clear full-screen catcher "PopBg" that
// closes the popup when tapped, and the black side panel "PopInfo" at the right edge with the
// vertical scroll view of the option strip and the title (icon and name). The strip and the popup
// panel are handed the new elements.
void ShowOptionPopup(engine::Engine& engine, engine::Object& root, const engine::ui::FontPtr& font, const OptionPopupDef& def,
                     engine::Handle<PopupWindow> popupWindow, engine::Handle<GenerateSlidingList> generateSlidingList);

// ---- The load-finished step ---------------------------------------------------------------------

// How long Android keeps the loading screen after the host's holding page was hidden.
inline constexpr double ANDROID_LOAD_SCREEN_DELAY = 3.0;

// The part of a screen's load-finished step that runs once (flag set on the first call): tells the
// host to hide its holding page, and hides loadScreen at once on iOS, or ANDROID_LOAD_SCREEN_DELAY
// later on Android if it is still shown then (a routine of screen). Returns whether it ran.
bool RunLoadFinishedOnce(engine::Component& screen, bool& flag, engine::Handle<engine::Object> loadScreen);

}  // namespace orvex
