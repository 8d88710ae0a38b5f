#include "module/showcase/CanvasScript.h"

#include <cstdio>
#include <optional>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/host/ColorUtil.h"
#include "module/host/PlatformManager.h"
#include "module/host/UiHelpers.h"
#include "module/showcase/ARPlacement.h"
#include "module/showcase/GenerateSlidingList.h"
#include "module/showcase/PopupWindow.h"

namespace orvex {

using namespace engine;

namespace {

// ---- Layout tables ---------------------------------------------------------------------------

// A button with an icon and a label below (portrait) or beside it (landscape).
struct ButtonFrame {
    Vec2 size;
    Vec2 iconAnchor;
    Vec2 iconSize;
    Vec2 labelAnchor;
    Vec2 labelSize;
};

// An element at a point anchor with its own pivot.
struct Placement {
    Vec2 anchor;
    Vec2 pivot;
    Vec2 position;
};

struct ScreenTable {
    ButtonFrame button;
    // Slot k of the option row (anchor and pivot (1, 1)) lies at slotOrigin + k * slotStep.
    Vec2 slotOrigin;
    Vec2 slotStep;
    Vec2 backPosition;
    Vec2 photoPosition;
    Placement reset;
    Placement bar;
    Vec2 barSize;
    const char* barPicture;
    Placement scale[4];
    Placement strip;
};

constexpr Vec2 BACK_SIZE{32, 32};
constexpr Vec2 SCALE_BUTTON_SIZE{31, 31};
constexpr Vec2 STRIP_SIZE{250, 30};

constexpr ScreenTable PORTRAIT{
    .button = {.size = {36, 56}, .iconAnchor = {0.5f, 1}, .iconSize = {36, 36}, .labelAnchor = {0.5f, 0}, .labelSize = {36, 20}},
    .slotOrigin = {-24, -52},
    .slotStep = {-60, 0},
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
    .strip = {.anchor = {0.5f, 0}, .pivot = {0.5f, 0.5f}, .position = {0, 140}},
};

constexpr ScreenTable LANDSCAPE{
    .button = {.size = {66, 36}, .iconAnchor = {0, 0}, .iconSize = {36, 36}, .labelAnchor = {1, 0}, .labelSize = {28, 36}},
    .slotOrigin = {-40, -36},
    .slotStep = {-106, 0},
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
    .strip = {.anchor = {0.5f, 0}, .pivot = {0.5f, 0}, .position = {0, 30}},
};

void Place(Object* obj, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    if (obj) ObjLayout(*obj, anchor, anchor, pivot, {position, 0}, size);
}

void Place(Object* obj, Vec2 anchor, Vec2 position, Vec2 size) { Place(obj, anchor, anchor, position, size); }

// A button at a point anchor, with its icon and label laid out by the table's button frame.
void PlaceButton(Object* button, Object* icon, Object* label, Vec2 anchor, Vec2 position, const ButtonFrame& frame) {
    Place(button, anchor, position, frame.size);
    Place(icon, frame.iconAnchor, {0, 0}, frame.iconSize);
    Place(label, frame.labelAnchor, {0, 0}, frame.labelSize);
}

void Fill(Object& obj) { ObjLayout(obj, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0}); }

// Effect and fire buttons: a clear picture that turns white, with a label that turns black, while
// the button is selected.
constexpr ui::Color STRIP_BUTTON_CLEAR{1, 1, 1, 0};

void DrawStripButton(Object* button, bool selected) {
    if (!button) return;
    if (auto* image = button->GetComponent<ui::Image>()) image->color = selected ? ui::COLOR_WHITE : STRIP_BUTTON_CLEAR;
    if (auto* label = button->GetComponentInChildren<ui::Text>(true))
        label->color = selected ? ui::COLOR_BLACK : ui::COLOR_WHITE;
}

std::string Percentage(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(value) * 100.0);
    return text;
}

}  // namespace

// ---- Life -------------------------------------------------------------------------------------

void CanvasScript::Awake() {
    Engine& engine = GetEngine();
    if (auto* controller = engine.FindObjectOfType<ARPlacement>(true)) arPlacement = controller->HandleAs<ARPlacement>();
    if (auto* popup = engine.FindObjectOfType<PopupWindow>(true)) popupWindow = popup->HandleAs<PopupWindow>();
    if (auto* strip = engine.FindObjectOfType<GenerateSlidingList>(true))
        generateSlidingList = strip->HandleAs<GenerateSlidingList>();
    if (auto* player = engine.FindObjectOfType<OnlineAudioPlayer>(true))
        onlineAudioPlayer = player->HandleAs<OnlineAudioPlayer>();
    RegisterEntryPoint("editText", [this](const std::string& value) { editText(value); });
}

void CanvasScript::Start() { Build(); }

void CanvasScript::Update() {
    UpdateCanvas();
    UpdateSlider();
}

// ---- Building ---------------------------------------------------------------------------------

void CanvasScript::Build() {
    Engine& engine = GetEngine();
    Object* root = objParent.Get();
    if (!root) {
        engine.GetLog().Error("CanvasScript: no UI root");
        return;
    }
    built = true;
    Handle<CanvasScript> self = HandleAs<CanvasScript>();
    auto onClick = [self](Object& obj, auto step) {
        obj.AddComponent<ui::Button>()->onClick.AddListener([self, step] {
            if (CanvasScript* screen = self.Get()) step(*screen);
        });
    };
    const TextStyle labelStyle{.font = textFont, .size = 14, .style = ui::FontStyle::Bold,
                               .alignment = ui::Alignment::MiddleCenter};

    // A top-level button on the UI layer with an icon and a label.
    auto iconButton = [&](const char* name, const char* iconName, const char* labelName, const char* picture,
                          const char* text, Handle<Object>& button, Handle<Object>& icon, Handle<Object>& label) {
        Object* b = MakeElement(engine, name, root);
        b->layer = ui::UI_LAYER;
        Object* i = MakeElement(engine, iconName, b);
        i->AddComponent<ui::Image>()->SetPicture(picture);
        Object* l = MakeElement(engine, labelName, b);
        AddText(*l, text, labelStyle);
        button = b->GetHandle();
        icon = i->GetHandle();
        label = l->GetHandle();
        return b;
    };

    Object* b = iconButton("imageBtn", "image_image", "image_text", "icon_image", "视角", imageBtn, image_image, image_text);
    onClick(*b, [](CanvasScript& s) { s.OnOptionButton(Mod(s).consts.POP_TYPE_CAMERA); });
    b = iconButton("photoBtn", "photo_image", "photo_text", "icon_photo", "拍照", photoBtn, photo_image, photo_text);
    onClick(*b, [](CanvasScript& s) {
        if (ARPlacement* controller = s.arPlacement.Get()) controller->OnCaptureButtonClicked();
    });
    b = iconButton("resetBtn", "reset_image", "reset_text", "icon_reset", "重置", resetBtn, reset_image, reset_text);
    onClick(*b, [](CanvasScript& s) {
        if (ARPlacement* controller = s.arPlacement.Get()) controller->Reset();
        s.ScaleBtReset();
    });
    b = iconButton("baseBtn", "base_image", "base_text", "icon_effect", "底盘", baseBtn, base_image, base_text);
    onClick(*b, [](CanvasScript& s) { s.OnOptionButton(Mod(s).consts.POP_TYPE_TRAY); });
    b = iconButton("actionBtn", "action_image", "action_text", "icon_action", "动作", actionBtn, action_image, action_text);
    onClick(*b, [](CanvasScript& s) { s.OnOptionButton(Mod(s).consts.POP_TYPE_ACTION); });
    b = iconButton("wishBtn", "text_image", "text_text", "icon_effect", "祝福", wishBtn, text_image, text_text);
    onClick(*b, [](CanvasScript& s) { s.OnOptionButton(Mod(s).consts.POP_TYPE_WISH); });

    // The scale bar and its four buttons.
    Object* bar = MakeElement(engine, "mutiplyLine", root);
    bar->layer = ui::UI_LAYER;
    auto* barImage = bar->AddComponent<ui::Image>();
    barImage->SetPicture(PORTRAIT.barPicture);
    img_muti = barImage->HandleAs<ui::Image>();
    mutiplyLine = bar->GetHandle();
    Handle<Object>* scaleButtons[4] = {&mutiply_1x, &mutiply_2x, &mutiply_3x, &mutiply_4x};
    Handle<ui::Text>* scaleLabels[4] = {&mutiply_1x_text, &mutiply_2x_text, &mutiply_3x_text, &mutiply_4x_text};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "mutiply_" + std::to_string(i + 1) + "x";
        Object* button = MakeElement(engine, name, bar);
        button->AddComponent<ui::Image>()->SetPicture("bc_circle");
        Object* label = MakeElement(engine, name + "_text", button);
        ObjLayout(*label, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, SCALE_BUTTON_SIZE);
        auto* text = AddText(*label, std::to_string(i + 1) + "X",
                             {.font = textFont, .size = 12, .style = ui::FontStyle::Bold,
                              .alignment = ui::Alignment::MiddleCenter});
        *scaleButtons[i] = button->GetHandle();
        *scaleLabels[i] = text->HandleAs<ui::Text>();
        const float factor = static_cast<float>(i + 1);
        onClick(*button, [factor, h = button->GetHandle()](CanvasScript& s) {
            if (Object* tapped = h.Get()) s.ScaleBtOnClick(*tapped, factor);
        });
    }

    // The effect strip: a horizontal scroll area over a mask that is itself not drawn.
    Object* strip = MakeElement(engine, "effectList", root);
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
    auto* fitter = content->AddComponent<ui::ContentSizeFitter>();
    fitter->horizontalFit = ui::FitMode::PreferredSize;
    fitter->verticalFit = ui::FitMode::PreferredSize;
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->content = ui::EnsureRect(*content).HandleAs<ui::RectTransform>();
    content_eff = content->GetHandle();

    // The loading screen, over everything but the back button.
    Object* load = MakeElement(engine, "loadScreen", root);
    loadScreen = load->GetHandle();
    load->AddComponent<ui::Image>()->SetPicture("background_screen");
    Fill(*load);
    Object* earth = MakeElement(engine, "earth", load);
    earth->AddComponent<ui::Image>()->SetPicture("image_screen");
    Place(earth, {0.5f, 0.5f}, {0, 50}, {351, 300});
    Object* cover = MakeElement(engine, "cover", load);
    cover->AddComponent<ui::Image>()->SetPicture("cover");
    ObjLayout(*cover, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0, 0}, {0, 140});

    ui::Slider* bar2 = ui::CreateSlider(engine, "slider", cover);
    Object& sliderObj = bar2->Owner();
    Place(&sliderObj, {0.5f, 1}, {0, -60}, {328, 6});
    if (Object* background = sliderObj.Find("Background"))
        background->GetComponent<ui::Image>()->SetPicture("slider_background");
    if (Object* area = sliderObj.Find("Fill Area")) {
        ui::RectTransform& r = ui::EnsureRect(*area);
        r.anchorMin = {0, 0.25f};
        r.anchorMax = {1, 0.75f};
    }
    if (Object* fill = sliderObj.Find("Fill Area/Fill")) fill->GetComponent<ui::Image>()->SetPicture("slider_fill");
    if (Object* handle = sliderObj.Find("Handle Slide Area/Handle")) handle->SetActive(false);
    slider = bar2->HandleAs<ui::Slider>();

    Object* wait = MakeElement(engine, "waitText", cover);
    Place(wait, {0, 1}, {24, -29}, {70, 20});
    waitText = AddText(*wait, "正在加载...", {.font = textFont, .size = 14, .alignment = ui::Alignment::MiddleLeft})
                   ->HandleAs<ui::Text>();
    Object* percent = MakeElement(engine, "sliderText", cover);
    Place(percent, {1, 1}, {-24, -24}, {100, 25});
    sliderText = AddText(*percent, Percentage(0), {.font = textFont, .size = 18, .alignment = ui::Alignment::MiddleRight})
                     ->HandleAs<ui::Text>();

    // The back button lies over the loading screen, so the user can leave while loading.
    Object* back = MakeElement(engine, "backBtn", root);
    back->layer = ui::UI_LAYER;
    back->AddComponent<ui::Image>()->SetPicture("icon_back");
    onClick(*back, [](CanvasScript& s) {
        if (ARPlacement* controller = s.arPlacement.Get()) controller->CallNativeGoBack();
    });
    backBtn = back->GetHandle();

    UpdateCanvas();
    UpdateSlider();
}

// ---- Per-frame layout -------------------------------------------------------------------------

void CanvasScript::UpdateCanvas() {
    if (!built) return;
    const std::optional<LayoutTable> which = LayoutTableFor(GetEngine().GetPlatform().Orientation());
    if (!which) return;
    const ScreenTable& t = *which == LayoutTable::Portrait ? PORTRAIT : LANDSCAPE;

    // The option row: camera, tray and action take a slot while their flag is set, the wish button
    // always the next one; a button without a slot rests at (0, 0), hidden.
    const Vec2 rowAnchor{1, 1};
    int slot = 0;
    auto rowPosition = [&](bool takesSlot) {
        if (!takesSlot) return Vec2(0, 0);
        return t.slotOrigin + t.slotStep * static_cast<float>(slot++);
    };
    PlaceButton(imageBtn.Get(), image_image.Get(), image_text.Get(), rowAnchor, rowPosition(haveImage), t.button);
    PlaceButton(baseBtn.Get(), base_image.Get(), base_text.Get(), rowAnchor, rowPosition(haveTray), t.button);
    PlaceButton(actionBtn.Get(), action_image.Get(), action_text.Get(), rowAnchor, rowPosition(haveAction), t.button);
    PlaceButton(wishBtn.Get(), text_image.Get(), text_text.Get(), rowAnchor, rowPosition(true), t.button);

    Place(backBtn.Get(), {0, 1}, t.backPosition, BACK_SIZE);
    PlaceButton(photoBtn.Get(), photo_image.Get(), photo_text.Get(), {0, 0}, t.photoPosition, t.button);
    if (Object* reset = resetBtn.Get()) {
        Place(reset, t.reset.anchor, t.reset.pivot, t.reset.position, t.button.size);
        Place(reset_image.Get(), t.button.iconAnchor, {0, 0}, t.button.iconSize);
        Place(reset_text.Get(), t.button.labelAnchor, {0, 0}, t.button.labelSize);
    }

    Place(mutiplyLine.Get(), t.bar.anchor, t.bar.pivot, t.bar.position, t.barSize);
    if (ui::Image* image = img_muti.Get(); image && image->PictureName() != t.barPicture) image->SetPicture(t.barPicture);
    Object* scaleButtons[4] = {mutiply_1x.Get(), mutiply_2x.Get(), mutiply_3x.Get(), mutiply_4x.Get()};
    for (int i = 0; i < 4; ++i)
        Place(scaleButtons[i], t.scale[i].anchor, t.scale[i].pivot, t.scale[i].position, SCALE_BUTTON_SIZE);

    Place(effectButtons.Get(), t.strip.anchor, t.strip.pivot, t.strip.position, STRIP_SIZE);
}

void CanvasScript::UpdateSlider() {
    if (ui::Slider* bar = slider.Get()) bar->SetValue(sliderValue);
    if (ui::Text* text = sliderText.Get()) text->text = Percentage(sliderValue);
}

// ---- Calls from the scene controller and the fetch --------------------------------------------

void CanvasScript::getSliderValue(float _value) { sliderValue = _value; }

void CanvasScript::HiddenLoadScreen() {
    if (!flag) {
        flag = true;
        PlatformManager::Instance(GetEngine()).HiddenHoldPage();
        switch (GetEngine().GetPlatform().Kind()) {
            case PlatformKind::IOS:
                if (Object* load = loadScreen.Get()) load->SetActive(false);
                break;
            case PlatformKind::Android: StartRoutine(CallMethodAfterDelay(ANDROID_LOAD_SCREEN_DELAY)); break;
            case PlatformKind::Other: break;
        }
    }

    // Buttons of the lists the model lacks go; none comes back.
    const Consts& consts = Mod(*this).consts;
    struct Option {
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

Routine CanvasScript::CallMethodAfterDelay(double seconds) {
    co_await Seconds(seconds);
    if (Object* load = loadScreen.Get(); load && load->ActiveSelf()) load->SetActive(false);
}

void CanvasScript::ShowToast(const std::string& toastText) {
    if (Object* root = objParent.Get()) orvex::ShowToast(*this, *root, textFont, toastText);
}

void CanvasScript::AddButtons(const std::vector<Handle<Object>>& _childrenList) {
    effectList = _childrenList;
    buttonList.clear();
    Object* content = content_eff.Get();
    if (!content) return;
    Engine& engine = GetEngine();
    Handle<CanvasScript> self = HandleAs<CanvasScript>();
    for (size_t i = 1; i <= effectList.size(); ++i) {
        const std::string number = std::to_string(i);
        Object* button = MakeElement(engine, "button" + number, content);
        auto* image = button->AddComponent<ui::Image>();
        image->SetPicture("bc_white");
        image->color = STRIP_BUTTON_CLEAR;
        ui::EnsureRect(*button).sizeDelta = {50, 24};
        Object* label = MakeElement(engine, "Text" + number, button);
        Fill(*label);
        AddText(*label, "特效" + number,
                {.font = textFont, .size = 14, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter});
        button->AddComponent<ui::Button>()->onClick.AddListener([self, name = button->Name()] {
            if (CanvasScript* screen = self.Get()) screen->func(name);
        });
        buttonList.push_back(button->GetHandle());
    }
}

void CanvasScript::func(const std::string& tag) {
    PlayClick();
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
                r.anchoredPosition = {-60.0f * static_cast<float>(j), 0, r.anchoredPosition.z};
            }
        }
    }
}

void CanvasScript::RemoveEffectButtons() {
    if (Object* content = content_eff.Get()) {
        std::vector<Object*> entries;
        for (const auto& child : content->Children()) entries.push_back(child.get());
        for (Object* entry : entries) {
            entry->SetActive(false);
            GetEngine().Destroy(entry);
        }
    }
    buttonList.clear();
}

void CanvasScript::ChangeCavansStatu(bool value) {
    if (Object* root = objParent.Get()) root->SetActive(value);
}

void CanvasScript::AddFireworksButton() {
    Object* content = content_eff.Get();
    if (!content) return;
    Engine& engine = GetEngine();
    Object* button = MakeElement(engine, "fireworkbutton", content);
    auto* image = button->AddComponent<ui::Image>();
    image->SetPicture("bc_white");
    image->color = STRIP_BUTTON_CLEAR;
    ui::EnsureRect(*button).sizeDelta = {50, 24};
    Object* label = MakeElement(engine, "fireworktext", button);
    Fill(*label);
    AddText(*label, "点火",
            {.font = textFont, .size = 14, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter});
    Handle<CanvasScript> self = HandleAs<CanvasScript>();
    button->AddComponent<ui::Button>()->onClick.AddListener([self, h = button->GetHandle()] {
        CanvasScript* screen = self.Get();
        if (!screen) return;
        screen->PlayClick();
        DrawStripButton(h.Get(), true);
        if (ARPlacement* controller = screen->arPlacement.Get()) controller->PlayFireworks();
    });
}

void CanvasScript::editText(const std::string& value) {
    if (ui::Text* text = waitText.Get()) text->text = value;
}

// ---- Buttons ----------------------------------------------------------------------------------

void CanvasScript::OnOptionButton(const std::string& type) {
    const Consts& consts = Mod(*this).consts;
    const std::vector<ConfigBean>* list = OptionList(consts, type);
    if (!list || list->empty()) {
        ShowToast("暂无数据");
        return;
    }
    if (type == consts.POP_TYPE_CAMERA) showPopInfo("视角", "icon_image", type);
    else if (type == consts.POP_TYPE_TRAY) showPopInfo("底座", "icon_effect", type);
    else if (type == consts.POP_TYPE_ACTION) showPopInfo("动作", "icon_action", type);
    else if (type == consts.POP_TYPE_WISH) showPopInfo("祝福语", "icon_effect", type);
}

void CanvasScript::showPopInfo(const std::string& titleName, const std::string& titleImage, const std::string& type) {
    Engine& engine = GetEngine();
    Object* root = objParent.Get();
    if (!root) return;

    // The catcher behind the panel: clear, full screen, closes the popup when tapped.
    Object* background = MakeElement(engine, "PopBg", root);
    Fill(*background);
    background->AddComponent<ui::Image>()->color = {1, 1, 1, 0};
    Handle<PopupWindow> popup = popupWindow;
    background->AddComponent<ui::Button>()->onClick.AddListener([popup] {
        if (PopupWindow* window = popup.Get()) window->OnBackgroundClick();
    });

    // The side panel at the right edge with the scrolling strip and the title.
    Object* panel = MakeElement(engine, "PopInfo", root);
    ObjLayout(*panel, {1, 0}, {1, 1}, {1, 0.5f}, {0, 0, 0}, {151, 0});
    panel->AddComponent<ui::Image>()->color = ui::COLOR_BLACK;

    Object* scrollView = MakeElement(engine, "scrollView", panel);
    ObjLayout(*scrollView, {0, 0}, {1, 1}, {0.5f, 0}, {0, 0, 0}, {0, -100});
    auto* scroll = scrollView->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->vertical = true;
    Object* viewport = MakeElement(engine, "Viewport", scrollView);
    ObjLayout(*viewport, {0, 0}, {1, 1}, {0, 1}, {0, 0, 0}, {0, 0});
    viewport->AddComponent<ui::Image>();
    viewport->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* content = MakeElement(engine, "Content", viewport);
    ObjLayout(*content, {0, 1}, {1, 1}, {0, 1}, {0, 0, 0}, {0, 0});
    auto* column = content->AddComponent<ui::VerticalLayoutGroup>();
    column->padding = {.top = 2};
    column->spacing = 20;
    column->childAlignment = ui::Alignment::UpperCenter;
    content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::FitMode::PreferredSize;
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->content = ui::EnsureRect(*content).HandleAs<ui::RectTransform>();

    Object* title = MakeElement(engine, "popTitle", panel);
    Place(title, {0, 1}, {23, -56}, {56, 24});
    Object* icon = MakeElement(engine, "image", title);
    icon->AddComponent<ui::Image>()->SetPicture(titleImage);
    Place(icon, {0, 0}, {0, 0}, {24, 24});
    Object* name = MakeElement(engine, "title", title);
    Place(name, {1, 0}, {0, 0}, {28, 24});
    AddText(*name, titleName, {.font = textFont, .size = 14, .alignment = ui::Alignment::MiddleCenter});

    if (GenerateSlidingList* strip = generateSlidingList.Get()) {
        strip->getContentTransform(&ui::EnsureRect(*content));
        strip->getLayoutGroup(column);
    }
    if (PopupWindow* window = popupWindow.Get()) {
        window->getPopupPanel(panel);
        window->getBackgroundPanel(background);
        window->ShowPopup(type);
    }
}

void CanvasScript::ScaleBtOnClick(Object& obj, float scaleFactor) {
    ScaleBtReset();
    if (Object* label = obj.ChildCount() > 0 ? obj.GetChild(0) : nullptr)
        if (auto* text = label->GetComponent<ui::Text>())
            text->color = ColorUtil::HexToColor(SCALE_LABEL_SELECTED_COLOR, GetEngine().GetLog());
    if (ARPlacement* controller = arPlacement.Get()) controller->ScaleObj(scaleFactor);
}

void CanvasScript::ScaleBtReset() {
    const ui::Color white = ColorUtil::HexToColor(SCALE_LABEL_COLOR, GetEngine().GetLog());
    for (Handle<ui::Text>* label : {&mutiply_1x_text, &mutiply_2x_text, &mutiply_3x_text, &mutiply_4x_text})
        if (ui::Text* text = label->Get()) text->color = white;
}

void CanvasScript::PlayClick() {
    if (OnlineAudioPlayer* player = onlineAudioPlayer.Get()) player->PlayLocalAudio("Sound/click", false);
}

}  // namespace orvex
