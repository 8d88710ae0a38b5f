/*
 * Builds and lays out the controls that the AR screens share, opens the option popup and runs the
 * load-finished step. Building and placing are separate: the Build functions create elements and
 * write their handles into the caller's fields, and the Place functions read those handles and
 * apply a layout table, so they can be repeated when the orientation changes. Placing skips
 * handles that no longer resolve. The popup builder creates its elements first, then wires them
 * into the strip and the popup window, and opens the window last.
 */
#include "module/overlays/ScreenPieces.h"

#include "engine/Engine.h"
#include "module/host/ColorUtil.h"
#include "module/host/PlatformManager.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"

namespace orvex {

using namespace engine;

// Both anchor corners are the same point, so size is the element's real size and does not depend
// on the parent.
void PlaceAt(Object* obj, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    if (obj) ObjLayout(*obj, anchor, anchor, pivot, {position, 0}, size);
}

// With the anchors on opposite corners, size is added to the parent's size, so {0, 0} means
// exactly as large as the parent.
void FillParent(Object& obj) { ObjLayout(obj, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0}); }

// ---- Icon buttons -------------------------------------------------------------------------------

Object* BuildIconButton(Engine& engine, Object& root, const ui::FontPtr& font, const IconButtonDef& def, const IconButtonParts& parts) {
    Object* b = MakeElement(engine, def.name, &root);
    b->layer = ui::UI_LAYER;
    Object* i = MakeElement(engine, def.icon, b);
    i->AddComponent<ui::Image>()->SetPicture(def.picture);
    Object* l = MakeElement(engine, def.label, b);
    AddText(*l, def.text, {.font = font, .size = 14, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter});
    // The members of parts are references, so these assignments reach the screen's own handles
    // although parts is const.
    parts.button = b->GetHandle();
    parts.icon = i->GetHandle();
    parts.label = l->GetHandle();
    return b;
}

// The frame's numbers fill the button: in portrait a 36 high icon at the top and a 20 high label
// at the bottom make up its 56, in landscape a 36 wide icon and a 28 wide label leave 2 of its 66
// between them.
void PlaceButton(Object* button, Object* icon, Object* label, Vec2 anchor, Vec2 position, const ButtonFrame& frame) {
    PlaceAt(button, anchor, position, frame.size);
    PlaceAt(icon, frame.iconAnchor, {0, 0}, frame.iconSize);
    PlaceAt(label, frame.labelAnchor, {0, 0}, frame.labelSize);
}

void PlaceButton(const IconButtonParts& parts, Vec2 anchor, Vec2 position, const ButtonFrame& frame) {
    PlaceButton(parts.button.Get(), parts.icon.Get(), parts.label.Get(), anchor, position, frame);
}

// ---- The scale bar ------------------------------------------------------------------------------

void BuildScaleBar(Engine& engine, Object& root, const ui::FontPtr& font, const ScaleBarParts& parts,
                   std::function<void(Object& tapped, float factor)> onTap) {
    Object* bar = MakeElement(engine, "mutiplyLine", &root);
    bar->layer = ui::UI_LAYER;
    auto* barImage = bar->AddComponent<ui::Image>();
    // Only a starting picture; PlaceScaleBar swaps it when the layout names another.
    barImage->SetPicture(CONTROLS_PORTRAIT.barPicture);
    parts.image = barImage->HandleAs<ui::Image>();
    parts.line = bar->GetHandle();
    for (int i = 0; i < 4; ++i) {
        const std::string name = "mutiply_" + std::to_string(i + 1) + "x";
        Object* button = MakeElement(engine, name, bar);
        button->AddComponent<ui::Image>()->SetPicture("bc_circle");
        // The label has to stay the button's first child, because SelectScaleLabel finds it as
        // child 0.
        Object* label = MakeElement(engine, name + "_text", button);
        ObjLayout(*label, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, SCALE_BUTTON_SIZE);
        auto* text = AddText(*label, std::to_string(i + 1) + "X",
                             {.font = font, .size = 12, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter});
        *parts.buttons[i] = button->GetHandle();
        *parts.labels[i] = text->HandleAs<ui::Text>();
        // Index 0 to 3 becomes factor 1 to 4, matching the label text. Each listener keeps its own
        // copy of onTap and the factor.
        const float factor = static_cast<float>(i + 1);
        button->AddComponent<ui::Button>()->onClick.AddListener([onTap, factor, h = button->GetHandle()] {
            if (Object* tapped = h.Get()) onTap(*tapped, factor);
        });
    }
}

void PlaceScaleBar(const ScaleBarParts& parts, const ControlsLayout& t) {
    PlaceAt(parts.line.Get(), t.bar.anchor, t.bar.pivot, t.bar.position, t.barSize);
    // Meant to be called every frame, so the picture is set only when its name differs from the
    // layout's.
    if (ui::Image* image = parts.image.Get(); image && image->PictureName() != t.barPicture) image->SetPicture(t.barPicture);
    // In portrait the 31 wide buttons start at 8, 46.5, 85.5 and 124 in the 163 wide bar, which
    // leaves 8 at both ends.
    for (int i = 0; i < 4; ++i)
        PlaceAt(parts.buttons[i]->Get(), t.scale[i].anchor, t.scale[i].pivot, t.scale[i].position, SCALE_BUTTON_SIZE);
}

void ResetScaleLabels(const ScaleBarParts& parts, Log& log) {
    const ui::Color white = ColorUtil::HexToColor(SCALE_LABEL_COLOR, log);
    for (Handle<ui::Text>* label : parts.labels)
        if (ui::Text* text = label->Get()) text->color = white;
}

void SelectScaleLabel(const ScaleBarParts& parts, Object& tapped, Log& log) {
    // Resetting first leaves at most one label in the selected colour, whichever was tapped
    // before.
    ResetScaleLabels(parts, log);
    if (Object* label = tapped.ChildCount() > 0 ? tapped.GetChild(0) : nullptr)
        if (auto* text = label->GetComponent<ui::Text>()) text->color = ColorUtil::HexToColor(SCALE_LABEL_SELECTED_COLOR, log);
}

// ---- All shared controls ---------------------------------------------------------------------

void PlaceControls(const ControlsParts& parts, const ControlsLayout& t) {
    PlaceAt(parts.backBtn.Get(), {0, 1}, t.backPosition, BACK_BUTTON_SIZE);
    PlaceButton(parts.photo, {0, 0}, t.photoPosition, t.button);
    // A screen without a reset button passes an empty handle, and the whole block is skipped.
    if (Object* reset = parts.reset.button.Get()) {
        PlaceAt(reset, t.reset.anchor, t.reset.pivot, t.reset.position, t.button.size);
        PlaceAt(parts.reset.icon.Get(), t.button.iconAnchor, {0, 0}, t.button.iconSize);
        PlaceAt(parts.reset.label.Get(), t.button.labelAnchor, {0, 0}, t.button.labelSize);
    }
    PlaceScaleBar(parts.scaleBar, t);
}

// ---- The option popup ---------------------------------------------------------------------------

void ShowOptionPopup(Engine& engine, Object& root, const ui::FontPtr& font, const OptionPopupDef& def, Handle<PopupWindow> popupWindow,
                     Handle<GenerateSlidingList> generateSlidingList) {
    // The catcher behind the panel: clear, full screen, closes the popup when tapped.
    Object* background = MakeElement(engine, "PopBg", &root);
    FillParent(*background);
    background->AddComponent<ui::Image>()->color = {1, 1, 1, 0};
    background->AddComponent<ui::Button>()->onClick.AddListener([popupWindow] {
        if (PopupWindow* window = popupWindow.Get()) window->OnBackgroundClick();
    });

    // The side panel at the right edge with the scrolling strip and the title.
    Object* panel = MakeElement(engine, "PopInfo", &root);
    // Anchored along the right edge: 151 wide and as high as the parent.
    ObjLayout(*panel, {1, 0}, {1, 1}, {1, 0.5f}, {0, 0, 0}, {151, 0});
    panel->AddComponent<ui::Image>()->color = ui::COLOR_BLACK;

    Object* scrollView = MakeElement(engine, "scrollView", panel);
    // The strip is 100 shorter than the panel and sits at its bottom. The title, 24 high and 56
    // below the top edge, ends at 80 and so stays within the free part.
    ObjLayout(*scrollView, {0, 0}, {1, 1}, {0.5f, 0}, {0, 0, 0}, {0, -100});
    auto* scroll = scrollView->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    Object* viewport = MakeElement(engine, "Viewport", scrollView);
    ObjLayout(*viewport, {0, 0}, {1, 1}, {0, 1}, {0, 0, 0}, {0, 0});
    viewport->AddComponent<ui::Image>();
    viewport->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* content = MakeElement(engine, "Content", viewport);
    // Pinned to the top of the viewport, so the list grows downwards. The fitter takes the height
    // from the column: three entries of 70 give 2 + 3 * 70 + 2 * 20 = 252.
    ObjLayout(*content, {0, 1}, {1, 1}, {0, 1}, {0, 0, 0}, {0, 0});
    auto* column = content->AddComponent<ui::VerticalLayoutGroup>();
    column->padding = {.top = 2};
    column->spacing = 20;
    column->childAlignment = ui::Alignment::UpperCenter;
    content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::FitMode::PreferredSize;
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->content = ui::EnsureRect(*content).HandleAs<ui::RectTransform>();

    Object* title = MakeElement(engine, "popTitle", panel);
    PlaceAt(title, {0, 1}, {23, -56}, {56, 24});
    Object* icon = MakeElement(engine, "image", title);
    icon->AddComponent<ui::Image>()->SetPicture(def.titleImage);
    PlaceAt(icon, {0, 0}, {0, 0}, {24, 24});
    Object* name = MakeElement(engine, "title", title);
    // Right of the icon, as wide as the title's name.
    PlaceAt(name, {0, 0}, {0, 0}, {28, 0}, {28, 24});
    AddText(*name, def.titleName, {.font = font, .size = 14, .alignment = ui::Alignment::MiddleLeft});
    name->AddComponent<ui::ContentSizeFitter>()->horizontalFit = ui::FitMode::PreferredSize;

    // The strip needs the new content before ShowPopup below, since that call fills the strip at
    // once.
    if (GenerateSlidingList* strip = generateSlidingList.Get()) {
        strip->getContentTransform(&ui::EnsureRect(*content));
        strip->getLayoutGroup(column);
    }
    if (PopupWindow* window = popupWindow.Get()) {
        window->getPopupPanel(panel);
        window->getBackgroundPanel(background);
        window->ShowPopup(def.type);
    }
}

// ---- The load-finished step ---------------------------------------------------------------------

namespace {

// The handle is taken by value so that it lives in the routine during the wait. A screen that was
// destroyed or hidden meanwhile is left alone.
Routine HideLoadScreenAfter(Handle<Object> loadScreen, double seconds) {
    co_await Seconds(seconds);
    if (Object* load = loadScreen.Get(); load && load->ActiveSelf()) load->SetActive(false);
}

}  // namespace

bool RunLoadFinishedOnce(Component& screen, bool& flag, Handle<Object> loadScreen) {
    if (flag) return false;
    // Set before the work starts, so a further call returns false even while the Android delay is
    // still running.
    flag = true;
    Engine& engine = screen.GetEngine();
    PlatformManager::Instance(engine).HiddenHoldPage();
    switch (engine.GetPlatform().Kind()) {
        case PlatformKind::IOS:
            if (Object* load = loadScreen.Get()) load->SetActive(false);
            break;
        case PlatformKind::Android: screen.StartRoutine(HideLoadScreenAfter(loadScreen, ANDROID_LOAD_SCREEN_DELAY)); break;
        // The loading screen is not touched on other platforms, yet the step counts as run and
        // returns true.
        case PlatformKind::Other: break;
    }
    return true;
}

}  // namespace orvex
