/*
 * Builds and runs the showcase's three panels: the option, photo and reset buttons, the effect
 * strip, and the loading screen. Build has to run first, because it fills the handles that the
 * later calls test and skip when empty. The panels do not know the scene controller: photo, reset,
 * click sound and fire go out through function members that the screen sets, and option taps read
 * the lists in the shared Consts. In the strip, buttonList and effectList are matched by index,
 * and func switches the two together.
 */
#include "module/showcase/ShowcasePanels.h"

#include <cstdio>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"

namespace orvex {

using namespace engine;

namespace {

void Fill(Object& obj) { FillParent(obj); }

// Effect and fire buttons: a clear picture that turns white, with a label that turns black, while
// the button is selected.
constexpr ui::Color STRIP_BUTTON_CLEAR{1, 1, 1, 0};

void DrawStripButton(Object* button, bool selected) {
    if (!button) return;
    if (auto* image = button->GetComponent<ui::Image>()) image->color = selected ? ui::COLOR_WHITE : STRIP_BUTTON_CLEAR;
    if (auto* label = button->GetComponentInChildren<ui::Text>(true)) label->color = selected ? ui::COLOR_BLACK : ui::COLOR_WHITE;
}

// The value is a fraction: 0.5 gives 50.00% and 1 gives 100.00%. Nothing is clamped, so 1.2 would
// read 120.00%.
std::string Percentage(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(value) * 100.0);
    return text;
}

}  // namespace

// ---- Buttons ----------------------------------------------------------------------------------

void ShowcaseButtons::Build(Object& uiRoot, const ui::FontPtr& textFont) {
    Engine& engine = GetEngine();
    root = uiRoot.GetHandle();
    font = textFont;
    auto button = [&](const IconButtonDef& def, IconButtonParts parts) { return BuildIconButton(engine, uiRoot, textFont, def, parts); };
    Object* b = button({"imageBtn", "image_image", "image_text", "icon_image", "视角"}, {imageBtn, image_image, image_text});
    // The type is read from Consts at the tap, and the listener gets the panel as a parameter, so
    // nothing is captured.
    OnPanelClick(*this, *b, [](ShowcaseButtons& s) { s.OnOptionButton(Mod(s.Host()).consts.POP_TYPE_CAMERA); });
    b = button({"photoBtn", "photo_image", "photo_text", "icon_photo", "拍照"}, {photoBtn, photo_image, photo_text});
    OnPanelClick(*this, *b, [](ShowcaseButtons& s) {
        if (s.onPhoto) s.onPhoto();
    });
    b = button({"resetBtn", "reset_image", "reset_text", "icon_reset", "重置"}, {resetBtn, reset_image, reset_text});
    OnPanelClick(*this, *b, [](ShowcaseButtons& s) {
        if (s.onReset) s.onReset();
    });
    b = button({"baseBtn", "base_image", "base_text", "icon_effect", "底盘"}, {baseBtn, base_image, base_text});
    OnPanelClick(*this, *b, [](ShowcaseButtons& s) { s.OnOptionButton(Mod(s.Host()).consts.POP_TYPE_TRAY); });
    b = button({"actionBtn", "action_image", "action_text", "icon_action", "动作"}, {actionBtn, action_image, action_text});
    OnPanelClick(*this, *b, [](ShowcaseButtons& s) { s.OnOptionButton(Mod(s.Host()).consts.POP_TYPE_ACTION); });
    b = button({"wishBtn", "text_image", "text_text", "icon_effect", "祝福"}, {wishBtn, text_image, text_text});
    OnPanelClick(*this, *b, [](ShowcaseButtons& s) { s.OnOptionButton(Mod(s.Host()).consts.POP_TYPE_WISH); });
}

// Lays the buttons out in call order and lets only those that take a slot move the row on. With
// the portrait step of -60 and no trays, the camera button takes slot 0 and the action button slot
// 1, 60 left of the origin instead of 120.
void ShowcaseButtons::PlaceRow(const ControlsLayout& c, Vec2 slotStep) {
    const Vec2 rowAnchor{1, 1};
    int slot = 0;
    auto rowPosition = [&](bool takesSlot) {
        if (!takesSlot) return Vec2(0, 0);
        // The counter advances only on this path, so a button sent to (0, 0) above leaves no gap
        // in the row.
        return c.slotOrigin + slotStep * static_cast<float>(slot++);
    };
    PlaceButton({imageBtn, image_image, image_text}, rowAnchor, rowPosition(haveImage), c.button);
    PlaceButton({baseBtn, base_image, base_text}, rowAnchor, rowPosition(haveTray), c.button);
    PlaceButton({actionBtn, action_image, action_text}, rowAnchor, rowPosition(haveAction), c.button);
    PlaceButton({wishBtn, text_image, text_text}, rowAnchor, rowPosition(true), c.button);
}

// Clears the flags of option types that have no entries and hides their buttons. Nothing here sets
// a flag or shows a button again, so the description must have been stored before this runs.
void ShowcaseButtons::DropMissingOptions() {
    const Consts& consts = Mod(Host()).consts;
    struct Option {
        // References, so that clearing have below changes the panel's own flag.
        const std::string& type;
        Handle<Object>& button;
        bool& have;
    };
    const Option options[] = {{consts.POP_TYPE_ACTION, actionBtn, haveAction},
                              {consts.POP_TYPE_TRAY, baseBtn, haveTray},
                              {consts.POP_TYPE_CAMERA, imageBtn, haveImage},
                              {consts.POP_TYPE_WISH, wishBtn, haveWish}};
    for (const Option& option : options) {
        const std::vector<ConfigBean>* list = OptionList(consts, option.type);
        if (list && !list->empty()) continue;
        if (Object* button = option.button.Get(); button && button->ActiveSelf()) button->SetActive(false);
        option.have = false;
    }
}

// The list is tested at the tap, since a button can be tapped while its list is still empty; then
// a toast saying there is no data replaces the popup.
void ShowcaseButtons::OnOptionButton(const std::string& type) {
    const Consts& consts = Mod(Host()).consts;
    const std::vector<ConfigBean>* list = OptionList(consts, type);
    if (!list || list->empty()) {
        if (Object* shown = root.Get()) orvex::ShowToast(host, *shown, font, "暂无数据");
        return;
    }
    if (type == consts.POP_TYPE_CAMERA)
        showPopInfo("视角", "icon_image", type);
    else if (type == consts.POP_TYPE_TRAY)
        showPopInfo("底座", "icon_effect", type);
    else if (type == consts.POP_TYPE_ACTION)
        showPopInfo("动作", "icon_action", type);
    else if (type == consts.POP_TYPE_WISH)
        showPopInfo("祝福语", "icon_effect", type);
}

void ShowcaseButtons::showPopInfo(const std::string& titleName, const std::string& titleImage, const std::string& type) {
    if (Object* shown = root.Get())
        ShowOptionPopup(GetEngine(), *shown, font, {titleName, titleImage, type}, popupWindow, generateSlidingList);
}

// ---- Effect strip -----------------------------------------------------------------------------

void ShowcaseEffectStrip::Build(Object& root, const ui::FontPtr& textFont) {
    Engine& engine = GetEngine();
    font = textFont;
    // The effect strip: a horizontal scroll area over a mask that is itself not drawn.
    Object* strip = MakeElement(engine, "effectList", &root);
    effectButtons = strip->GetHandle();
    auto* scroll = strip->AddComponent<ui::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    Object* viewport = MakeElement(engine, "viewport_eff", strip);
    Fill(*viewport);
    viewport->AddComponent<ui::Image>()->color = ui::COLOR_BLACK;
    viewport->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* content = MakeElement(engine, "Content_eff", viewport);
    ObjLayout(*content, {0, 1}, {1, 1}, {0, 1}, {0, 0, 0}, {0, STRIP_SIZE.y});
    auto* row = content->AddComponent<ui::HorizontalLayoutGroup>();
    row->padding = {.left = 100, .right = 100, .top = 3, .bottom = 3};
    row->spacing = 10;
    row->childAlignment = ui::Alignment::UpperLeft;
    // Widens the content to fit its row, which gives the scroll area something to scroll: three
    // buttons of 50 need 100 + 3 * 50 + 2 * 10 + 100 = 370.
    auto* fitter = content->AddComponent<ui::ContentSizeFitter>();
    fitter->horizontalFit = ui::FitMode::PreferredSize;
    fitter->verticalFit = ui::FitMode::PreferredSize;
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->content = ui::EnsureRect(*content).HandleAs<ui::RectTransform>();
    content_eff = content->GetHandle();
}

void ShowcaseEffectStrip::Place(const Placement& strip) {
    PlaceAt(effectButtons.Get(), strip.anchor, strip.pivot, strip.position, STRIP_SIZE);
}

// Expects an empty strip: only the handles of former buttons are forgotten here, while the buttons
// themselves stay in the content until RemoveEffectButtons destroys them.
void ShowcaseEffectStrip::AddButtons(const std::vector<Handle<Object>>& _childrenList) {
    effectList = _childrenList;
    buttonList.clear();
    Object* content = content_eff.Get();
    if (!content) return;
    Engine& engine = GetEngine();
    // Counting from 1 gives the names and labels their numbers, so button1 belongs to index 0 of
    // effectList.
    for (size_t i = 1; i <= effectList.size(); ++i) {
        const std::string number = std::to_string(i);
        Object* button = MakeElement(engine, "button" + number, content);
        auto* image = button->AddComponent<ui::Image>();
        image->SetPicture("bc_white");
        image->color = STRIP_BUTTON_CLEAR;
        ui::EnsureRect(*button).SetSizeDelta({50, 24});
        Object* label = MakeElement(engine, "Text" + number, button);
        Fill(*label);
        AddText(*label, "特效" + number,
                {.font = font, .size = 14, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter});
        // The name is copied into the listener because func finds the tapped button by comparing
        // names.
        OnPanelClick(*this, *button, [name = button->Name()](ShowcaseEffectStrip& s) { s.func(name); });
        buttonList.push_back(button->GetHandle());
    }
}

// Goes through the whole list so that at most one listed effect stays shown. With three effects,
// button2 shows the one at index 1 and hides the others; a second tap on button2 hides that one
// too.
void ShowcaseEffectStrip::func(const std::string& tag) {
    if (playClick) playClick();
    for (size_t j = 0; j < buttonList.size(); ++j) {
        Object* button = buttonList[j].Get();
        if (!button) continue;
        Object* effect = j < effectList.size() ? effectList[j].Get() : nullptr;
        if (button->Name() != tag) {
            DrawStripButton(button, false);
            if (effect) effect->SetActive(false);
            continue;
        }
        if (effect && effect->ActiveSelf()) {
            effect->SetActive(false);
            DrawStripButton(button, false);
        } else {
            if (effect) effect->SetActive(true);
            DrawStripButton(button, true);
            if (Object* content = content_eff.Get()) {
                ui::RectTransform& r = ui::EnsureRect(*content);
                // 60 is the button width of 50 plus the row spacing of 10, so the tapped button
                // moves to where the first one starts: index 2 shifts the content by -120. A
                // change to either size must be made here as well.
                r.SetAnchoredPosition(Vec2(-60.0f * static_cast<float>(j), 0));
            }
        }
    }
}

void ShowcaseEffectStrip::RemoveEffectButtons() {
    if (Object* content = content_eff.Get()) {
        // The pointers are copied first, so that destroying an entry cannot disturb the list being
        // walked.
        std::vector<Object*> entries;
        for (const auto& child : content->Children()) entries.push_back(child.get());
        for (Object* entry : entries) {
            // Hides the entry at once, whenever the engine carries out the destruction.
            entry->SetActive(false);
            GetEngine().Destroy(entry);
        }
    }
    // After this func has no buttons to switch; the effect objects keep the state they had.
    buttonList.clear();
}

// The button is left out of buttonList, so the indexes there still match effectList and func does
// not redraw it. RemoveEffectButtons still removes it, as a child of the content.
void ShowcaseEffectStrip::AddFireworksButton() {
    Object* content = content_eff.Get();
    if (!content) return;
    Engine& engine = GetEngine();
    Object* button = MakeElement(engine, "fireworkbutton", content);
    auto* image = button->AddComponent<ui::Image>();
    image->SetPicture("bc_white");
    image->color = STRIP_BUTTON_CLEAR;
    ui::EnsureRect(*button).SetSizeDelta({50, 24});
    Object* label = MakeElement(engine, "fireworktext", button);
    Fill(*label);
    AddText(*label, "点火", {.font = font, .size = 14, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter});
    OnPanelClick(*this, *button, [h = button->GetHandle()](ShowcaseEffectStrip& s) {
        if (s.playClick) s.playClick();
        DrawStripButton(h.Get(), true);
        if (s.onFire) s.onFire();
    });
}

// ---- Loading screen ---------------------------------------------------------------------------

void ShowcaseLoadScreen::Build(Object& root, const ui::FontPtr& textFont) {
    Engine& engine = GetEngine();
    // The loading screen, over everything but the back button.
    Object* load = MakeElement(engine, "loadScreen", &root);
    loadScreen = load->GetHandle();
    load->AddComponent<ui::Image>()->SetPicture("background_screen");
    Fill(*load);
    Object* earth = MakeElement(engine, "earth", load);
    earth->AddComponent<ui::Image>()->SetPicture("image_screen");
    PlaceAt(earth, {0.5f, 0.5f}, {0, 50}, {351, 300});
    Object* cover = MakeElement(engine, "cover", load);
    cover->AddComponent<ui::Image>()->SetPicture("cover");
    ObjLayout(*cover, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0, 0}, {0, 140});

    ui::Slider* bar2 = ui::CreateSlider(engine, "slider", cover);
    Object& sliderObj = bar2->Owner();
    PlaceAt(&sliderObj, {0.5f, 1}, {0, -60}, {328, 6});
    // The parts are looked up by name below the slider; a name that is not found skips its step
    // and leaves the slider as CreateSlider made it.
    if (Object* background = sliderObj.Find("Background")) background->GetComponent<ui::Image>()->SetPicture("slider_background");
    if (Object* area = sliderObj.Find("Fill Area")) {
        ui::RectTransform& r = ui::EnsureRect(*area);
        // The anchors span the middle half of the bar's height, 3 of its 6 units.
        r.SetAnchorMin({0, 0.25f});
        r.SetAnchorMax({1, 0.75f});
    }
    if (Object* fill = sliderObj.Find("Fill Area/Fill")) fill->GetComponent<ui::Image>()->SetPicture("slider_fill");
    // The bar only reports progress, so the drag handle is hidden.
    if (Object* handle = sliderObj.Find("Handle Slide Area/Handle")) handle->SetActive(false);
    slider = bar2->HandleAs<ui::Slider>();

    Object* wait = MakeElement(engine, "waitText", cover);
    PlaceAt(wait, {0, 1}, {24, -29}, {70, 20});
    waitText = AddText(*wait, "正在加载...", {.font = textFont, .size = 14, .alignment = ui::Alignment::MiddleLeft})->HandleAs<ui::Text>();
    Object* percent = MakeElement(engine, "sliderText", cover);
    PlaceAt(percent, {1, 1}, {-24, -24}, {100, 25});
    sliderText =
        AddText(*percent, Percentage(0), {.font = textFont, .size = 18, .alignment = ui::Alignment::MiddleRight})->HandleAs<ui::Text>();
}

void ShowcaseLoadScreen::UpdateSlider() {
    // sliderValue is a plain member, so progress that arrives before Build is kept and drawn on
    // the first update after it.
    if (ui::Slider* bar = slider.Get()) bar->SetValue(sliderValue);
    if (ui::Text* text = sliderText.Get()) text->text = Percentage(sliderValue);
}

void ShowcaseLoadScreen::Finish() { RunLoadFinishedOnce(host, flag, loadScreen); }

}  // namespace orvex
