// The park selection screen and the load screen of the world screen: the selection pages through
// the park list with its arrows, a tap on the picture picks the park shown, and the load screen
// shows the download's progress until the scene controller hides it.

#include <cstdio>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/host/PlatformManager.h"
#include "module/world/WWPlacement.h"
#include "module/world/WWScreenPanels.h"
#include "module/world/WWScreenParts.h"

namespace orvex {

namespace ui = engine::ui;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using namespace wwparts;

namespace {

// Builds two full-screen layers under a canvas and keeps handles to their parts, so that later
// calls can change an element or pass over it once it is gone. The build calls come first;
// SetSelecting then reads the park list from the module and binds the arrows, whose taps move
// nowSelect and redraw through SetSelectImage. ChooseScene hands the park at nowSelect to the
// placement and takes the selection layer away. The load layer draws sliderValue, which
// GetSliderValue only stores and Update puts on screen.
std::string Percentage(float value) {
    char text[32];
    // The value is a fraction: 0.4567 gives "45.67%" and 1 gives "100.00%".
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(value) * 100.0);
    return text;
}

}  // namespace

// Writes the stored progress to the bar and its text on each call; either one is skipped when its
// handle is empty, so progress may arrive before the load screen is built.
void WWSelectionPanel::Update() {
    if (ui::Slider* bar = slider.Get()) bar->SetValue(sliderValue);
    if (ui::Text* text = sliderText.Get()) text->text = Percentage(sliderValue);
}

void WWSelectionPanel::BuildLoadScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* screen = MakeElement(engine, "loadScreen", &canvas);
    ObjLayout(*screen, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    AddPicture(*screen, "WorldWindow/ww_load_bg");
    loadScreen = screen->GetHandle();

    ui::Slider* bar = ui::CreateSlider(engine, "slider", screen);
    bar->minValue = 0.0f;
    bar->maxValue = 1.0f;
    // The bar only displays progress; a drag by the user must not move it.
    bar->interactable = false;
    Object& barObject = bar->Owner();
    // The pivot is the bar's top edge, placed 50 above the bottom, so the bar, 10 high, covers 40
    // to 50.
    ObjLayout(barObject, BOTTOM_CENTRE, BOTTOM_CENTRE, TOP_CENTRE, {0, 50, 0}, {400, 10});
    if (Object* background = barObject.Find("Background")) background->GetComponent<ui::Image>()->SetPicture("slider_background");
    if (Object* fill = barObject.Find("Fill Area/Fill")) fill->GetComponent<ui::Image>()->SetPicture("slider_fill");
    if (Object* handle = barObject.Find("Handle Slide Area/Handle")) handle->SetActive(false);
    slider = bar->HandleAs<ui::Slider>();

    Object* wait = MakeElement(engine, "waitText", screen);
    waitText = AddText(*wait, "加载中...", {.font = textFont, .size = 14, .alignment = ui::Alignment::MiddleLeft})->HandleAs<ui::Text>();
    // The waiting text's top edge lies 80 above the bottom.
    ObjLayout(*wait, BOTTOM_CENTRE, BOTTOM_CENTRE, TOP_CENTRE, {0, 80, 0}, {70, 20});
    Object* percent = MakeElement(engine, "sliderText", screen);
    sliderText = AddText(*percent, Percentage(sliderValue), {.font = textFont, .size = 18, .alignment = ui::Alignment::MiddleRight})
                     ->HandleAs<ui::Text>();
    // Centred 70 to the right and 100 wide, the number covers x 20 to 120 and shares its top edge
    // at 80 with the waiting text.
    ObjLayout(*percent, BOTTOM_CENTRE, BOTTOM_CENTRE, TOP_CENTRE, {70, 80, 0}, {100, 25});
}

void WWSelectionPanel::BuildSelectingScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* screen = MakeElement(engine, "SelectingScreen", &canvas);
    ObjLayout(*screen, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    AddPicture(*screen, "WorldWindow/ww_load_bg");
    SelectingScreen = screen->GetHandle();

    // The exit button leaves the module from every state of the selection.
    Object* exit = Element(engine, "SelectExitBtn", *screen, TOP_LEFT, {36, -30, 0}, {20, 20});
    AddPicture(*exit, "WorldWindow/ww_exit_btn");
    OnClick(*this, *exit, [](WWSelectionPanel& s) { PlatformManager::Instance(s.GetEngine()).GoBack(); });

    Object* picture = Element(engine, "SceneImage", *screen, CENTRE, {0, 0, 0}, {340, 335});
    // This fixed picture stands in until SetSelectImage has loaded a park's icon.
    picture->AddComponent<ui::RawImage>()->texture = engine.System<ui::UiSystem>().GetResources().GetPicture("WorldWindow/ww_shenmiao");
    // Bound already at build time, because a tap before any list has arrived must reach
    // ChooseScene, which can ask for the list again.
    OnClick(*this, *picture, [](WWSelectionPanel& s) { s.ChooseScene(); });
    SceneImage = picture->GetHandle();

    Object* left = Element(engine, "LeftBtn", *screen, CENTRE, {-211, 0, 0}, {38, 66});
    AddPicture(*left, "WorldWindow/left_btn_off");
    // The arrows get a button but no step yet; SetSelecting binds them once there is a list to
    // page through.
    left->AddComponent<ui::Button>();
    LeftBtn = left->GetHandle();
    Object* right = Element(engine, "RightBtn", *screen, CENTRE, {211, 0, 0}, {38, 66});
    AddPicture(*right, "WorldWindow/right_btn_off");
    right->AddComponent<ui::Button>();
    RightBtn = right->GetHandle();
}

// ---- Selection --------------------------------------------------------------------------------

void WWSelectionPanel::SetArrowPictures() {
    // An arrow is lit only when it has somewhere to go. With three parks maxSelect is 2: at
    // nowSelect 0 only the right one is lit, at 1 both, at 2 only the left one.
    if (Object* left = LeftBtn.Get())
        left->GetComponent<ui::Image>()->SetPicture(nowSelect != 0 ? "WorldWindow/left_btn_on" : "WorldWindow/left_btn_off");
    if (Object* right = RightBtn.Get())
        right->GetComponent<ui::Image>()->SetPicture(nowSelect < maxSelect ? "WorldWindow/right_btn_on" : "WorldWindow/right_btn_off");
}

void WWSelectionPanel::SetSelecting() {
    const auto& scenes = Mod(host).wwconst.worldSceneBeans;
    // Index of the last park. An empty list gives -1, which keeps the right arrow off and makes
    // its step return at once. nowSelect itself is left as it was.
    maxSelect = static_cast<int>(scenes.size()) - 1;
    SetArrowPictures();
    // A second list answer (the host handing the session over again) binds afresh, not twice.
    if (Object* picture = SceneImage.Get())
        OnClick(
            *this, *picture, [](WWSelectionPanel& s) { s.ChooseScene(); }, Binding::Replace);
    if (Object* left = LeftBtn.Get())
        OnClick(
            *this, *left,
            [](WWSelectionPanel& s) {
                // Paging stops at the first park and does not wrap round.
                if (s.nowSelect <= 0) return;
                --s.nowSelect;
                s.SetSelectImage();
            },
            Binding::Replace);
    if (Object* right = RightBtn.Get())
        OnClick(
            *this, *right,
            [](WWSelectionPanel& s) {
                // maxSelect is read at the time of the tap, so a list set later moves this limit
                // as well.
                if (s.nowSelect >= s.maxSelect) return;
                ++s.nowSelect;
                s.SetSelectImage();
            },
            Binding::Replace);
}

void WWSelectionPanel::SetSelectImage() {
    const auto& scenes = Mod(host).wwconst.worldSceneBeans;
    // An index outside the list or a park without an icon leaves the picture as it is; the arrows
    // are still redrawn below.
    if (nowSelect >= 0 && nowSelect < static_cast<int>(scenes.size()) && scenes[nowSelect].icon) {
        // The callback holds a handle to the picture, not the panel, so an image that arrives
        // after the element is gone is dropped.
        ImageLoader::LoadImageThen(GetEngine(), scenes[nowSelect].icon, [picture = SceneImage](const ui::PicturePtr& texture) {
            if (Object* p = picture.Get()) p->GetComponent<ui::RawImage>()->texture = texture;
        });
    }
    SetArrowPictures();
}

void WWSelectionPanel::ChooseScene() {
    const auto& scenes = Mod(host).wwconst.worldSceneBeans;
    // Without a list the picture points at no park; after a failed list request it asks again.
    if (nowSelect < 0 || nowSelect >= static_cast<int>(scenes.size())) {
        // Only a failed request is repeated; while the first answer is still awaited a tap does
        // nothing.
        if (WWPlacement* placement = m_WWPlacement.Get(); placement && placement->sceneListFailed) placement->GetSceneList();
        return;
    }
    const NullableString sceneId = scenes[nowSelect].sceneId;
    if (WWPlacement* placement = m_WWPlacement.Get()) placement->SelectScene(sceneId);
    // ShowSelecting had switched the load screen on as well, so hiding this layer leaves the load
    // screen up for the download.
    if (Object* screen = SelectingScreen.Get()) screen->SetActive(false);
}

void WWSelectionPanel::ShowSelecting() {
    // Both layers go on together; neither the progress nor the selected index is reset here.
    if (Object* load = loadScreen.Get()) load->SetActive(true);
    if (Object* screen = SelectingScreen.Get()) screen->SetActive(true);
}

// ---- Loading ----------------------------------------------------------------------------------

void WWSelectionPanel::GetSliderValue(float _value) { sliderValue = _value; }

void WWSelectionPanel::HiddenLoadScreen() {
    if (Object* load = loadScreen.Get(); load && load->ActiveSelf()) load->SetActive(false);
}

}  // namespace orvex
