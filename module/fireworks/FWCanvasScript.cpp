/*
 * Builds the fireworks controls once under the scene's UI root and lays them out again on every
 * frame for the current orientation. Taps on the controls go to the scene controller, and the
 * controller calls back to swap the list window, add or remove the fire button and finish a load.
 * The list window is left to the `shows` panel, which reaches the toast and the controller through
 * two callbacks set in the constructor. Awake has to fill the handles before a tap can have an
 * effect, and without a UI root nothing is built, listed or toasted.
 */
#include "module/fireworks/FWCanvasScript.h"

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"
#include "module/overlays/ScreenPieces.h"

namespace orvex {

using namespace engine;

namespace {

// The fire button, over the scale bar.
constexpr Vec2 FIRE_POSITION{0, 140};
constexpr Vec2 FIRE_SIZE{180, 60};

constexpr ui::Color CLEAR{1, 1, 1, 0};

}  // namespace

// ---- Life -------------------------------------------------------------------------------------

FWCanvasScript::FWCanvasScript() {
    // The panel is a member of this screen, so its callbacks can hold a plain `this`. The
    // controller is looked up when a show is started, not here, because its handle is filled only
    // in Awake.
    shows.toast = [this](const std::string& text) { ShowToast(text); };
    shows.onStart = [this](const ModelDetailBean& show) {
        if (FWARPlacement* controller = fwARPlacement.Get()) controller->StartFireworks(show);
    };
}

void FWCanvasScript::Awake() {
    Engine& engine = GetEngine();
    engine.FindInto(fwARPlacement, true);
    engine.FindInto(popupWindow, true);
    engine.FindInto(generateSlidingList, true);
    engine.FindInto(onlineAudioPlayer, true);
    // The host reaches `editText` by this registered name, so renaming the method must leave the
    // string as it is.
    RegisterEntryPoint("editText", [this](const std::string& value) { editText(value); });
}

void FWCanvasScript::Start() { Build(); }

void FWCanvasScript::Update() { UpdateCanvas(); }

// ---- Building ---------------------------------------------------------------------------------

void FWCanvasScript::Build() {
    Engine& engine = GetEngine();
    Object* root = objParent.Get();
    // Without a root `built` stays false, so UpdateCanvas returns at once on every later frame.
    if (!root) {
        engine.GetLog().Error("FWCanvasScript: no UI root");
        return;
    }
    // Has to be set before the UpdateCanvas call at the end of this method, which would otherwise
    // do nothing.
    built = true;
    Handle<FWCanvasScript> self = HandleAs<FWCanvasScript>();
    // Adds a button to `obj` whose tap runs `step` on this screen. The listener keeps a handle
    // instead of a pointer, so a tap after the screen has gone finds null and is ignored; the
    // steps capture nothing and take the screen as their argument.
    auto onClick = [self](Object& obj, auto step) {
        obj.AddComponent<ui::Button>()->onClick.AddListener([self, step] {
            if (FWCanvasScript* screen = self.Get()) step(*screen);
        });
    };

    Object* b = BuildIconButton(engine, *root, textFont,
                                {.name = "photoBtn", .icon = "photo_image", .label = "photo_text", .picture = "icon_photo", .text = "拍照"},
                                {photoBtn, photo_image, photo_text});
    onClick(*b, [](FWCanvasScript& s) {
        if (FWARPlacement* controller = s.fwARPlacement.Get()) controller->OnCaptureButtonClicked();
    });
    b = BuildIconButton(engine, *root, textFont,
                        {.name = "resetBtn", .icon = "reset_image", .label = "reset_text", .picture = "icon_reset", .text = "重置"},
                        {resetBtn, reset_image, reset_text});
    // The scale labels go back separately because the controller's reset is not told about them;
    // they are reset even when no controller was found.
    onClick(*b, [](FWCanvasScript& s) {
        if (FWARPlacement* controller = s.fwARPlacement.Get()) controller->Reset();
        ResetScaleLabels(s.scaleBar.Parts(), s.GetEngine().GetLog());
    });
    b = BuildIconButton(engine, *root, textFont,
                        {.name = "textBtn", .icon = "text_image", .label = "text_text", .picture = "icon_effect", .text = "祝福语"},
                        {textBtn, text_image, text_text});
    onClick(*b, [](FWCanvasScript& s) { s.OnWishClick(); });
    // Hidden until a show with wishes has loaded.
    b->SetActive(false);

    // The tapped label is marked first and the factor passed on after it, so the bar shows the
    // choice even when there is no controller to apply it.
    BuildScaleBar(engine, *root, textFont, scaleBar.Parts(), [self](Object& tapped, float factor) {
        FWCanvasScript* screen = self.Get();
        if (!screen) return;
        SelectScaleLabel(screen->scaleBar.Parts(), tapped, screen->GetEngine().GetLog());
        if (FWARPlacement* controller = screen->fwARPlacement.Get()) controller->ScaleObj(factor);
    });

    // The loading overlay of the scene lies over the controls; only the back button is above it,
    // so that the user can leave while a show loads.
    if (Object* load = loadScreen.Get(); load && load->Parent() == root) load->SetAsLastSibling();

    // Created after the overlay was moved to the end, so it becomes the later sibling and is drawn
    // above it. Building it with the other buttons would put it underneath.
    Object* back = MakeElement(engine, "backBtn", root);
    back->layer = ui::UI_LAYER;
    back->AddComponent<ui::Image>()->SetPicture("icon_back");
    onClick(*back, [](FWCanvasScript& s) {
        if (FWARPlacement* controller = s.fwARPlacement.Get()) controller->CallNativeGoBack();
    });
    backBtn = back->GetHandle();

    // Places everything at once, so the controls do not show unplaced until the next Update.
    UpdateCanvas();
}

// ---- Per-frame layout -------------------------------------------------------------------------

void FWCanvasScript::UpdateCanvas() {
    if (!built) return;
    // An orientation without a layout table leaves every element where the last known one put it.
    const std::optional<LayoutTable> which = LayoutTableFor(GetEngine().GetPlatform().Orientation());
    if (!which) return;
    const ControlsLayout& t = ControlsLayoutFor(*which);

    // Anchored to the top left corner of whichever parent it has at the moment. The list window
    // fills the root, so the same position holds in both and the button does not jump when it is
    // moved between them.
    PlaceAt(backBtn.Get(), {0, 1}, t.backPosition, BACK_BUTTON_SIZE);
    // The wish button takes the first slot of the top row.
    PlaceButton(textBtn.Get(), text_image.Get(), text_text.Get(), {1, 1}, t.slotOrigin, t.button);
    PlaceButton(photoBtn.Get(), photo_image.Get(), photo_text.Get(), {0, 0}, t.photoPosition, t.button);
    // Placed piece by piece because the reset button takes its pivot from the table as well as its
    // anchor; its icon and label use the same values as the other buttons.
    if (Object* reset = resetBtn.Get()) {
        PlaceAt(reset, t.reset.anchor, t.reset.pivot, t.reset.position, t.button.size);
        PlaceAt(reset_image.Get(), t.button.iconAnchor, {0, 0}, t.button.iconSize);
        PlaceAt(reset_text.Get(), t.button.labelAnchor, {0, 0}, t.button.labelSize);
    }
    PlaceScaleBar(scaleBar.Parts(), t);
}

// ---- The show list window -----------------------------------------------------------------------

// ---- The show list window -----------------------------------------------------------------------

void FWCanvasScript::SetFireworksList(const std::optional<std::vector<ModelDetailBean>>& list) {
    // Without a UI root the answer is dropped, and the empty-list toast with it.
    if (Object* root = objParent.Get()) shows.SetFireworksList(list, *root, backBtn.Get(), textFont);
}

// ---- The fire and wish buttons ------------------------------------------------------------------

void FWCanvasScript::AddFireworksButton() {
    Object* root = objParent.Get();
    // A live handle means the button is already there, so a repeated call adds no second one.
    if (!root || FireworkButton) return;
    Object* button = MakeElement(GetEngine(), "FireworkButton", root);
    button->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_btn");
    // Placed only here and not in UpdateCanvas: it hangs on the bottom centre and uses the same
    // offset in every orientation.
    PlaceAt(button, {0.5f, 0}, FIRE_POSITION, FIRE_SIZE);
    Handle<FWCanvasScript> self = HandleAs<FWCanvasScript>();
    button->AddComponent<ui::Button>()->onClick.AddListener([self] {
        FWCanvasScript* screen = self.Get();
        if (!screen) return;
        if (FWARPlacement* controller = screen->fwARPlacement.Get()) controller->PlayFireworks();
    });
    FireworkButton = button->GetHandle();
}

void FWCanvasScript::RemoveEffectButtons() {
    if (Object* button = FireworkButton.Get()) {
        // Hidden first because destruction takes effect only at the end of the frame; until then
        // the button could still be seen and tapped.
        button->SetActive(false);
        GetEngine().Destroy(button);
    }
    // Clearing the handle lets AddFireworksButton make a new button within the same frame.
    FireworkButton.Reset();
}

void FWCanvasScript::ReconfigureButtons() {
    // A missing option list and an empty one count the same: both hide the button.
    const std::vector<ConfigBean>* wishes = OptionList(Mod(*this).consts, Mod(*this).consts.POP_TYPE_WISH);
    if (Object* button = textBtn.Get()) button->SetActive(wishes && !wishes->empty());
}

void FWCanvasScript::OnWishClick() {
    const Consts& consts = Mod(*this).consts;
    const std::vector<ConfigBean>* wishes = OptionList(consts, consts.POP_TYPE_WISH);
    Object* root = objParent.Get();
    // Checked again at the tap, since the options are read afresh here and may differ from those
    // that made the button visible.
    if (!wishes || wishes->empty() || !root) {
        ShowToast(NO_WISHES_TOAST);
        return;
    }
    const std::string title = "祝福语";
    const std::string icon = "icon_effect";
    ShowOptionPopup(GetEngine(), *root, textFont, {.titleName = title, .titleImage = icon, .type = consts.POP_TYPE_WISH}, popupWindow,
                    generateSlidingList);
}

// ---- Loading --------------------------------------------------------------------------------------

void FWCanvasScript::getSliderValue(float _value) { sliderValue = _value; }

void FWCanvasScript::HiddenLoadScreen() {
    RunLoadFinishedOnce(*this, flag, loadScreen);
    // Stays outside the one-time step, because each show brings its own wishes: after a first show
    // without any and a second with three, the button has to appear on the second call.
    ReconfigureButtons();
}

void FWCanvasScript::editText(const std::string& value) {
    if (ui::Text* text = waitText.Get()) text->text = value;
}

void FWCanvasScript::ShowToast(const std::string& toastText) {
    // The `orvex::` prefix is needed: inside the class the plain name finds this member, which
    // hides the free function with the other parameters.
    if (Object* root = objParent.Get()) orvex::ShowToast(*this, *root, textFont, toastText);
}

}  // namespace orvex
