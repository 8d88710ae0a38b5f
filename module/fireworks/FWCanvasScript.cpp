#include "module/fireworks/FWCanvasScript.h"

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"
#include "module/overlays/ScreenPieces.h"

namespace orvex {

using namespace engine;

namespace {

// ---- The show list window -----------------------------------------------------------------------

constexpr Vec2 HINT_POSITION{0, 205};
constexpr Vec2 HINT_SIZE{200, 20};
constexpr float PANEL_HEIGHT = 193;
// The row of shows hangs this far below the panel's top edge.
constexpr float LIST_TOP_GAP = 8.5f;
constexpr float LIST_HEIGHT = 100;
constexpr ui::Padding ROW_PADDING{.left = 20, .right = 20, .top = 3, .bottom = 3};
constexpr float ROW_SPACING = 12;
constexpr Vec2 START_POSITION{0, 20};
constexpr Vec2 START_SIZE{180, 60};

// One show of the row: its cover on top, its name under it, and the selection mark over both.
constexpr Vec2 ITEM_SIZE{56, 93};
constexpr Vec2 COVER_SIZE{56, 56};
constexpr Vec2 TITLE_POSITION{0, -56};
constexpr Vec2 TITLE_SIZE{56, 17};

// The fire button, over the scale bar.
constexpr Vec2 FIRE_POSITION{0, 140};
constexpr Vec2 FIRE_SIZE{180, 60};

constexpr ui::Color CLEAR{1, 1, 1, 0};

}  // namespace

// ---- Life -------------------------------------------------------------------------------------

void FWCanvasScript::Awake() {
    Engine& engine = GetEngine();
    engine.FindInto(fwARPlacement, true);
    engine.FindInto(popupWindow, true);
    engine.FindInto(generateSlidingList, true);
    engine.FindInto(onlineAudioPlayer, true);
    RegisterEntryPoint("editText", [this](const std::string& value) { editText(value); });
}

void FWCanvasScript::Start() { Build(); }

void FWCanvasScript::Update() { UpdateCanvas(); }

// ---- Building ---------------------------------------------------------------------------------

void FWCanvasScript::Build() {
    Engine& engine = GetEngine();
    Object* root = objParent.Get();
    if (!root) {
        engine.GetLog().Error("FWCanvasScript: no UI root");
        return;
    }
    built = true;
    Handle<FWCanvasScript> self = HandleAs<FWCanvasScript>();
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
    onClick(*b, [](FWCanvasScript& s) {
        if (FWARPlacement* controller = s.fwARPlacement.Get()) controller->Reset();
        ResetScaleLabels(s.ScaleBar(), s.GetEngine().GetLog());
    });
    b = BuildIconButton(engine, *root, textFont,
                        {.name = "textBtn", .icon = "text_image", .label = "text_text", .picture = "icon_effect", .text = "祝福语"},
                        {textBtn, text_image, text_text});
    onClick(*b, [](FWCanvasScript& s) { s.OnWishClick(); });
    // Hidden until a show with wishes has loaded.
    b->SetActive(false);

    BuildScaleBar(engine, *root, textFont, ScaleBar(), [self](Object& tapped, float factor) {
        FWCanvasScript* screen = self.Get();
        if (!screen) return;
        SelectScaleLabel(screen->ScaleBar(), tapped, screen->GetEngine().GetLog());
        if (FWARPlacement* controller = screen->fwARPlacement.Get()) controller->ScaleObj(factor);
    });

    // The loading overlay of the scene lies over the controls; only the back button is above it,
    // so that the user can leave while a show loads.
    if (Object* load = loadScreen.Get(); load && load->Parent() == root) load->SetAsLastSibling();

    Object* back = MakeElement(engine, "backBtn", root);
    back->layer = ui::UI_LAYER;
    back->AddComponent<ui::Image>()->SetPicture("icon_back");
    onClick(*back, [](FWCanvasScript& s) {
        if (FWARPlacement* controller = s.fwARPlacement.Get()) controller->CallNativeGoBack();
    });
    backBtn = back->GetHandle();

    UpdateCanvas();
}

// ---- Per-frame layout -------------------------------------------------------------------------

void FWCanvasScript::UpdateCanvas() {
    if (!built) return;
    const std::optional<LayoutTable> which = LayoutTableFor(GetEngine().GetPlatform().Orientation());
    if (!which) return;
    const ControlsLayout& t = ControlsLayoutFor(*which);

    PlaceAt(backBtn.Get(), {0, 1}, t.backPosition, BACK_BUTTON_SIZE);
    // The wish button takes the first slot of the top row.
    PlaceButton(textBtn.Get(), text_image.Get(), text_text.Get(), {1, 1}, t.slotOrigin, t.button);
    PlaceButton(photoBtn.Get(), photo_image.Get(), photo_text.Get(), {0, 0}, t.photoPosition, t.button);
    if (Object* reset = resetBtn.Get()) {
        PlaceAt(reset, t.reset.anchor, t.reset.pivot, t.reset.position, t.button.size);
        PlaceAt(reset_image.Get(), t.button.iconAnchor, {0, 0}, t.button.iconSize);
        PlaceAt(reset_text.Get(), t.button.labelAnchor, {0, 0}, t.button.labelSize);
    }
    PlaceScaleBar(ScaleBar(), t);
}

ScaleBarParts FWCanvasScript::ScaleBar() {
    return {.line = mutiplyLine,
            .image = img_muti,
            .buttons = {&mutiply_1x, &mutiply_2x, &mutiply_3x, &mutiply_4x},
            .labels = {&mutiply_1x_text, &mutiply_2x_text, &mutiply_3x_text, &mutiply_4x_text}};
}

// ---- The show list window -----------------------------------------------------------------------

void FWCanvasScript::SetFireworksList(const std::optional<std::vector<ModelDetailBean>>& list) {
    Engine& engine = GetEngine();
    Object* root = objParent.Get();
    if (!root) return;
    Object* back = backBtn.Get();
    if (Object* old = FireworksWindow.Get()) {
        // The back button lives on; the old window and its items go (out of sight at once, out of
        // the tree at the end of the frame).
        if (back) back->SetParent(root, false);
        old->SetActive(false);
        engine.Destroy(old);
    }
    FireworksWindow.Reset();
    content_eff.Reset();

    Object* window = MakeElement(engine, "FireworksWindow", root);
    window->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_frame");
    FillParent(*window);
    FireworksWindow = window->GetHandle();

    Object* hint = MakeElement(engine, "Hint", window);
    hint->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_hint");
    PlaceAt(hint, {0.5f, 0}, HINT_POSITION, HINT_SIZE);
    Object* hintImage = MakeElement(engine, "HintImage", hint);
    hintImage->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_icon");
    PlaceAt(hintImage, {0, 0.5f}, {12, 0}, {16, 16});
    Object* hintText = MakeElement(engine, "HintText", hint);
    AddText(*hintText, "选择想要燃放的烟花", {.font = textFont, .size = 10, .alignment = ui::Alignment::MiddleCenter});
    PlaceAt(hintText, {0, 0.5f}, {28, 0}, {170, 16});

    Object* panel = MakeElement(engine, "fireworks", window);
    panel->AddComponent<ui::Image>()->SetPicture("Fireworks/background_brown");
    ObjLayout(*panel, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0, 0}, {0, PANEL_HEIGHT});

    // The shows scroll sideways behind a mask that is itself not drawn.
    Object* scrollView = MakeElement(engine, "fireworksList", panel);
    ObjLayout(*scrollView, {0, 1}, {1, 1}, {0.5f, 1}, {0, -LIST_TOP_GAP, 0}, {0, LIST_HEIGHT});
    auto* scroll = scrollView->AddComponent<ui::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    Object* viewport = MakeElement(engine, "viewport_eff", scrollView);
    FillParent(*viewport);
    viewport->AddComponent<ui::Image>()->color = ui::COLOR_BLACK;
    viewport->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* row = MakeElement(engine, "Content_eff", viewport);
    ObjLayout(*row, {0, 0}, {0, 1}, {0, 1}, {0, 0, 0}, {0, 0});
    auto* layout = row->AddComponent<ui::HorizontalLayoutGroup>();
    layout->padding = ROW_PADDING;
    layout->spacing = ROW_SPACING;
    layout->childAlignment = ui::Alignment::UpperLeft;
    row->AddComponent<ui::ContentSizeFitter>()->horizontalFit = ui::FitMode::PreferredSize;
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->content = ui::EnsureRect(*row).HandleAs<ui::RectTransform>();
    content_eff = row->GetHandle();

    Object* start = MakeElement(engine, "startBtn", panel);
    start->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_btn");
    PlaceAt(start, {0.5f, 0}, START_POSITION, START_SIZE);
    Handle<FWCanvasScript> self = HandleAs<FWCanvasScript>();
    start->AddComponent<ui::Button>()->onClick.AddListener([self] {
        if (FWCanvasScript* screen = self.Get()) screen->OnStartClick();
    });

    if (back) back->SetParent(window, false);

    if (!list || list->empty()) {
        ShowToast(EMPTY_LIST_TOAST);
        return;
    }
    for (const ModelDetailBean& show : *list) AddItem(*row, show);
}

void FWCanvasScript::AddItem(Object& row, const ModelDetailBean& show) {
    Engine& engine = GetEngine();
    Object* item = MakeElement(engine, show.modelId.value_or(""), &row);
    ui::EnsureRect(*item).SetSizeDelta(ITEM_SIZE);
    // A clear picture over the whole item catches its taps.
    item->AddComponent<ui::Image>()->color = CLEAR;
    Handle<FWCanvasScript> self = HandleAs<FWCanvasScript>();
    item->AddComponent<ui::Button>()->onClick.AddListener([self, show] {
        if (FWCanvasScript* screen = self.Get()) screen->OnItemClick(show);
    });

    Object* cover = MakeElement(engine, "itemImage", item);
    PlaceAt(cover, {0.5f, 1}, {0, 0}, COVER_SIZE);
    // The picture is added once it has arrived: an item without a cover shows no empty box.
    ImageLoader::LoadImageThen(engine, show.coverUrl, [cell = cover->GetHandle()](const ui::PicturePtr& picture) {
        if (Object* shown = cell.Get()) {
            auto* image = shown->GetComponent<ui::RawImage>();
            if (!image) image = shown->AddComponent<ui::RawImage>();
            image->texture = picture;
        }
    });

    Object* title = MakeElement(engine, "title", item);
    AddText(*title, show.name.value_or(""), {.font = textFont, .size = 12, .alignment = ui::Alignment::MiddleCenter});
    PlaceAt(title, {0.5f, 1}, TITLE_POSITION, TITLE_SIZE);

    Object* mark = MakeElement(engine, "option", item);
    mark->AddComponent<ui::Image>()->SetPicture("option_selected");
    PlaceAt(mark, {0.5f, 0.5f}, {0, 0}, ITEM_SIZE);
    mark->SetActive(false);
}

void FWCanvasScript::OnItemClick(const ModelDetailBean& show) {
    nowFirework.reset();
    Object* row = content_eff.Get();
    if (!row) return;
    const std::string name = show.name.value_or("");
    for (const auto& item : row->Children()) {
        Object* mark = item->Find("option");
        if (!mark) continue;
        const Object* title = item->Find("title");
        const auto* text = title ? title->GetComponent<ui::Text>() : nullptr;
        if (!text || text->text != name) {
            mark->SetActive(false);
        } else if (!mark->ActiveSelf()) {
            mark->SetActive(true);
            nowFirework = show;
        } else {
            mark->SetActive(false);
        }
    }
}

void FWCanvasScript::OnStartClick() {
    if (!nowFirework) {
        ShowToast(NO_SELECTION_TOAST);
        return;
    }
    if (FWARPlacement* controller = fwARPlacement.Get()) controller->StartFireworks(*nowFirework);
}

void FWCanvasScript::HideFireworks() {
    if (Object* window = FireworksWindow.Get()) window->SetActive(false);
    if (Object* back = backBtn.Get()) back->SetParent(objParent.Get(), false);
}

void FWCanvasScript::ResetFireworks() {
    Object* window = FireworksWindow.Get();
    if (!window) return;
    window->SetActive(true);
    if (Object* back = backBtn.Get()) back->SetParent(window, false);
}

// ---- The fire and wish buttons ------------------------------------------------------------------

void FWCanvasScript::AddFireworksButton() {
    Object* root = objParent.Get();
    if (!root || FireworkButton) return;
    Object* button = MakeElement(GetEngine(), "FireworkButton", root);
    button->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_btn");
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
        button->SetActive(false);
        GetEngine().Destroy(button);
    }
    FireworkButton.Reset();
}

void FWCanvasScript::ReconfigureButtons() {
    const std::vector<ConfigBean>* wishes = OptionList(Mod(*this).consts, Mod(*this).consts.POP_TYPE_WISH);
    if (Object* button = textBtn.Get()) button->SetActive(wishes && !wishes->empty());
}

void FWCanvasScript::OnWishClick() {
    const Consts& consts = Mod(*this).consts;
    const std::vector<ConfigBean>* wishes = OptionList(consts, consts.POP_TYPE_WISH);
    Object* root = objParent.Get();
    if (!wishes || wishes->empty() || !root) {
        ShowToast(NO_WISHES_TOAST);
        return;
    }
    const std::string title = "祝福语";
    const std::string icon = "icon_effect";
    ShowOptionPopup(GetEngine(), *root, textFont, {.titleName = title, .titleImage = icon, .type = consts.POP_TYPE_WISH},
                    popupWindow, generateSlidingList);
}

// ---- Loading --------------------------------------------------------------------------------------

void FWCanvasScript::getSliderValue(float _value) { sliderValue = _value; }

void FWCanvasScript::HiddenLoadScreen() {
    RunLoadFinishedOnce(*this, flag, loadScreen);
    ReconfigureButtons();
}

void FWCanvasScript::editText(const std::string& value) {
    if (ui::Text* text = waitText.Get()) text->text = value;
}

void FWCanvasScript::ShowToast(const std::string& toastText) {
    if (Object* root = objParent.Get()) orvex::ShowToast(*this, *root, textFont, toastText);
}

}  // namespace orvex
