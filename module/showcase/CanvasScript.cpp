/*
 * Joins the showcase's UI panels to the scene controller in both directions. Taps reach the
 * controller through callbacks that the constructor puts into the panels, while the controller's
 * calls for progress, effects and toasts are passed down to the part concerned. Awake finds the
 * partners, Start builds the elements under objParent, and Update then repeats layout and
 * progress, so a change of orientation or sliderValue shows without any event. Partners are
 * reached through handles tested at the time of use, so a missing one only drops the step that
 * needs it.
 */
#include "module/showcase/CanvasScript.h"

#include <optional>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/host/PlatformManager.h"
#include "module/host/UiHelpers.h"
#include "module/showcase/ARPlacement.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"
#include "module/overlays/ScreenPieces.h"

namespace orvex {

using namespace engine;

namespace {

// ---- Layout tables ---------------------------------------------------------------------------

// The shared controls (module/overlays/ScreenPieces.h) plus the showcase's own: slot k of the option
// row lies at slotOrigin + k * slotStep; the effect strip.
struct ScreenTable {
    // A reference to the shared table, which must have static storage because the two tables below
    // are constexpr.
    const ControlsLayout& controls;
    Vec2 slotStep;
    Placement strip;
};

// Slot 2 lies 120 left of slotOrigin here and 212 left of it in landscape. The strip is placed by
// its centre, in landscape by the middle of an edge, so 140 and 30 do not measure the same
// distance.
constexpr ScreenTable PORTRAIT{
    .controls = CONTROLS_PORTRAIT,
    .slotStep = {-60, 0},
    .strip = {.anchor = {0.5f, 0}, .pivot = {0.5f, 0.5f}, .position = {0, 140}},
};

constexpr ScreenTable LANDSCAPE{
    .controls = CONTROLS_LANDSCAPE,
    .slotStep = {-106, 0},
    .strip = {.anchor = {0.5f, 0}, .pivot = {0.5f, 0}, .position = {0, 30}},
};

}  // namespace

// ---- Life -------------------------------------------------------------------------------------

CanvasScript::CanvasScript() {
    // The handle is still empty when the constructor runs, so the callback looks it up at the tap.
    buttons.onPhoto = [this] {
        if (ARPlacement* controller = arPlacement.Get()) controller->OnCaptureButtonClicked();
    };
    buttons.onReset = [this] {
        if (ARPlacement* controller = arPlacement.Get()) controller->Reset();
        ScaleBtReset();
    };
    strip.playClick = [this] { PlayClick(); };
    strip.onFire = [this] {
        if (ARPlacement* controller = arPlacement.Get()) controller->PlayFireworks();
    };
}

void CanvasScript::Awake() {
    Engine& engine = GetEngine();
    engine.FindInto(arPlacement, true);
    engine.FindInto(buttons.popupWindow, true);
    engine.FindInto(buttons.generateSlidingList, true);
    engine.FindInto(onlineAudioPlayer, true);
    RegisterEntryPoint("editText", [this](const std::string& value) { editText(value); });
}

void CanvasScript::Start() { Build(); }

void CanvasScript::Update() {
    UpdateCanvas();
    UpdateSlider();
}

// ---- Building ---------------------------------------------------------------------------------

void CanvasScript::Build() {
    Object* root = objParent.Get();
    if (!root) {
        GetEngine().GetLog().Error("CanvasScript: no UI root");
        return;
    }
    // Must be set before UpdateCanvas at the end, which returns at once while it is false; without
    // a root it stays false and no layout runs.
    built = true;
    buttons.Build(*root, textFont);
    // The listener holds a handle instead of this, so a tap after the screen is gone finds nothing
    // to call.
    BuildScaleBar(GetEngine(), *root, textFont, scaleBar.Parts(), [self = HandleAs<CanvasScript>()](Object& tapped, float factor) {
        if (CanvasScript* screen = self.Get()) screen->ScaleBtOnClick(tapped, factor);
    });
    strip.Build(*root, textFont);
    loading.Build(*root, textFont);
    BuildBackButton(*root);
    UpdateCanvas();
    UpdateSlider();
}

void CanvasScript::BuildBackButton(Object& root) {
    // The back button lies over the loading screen, so the user can leave while loading.
    Object* back = MakeElement(GetEngine(), "backBtn", &root);
    back->layer = ui::UI_LAYER;
    back->AddComponent<ui::Image>()->SetPicture("icon_back");
    back->AddComponent<ui::Button>()->onClick.AddListener([self = HandleAs<CanvasScript>()] {
        if (CanvasScript* screen = self.Get())
            if (ARPlacement* controller = screen->arPlacement.Get()) controller->CallNativeGoBack();
    });
    backBtn = back->GetHandle();
}

// ---- Per-frame layout -------------------------------------------------------------------------

void CanvasScript::UpdateCanvas() {
    if (!built) return;
    const std::optional<LayoutTable> which = LayoutTableFor(GetEngine().GetPlatform().Orientation());
    if (!which) return;
    const ScreenTable& t = *which == LayoutTable::Portrait ? PORTRAIT : LANDSCAPE;
    buttons.PlaceRow(t.controls, t.slotStep);
    PlaceControls({backBtn,
                   {buttons.photoBtn, buttons.photo_image, buttons.photo_text},
                   {buttons.resetBtn, buttons.reset_image, buttons.reset_text},
                   scaleBar.Parts()},
                  t.controls);
    strip.Place(t.strip);
}

// ---- Calls from the scene controller and the fetch --------------------------------------------

void CanvasScript::HiddenLoadScreen() {
    // The option lists come from the parsed description, so buttons are dropped only now, at the
    // end of loading; the next UpdateCanvas closes the gaps in the row.
    loading.Finish();
    buttons.DropMissingOptions();
}

void CanvasScript::ShowToast(const std::string& toastText) {
    // The orvex:: prefix is needed: inside the class the plain name finds this member, which takes
    // no such arguments.
    if (Object* root = objParent.Get()) orvex::ShowToast(*this, *root, textFont, toastText);
}

void CanvasScript::ChangeCavansStatu(bool value) {
    if (Object* root = objParent.Get()) root->SetActive(value);
}

void CanvasScript::editText(const std::string& value) {
    // Before Build the handle is empty and the host's text is dropped, not kept for later.
    if (ui::Text* text = loading.waitText.Get()) text->text = value;
}

// ---- Buttons ----------------------------------------------------------------------------------

void CanvasScript::ScaleBtOnClick(Object& obj, float scaleFactor) {
    SelectScaleLabel(scaleBar.Parts(), obj, GetEngine().GetLog());
    if (ARPlacement* controller = arPlacement.Get()) controller->ScaleObj(scaleFactor);
}

void CanvasScript::ScaleBtReset() { ResetScaleLabels(scaleBar.Parts(), GetEngine().GetLog()); }

void CanvasScript::PlayClick() {
    if (OnlineAudioPlayer* player = onlineAudioPlayer.Get()) player->PlayLocalAudio("Sound/click", false);
}

}  // namespace orvex
