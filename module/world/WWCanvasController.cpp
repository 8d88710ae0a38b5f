#include "module/world/WWCanvasController.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/content/SoundResources.h"
#include "module/host/PlatformManager.h"
#include "module/world/MapCameraController.h"
#include "module/world/WWPlacement.h"
#include "module/world/WWScreenParts.h"

namespace orvex {

namespace ui = engine::ui;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

namespace {

std::string Percentage(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(value) * 100.0);
    return text;
}

}  // namespace

using namespace wwparts;

// ---- Life -------------------------------------------------------------------------------------

void WWCanvasController::Start() {
    engine::Engine& engine = GetEngine();
    engine.FindInto(m_MapCameraController, true);
    engine.FindInto(onlineAudioPlayer, true);
    engine.FindInto(m_WWPlacement, true);

    CloseMap();
    if (Object* big = m_maxMap.Get()) OnClick(*this, *big, [](WWCanvasController& s) { s.CloseMap(); });
    if (Object* mini = m_miniMap.Get()) OnClick(*this, *mini, [](WWCanvasController& s) { s.OpenMap(); });

    Object* canvas = Canvas();
    if (!canvas) {
        engine.GetLog().Error("WWCanvasController: the scene gave no canvas");
        return;
    }
    // Later parts draw on top of earlier ones.
    BuildCornerButtons(*canvas);
    InitialName(*canvas);
    InitialIntroduce(*canvas);
    InitialAniButton(*canvas);
    InitialQuest(*canvas);
    BuildSettingScreen(*canvas);
    BuildExitScreen(*canvas);
    BuildLoadScreen(*canvas);
    BuildSelectingScreen(*canvas);
    if (MapCameraController* camera = m_MapCameraController.Get()) camera->isThree = true;
}

void WWCanvasController::Update() {
    if (ui::Slider* bar = slider.Get()) bar->SetValue(sliderValue);
    if (ui::Text* text = sliderText.Get()) text->text = Percentage(sliderValue);
    if (finishSet) PlaceMarkers();
    if (isAni)
        for (const auto& marker : m_labels)
            if (Object* m = marker.Get()) m->SetActive(false);
}

// ---- Building ---------------------------------------------------------------------------------


void WWCanvasController::BuildCornerButtons(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* back = Element(engine, "m_back", canvas, TOP_LEFT, {24, -20, 0}, {80, 40});
    AddPicture(*back, "WorldWindow/ww_back");
    OnClick(*this, *back, [](WWCanvasController& s) { s.BackAction(); });
    m_back = back->GetHandle();

    Object* sound = Element(engine, "m_sound", canvas, TOP_RIGHT, {-27, -68, 0}, {40, 40});
    AddPicture(*sound, hasVoice ? "WorldWindow/ww_voice_on" : "WorldWindow/ww_voice_off");
    OnClick(*this, *sound, [](WWCanvasController& s) { s.ChangeVoice(); });
    m_sound = sound->GetHandle();

    Object* setting = Element(engine, "m_setting", canvas, TOP_RIGHT, {-27, -20, 0}, {40, 40});
    AddPicture(*setting, "WorldWindow/ww_setting");
    OnClick(*this, *setting, [](WWCanvasController& s) { s.ShowSetting(); });
    m_setting = setting->GetHandle();
}

void WWCanvasController::BuildSettingScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    engine::Log& log = engine.GetLog();
    Object* layer = MakeElement(engine, "SettingScreen", &canvas);
    ObjLayout(*layer, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    SettingScreen = layer->GetHandle();

    // A tap beside the panel closes the settings.
    Object* background = MakeElement(engine, "SettingBackground", layer);
    ObjLayout(*background, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    background->AddComponent<ui::Image>()->color = {0, 0, 0, 0};
    OnClick(*this, *background, [](WWCanvasController& s) { s.CloseSetting(); });

    Object* panel = MakeElement(engine, "SettingPanel", layer);
    ObjLayout(*panel, {1, 0}, {1, 1}, {1, 0.5f}, {0, 0, 0}, {276, 0});
    panel->AddComponent<ui::Image>()->color = ui::COLOR_BLACK;

    auto text = [&](const std::string& name, Object& parent, const std::string& value, int size, ui::Alignment align,
                    const char* hex = "#FFFFFFFF") {
        Object* element = MakeElement(engine, name, &parent);
        AddText(*element, value, {.font = textFont, .size = size, .alignment = align, .color = ColorUtil::HexToColor(hex, log)});
        return element;
    };
    Object* title = text("SettingTitle", *panel, "设置", 14, ui::Alignment::MiddleCenter);
    ObjLayout(*title, {0, 1}, {1, 1}, TOP_CENTRE, {0, -15, 0}, {0, 20});
    Object* line = MakeElement(engine, "SettingLine", panel);
    ObjLayout(*line, {0, 1}, {1, 1}, TOP_CENTRE, {0, -47, 0}, {0, 1});
    AddColour(*line, log, "#FFFFFF33");

    Object* general = text("SettingGeneral", *panel, "通用", 10, ui::Alignment::MiddleLeft, "#FFFFFFB5");
    ObjLayout(*general, TOP_LEFT, TOP_LEFT, TOP_LEFT, {14, -70, 0}, {20, 14});
    Object* showPoints = text("LabelShow", *panel, "点位显示", 12, ui::Alignment::MiddleLeft);
    ObjLayout(*showPoints, {0, 1}, {1, 1}, TOP_LEFT, {15, -90, 0}, {-15, 24});
    OnClick(*this, *showPoints, [](WWCanvasController& s) { s.ChangeLabelShow(); });
    Object* sw = Element(engine, "LabelSwitch", *panel, TOP_RIGHT, {-13, -90, 0}, {40, 24});
    AddPicture(*sw, showLabel ? "WorldWindow/ww_switch_on" : "WorldWindow/ww_switch_off")->raycastTarget = false;
    LabelSwitch = sw->GetHandle();
    const Vec2 knobEnd = showLabel ? Vec2(1, 0.5f) : Vec2(0, 0.5f);
    Object* dot = Element(engine, "LabelSwitchDot", *sw, knobEnd, {0, 0, 0}, {24, 24});
    AddPicture(*dot, "WorldWindow/ww_switch_dot")->raycastTarget = false;
    LabelSwitchDot = dot->GetHandle();

    Object* view = text("SettingView", *panel, "视角", 10, ui::Alignment::MiddleLeft, "#FFFFFFB5");
    ObjLayout(*view, TOP_LEFT, TOP_LEFT, TOP_LEFT, {14, -132, 0}, {20, 14});
    Object* first = text("FirstPerson", *panel, "第一人称", 12, ui::Alignment::MiddleLeft);
    ObjLayout(*first, {0, 1}, {1, 1}, TOP_LEFT, {15, -156, 0}, {-15, 24});
    OnClick(*this, *first, [](WWCanvasController& s) { s.SetThree(false); });
    Object* third = text("ThirdPerson", *panel, "第三人称", 12, ui::Alignment::MiddleLeft);
    ObjLayout(*third, {0, 1}, {1, 1}, TOP_LEFT, {15, -191, 0}, {-15, 24});
    OnClick(*this, *third, [](WWCanvasController& s) { s.SetThree(true); });
    Object* firstDot = Element(engine, "FirstPersonDot", *panel, TOP_RIGHT, {-15, -160, 0}, {16, 16});
    AddPicture(*firstDot, "WorldWindow/ww_choose_off")->raycastTarget = false;
    FirstPersonDot = firstDot->GetHandle();
    Object* thirdDot = Element(engine, "ThirdPersonDot", *panel, TOP_RIGHT, {-15, -195, 0}, {16, 16});
    AddPicture(*thirdDot, "WorldWindow/ww_choose_on")->raycastTarget = false;
    ThirdPersonDot = thirdDot->GetHandle();

    Object* getOut = Element(engine, "GetOutBtn", *panel, BOTTOM_CENTRE, {0, 20, 0}, {240, 40});
    AddPicture(*getOut, "WorldWindow/ww_getout_btn");
    OnClick(*this, *getOut, [](WWCanvasController& s) {
        if (MapCameraController* camera = s.m_MapCameraController.Get()) camera->Reset();
        s.CloseSetting();
    });
    Object* logo = Element(engine, "GetOutLogo", *getOut, CENTRE, {-32, 0, 0}, {18, 18});
    AddPicture(*logo, "WorldWindow/ww_getout_logo")->raycastTarget = false;
    Object* getOutText = text("GetOutText", *getOut, "脱离卡死", 12, ui::Alignment::MiddleCenter, "#00E1FFFF");
    ObjLayout(*getOutText, CENTRE, CENTRE, CENTRE, {9, 0, 0}, {48, 17});
    getOutText->GetComponent<ui::Text>()->raycastTarget = false;

    layer->SetActive(false);
}

void WWCanvasController::BuildExitScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    engine::Log& log = engine.GetLog();
    Object* layer = MakeElement(engine, "ExitScreen", &canvas);
    ObjLayout(*layer, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    AddColour(*layer, log, "#0000004D");
    OnClick(*this, *layer, [](WWCanvasController& s) { s.CloseExitScreen(); });
    ExitScreen = layer->GetHandle();

    Object* box = Element(engine, "ExitBox", *layer, CENTRE, {0, 0, 0}, {311, 148});
    AddPicture(*box, "WorldWindow/ww_exit_bg");
    auto text = [&](const std::string& name, const std::string& value, int size, bool bold, const char* hex) {
        Object* element = MakeElement(engine, name, box);
        AddText(*element, value,
                {.font = textFont,
                 .size = size,
                 .style = bold ? ui::FontStyle::Bold : ui::FontStyle::Normal,
                 .alignment = ui::Alignment::MiddleCenter,
                 .color = ColorUtil::HexToColor(hex, log)});
        return element;
    };
    Object* title = text("ExitTitle", "确认退出？", 16, true, "#FFFFFFFF");
    ObjLayout(*title, TOP_CENTRE, TOP_CENTRE, TOP_CENTRE, {0, -24, 0}, {100, 24});
    title->GetComponent<ui::Text>()->raycastTarget = false;
    Object* detail = text("ExitDetail", "退出会直接返回主页面", 14, true, "#969799FF");
    ObjLayout(*detail, TOP_CENTRE, TOP_CENTRE, TOP_CENTRE, {0, -56, 0}, {200, 20});
    detail->GetComponent<ui::Text>()->raycastTarget = false;
    Object* cancel = text("ExitCancel", "取消", 16, false, "#FFFFFFFF");
    ObjLayout(*cancel, {0, 0}, {0, 0}, {0, 0}, {0, 0, 0}, {155, 48});
    OnClick(*this, *cancel, [](WWCanvasController& s) { s.CloseExitScreen(); });
    Object* leave = text("ExitConfirm", "退出", 14, true, "#FF0000FF");
    ObjLayout(*leave, {1, 0}, {1, 0}, {1, 0}, {0, 0, 0}, {155, 48});
    OnClick(*this, *leave, [](WWCanvasController& s) { s.ExitAction(); });

    layer->SetActive(false);
}

void WWCanvasController::BuildLoadScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* screen = MakeElement(engine, "loadScreen", &canvas);
    ObjLayout(*screen, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    AddPicture(*screen, "WorldWindow/ww_load_bg");
    loadScreen = screen->GetHandle();

    ui::Slider* bar = ui::CreateSlider(engine, "slider", screen);
    bar->minValue = 0.0f;
    bar->maxValue = 1.0f;
    bar->interactable = false;
    Object& barObject = bar->Owner();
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
    ObjLayout(*percent, BOTTOM_CENTRE, BOTTOM_CENTRE, TOP_CENTRE, {70, 80, 0}, {100, 25});
}

void WWCanvasController::BuildSelectingScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* screen = MakeElement(engine, "SelectingScreen", &canvas);
    ObjLayout(*screen, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    AddPicture(*screen, "WorldWindow/ww_load_bg");
    SelectingScreen = screen->GetHandle();

    // The exit button leaves the module from every state of the selection.
    Object* exit = Element(engine, "SelectExitBtn", *screen, TOP_LEFT, {36, -30, 0}, {20, 20});
    AddPicture(*exit, "WorldWindow/ww_exit_btn");
    OnClick(*this, *exit, [](WWCanvasController& s) { PlatformManager::Instance(s.GetEngine()).GoBack(); });

    Object* picture = Element(engine, "SceneImage", *screen, CENTRE, {0, 0, 0}, {340, 335});
    picture->AddComponent<ui::RawImage>()->texture =
        engine.System<ui::UiSystem>().GetResources().GetPicture("WorldWindow/ww_shenmiao");
    OnClick(*this, *picture, [](WWCanvasController& s) { s.ChooseScene(); });
    SceneImage = picture->GetHandle();

    Object* left = Element(engine, "LeftBtn", *screen, CENTRE, {-211, 0, 0}, {38, 66});
    AddPicture(*left, "WorldWindow/left_btn_off");
    left->AddComponent<ui::Button>();
    LeftBtn = left->GetHandle();
    Object* right = Element(engine, "RightBtn", *screen, CENTRE, {211, 0, 0}, {38, 66});
    AddPicture(*right, "WorldWindow/right_btn_off");
    right->AddComponent<ui::Button>();
    RightBtn = right->GetHandle();
}

// ---- Selection --------------------------------------------------------------------------------

void WWCanvasController::SetArrowPictures() {
    if (Object* left = LeftBtn.Get()) left->GetComponent<ui::Image>()->SetPicture(nowSelect != 0 ? "WorldWindow/left_btn_on" : "WorldWindow/left_btn_off");
    if (Object* right = RightBtn.Get())
        right->GetComponent<ui::Image>()->SetPicture(nowSelect < maxSelect ? "WorldWindow/right_btn_on" : "WorldWindow/right_btn_off");
}

void WWCanvasController::SetSelecting() {
    const auto& scenes = Mod(*this).wwconst.worldSceneBeans;
    maxSelect = static_cast<int>(scenes.size()) - 1;
    SetArrowPictures();
    // A second list answer (the host handing the session over again) binds afresh, not twice.
    if (Object* picture = SceneImage.Get())
        OnClick(*this, *picture, [](WWCanvasController& s) { s.ChooseScene(); }, Binding::Replace);
    if (Object* left = LeftBtn.Get())
        OnClick(*this, *left, [](WWCanvasController& s) {
            if (s.nowSelect <= 0) return;
            --s.nowSelect;
            s.SetSelectImage();
        }, Binding::Replace);
    if (Object* right = RightBtn.Get())
        OnClick(*this, *right, [](WWCanvasController& s) {
            if (s.nowSelect >= s.maxSelect) return;
            ++s.nowSelect;
            s.SetSelectImage();
        }, Binding::Replace);
}

void WWCanvasController::SetSelectImage() {
    const auto& scenes = Mod(*this).wwconst.worldSceneBeans;
    if (nowSelect >= 0 && nowSelect < static_cast<int>(scenes.size()) && scenes[nowSelect].icon) {
        ImageLoader::LoadImageThen(GetEngine(), scenes[nowSelect].icon,
                                   [picture = SceneImage](const ui::PicturePtr& texture) {
                                       if (Object* p = picture.Get()) p->GetComponent<ui::RawImage>()->texture = texture;
                                   });
    }
    SetArrowPictures();
}

void WWCanvasController::ChooseScene() {
    const auto& scenes = Mod(*this).wwconst.worldSceneBeans;
    // Without a list the picture points at no park; after a failed list request it asks again.
    if (nowSelect < 0 || nowSelect >= static_cast<int>(scenes.size())) {
        if (WWPlacement* placement = m_WWPlacement.Get(); placement && placement->sceneListFailed) placement->GetSceneList();
        return;
    }
    const NullableString sceneId = scenes[nowSelect].sceneId;
    if (WWPlacement* placement = m_WWPlacement.Get()) placement->SelectScene(sceneId);
    if (Object* screen = SelectingScreen.Get()) screen->SetActive(false);
}

void WWCanvasController::ShowSelecting() {
    if (Object* load = loadScreen.Get()) load->SetActive(true);
    if (Object* screen = SelectingScreen.Get()) screen->SetActive(true);
}

// ---- Loading ----------------------------------------------------------------------------------

void WWCanvasController::GetSliderValue(float _value) { sliderValue = _value; }

void WWCanvasController::HiddenLoadScreen() {
    if (Object* load = loadScreen.Get(); load && load->ActiveSelf()) load->SetActive(false);
    if (!finishSet) SetLabels();
}

// ---- Corner buttons and maps ------------------------------------------------------------------

void WWCanvasController::BackAction() {
    if (isMaxMap)
        CloseMap();
    else
        ShowExitScreen();
}

void WWCanvasController::ChangeVoice() {
    hasVoice = !hasVoice;
    if (Object* sound = m_sound.Get())
        sound->GetComponent<ui::Image>()->SetPicture(hasVoice ? "WorldWindow/ww_voice_on" : "WorldWindow/ww_voice_off");
    if (engine::AudioSource* source = audioSource.Get()) source->volume = hasVoice ? VOICE_ON_VOLUME : 0.0f;
}

void WWCanvasController::OpenMap() {
    if (isAni) return;
    isMaxMap = true;
    if (Object* big = m_maxMap.Get()) big->SetActive(true);
    if (Object* mini = m_miniMap.Get()) mini->SetActive(false);
}

void WWCanvasController::CloseMap() {
    isMaxMap = false;
    if (Object* big = m_maxMap.Get()) big->SetActive(false);
    if (Object* mini = m_miniMap.Get()) mini->SetActive(true);
}

// ---- Settings ---------------------------------------------------------------------------------

void WWCanvasController::ShowSetting() {
    if (Object* layer = SettingScreen.Get(); layer && !layer->ActiveSelf()) layer->SetActive(true);
}

void WWCanvasController::CloseSetting() {
    if (Object* layer = SettingScreen.Get(); layer && layer->ActiveSelf()) layer->SetActive(false);
}

void WWCanvasController::ChangeLabelShow() {
    showLabel = !showLabel;
    if (Object* sw = LabelSwitch.Get())
        sw->GetComponent<ui::Image>()->SetPicture(showLabel ? "WorldWindow/ww_switch_on" : "WorldWindow/ww_switch_off");
    if (Object* dot = LabelSwitchDot.Get()) {
        const Vec2 end = showLabel ? Vec2(1, 0.5f) : Vec2(0, 0.5f);
        ObjLayout(*dot, end, end, end, {0, 0, 0}, {24, 24});
    }
}

void WWCanvasController::SetThree(bool Boolean) {
    isThree = Boolean;
    if (MapCameraController* camera = m_MapCameraController.Get()) camera->isThree = Boolean;
    if (Object* third = ThirdPersonDot.Get())
        third->GetComponent<ui::Image>()->SetPicture(Boolean ? "WorldWindow/ww_choose_on" : "WorldWindow/ww_choose_off");
    if (Object* first = FirstPersonDot.Get())
        first->GetComponent<ui::Image>()->SetPicture(Boolean ? "WorldWindow/ww_choose_off" : "WorldWindow/ww_choose_on");
}

// ---- Exit -------------------------------------------------------------------------------------

void WWCanvasController::ShowExitScreen() {
    if (Object* layer = ExitScreen.Get()) layer->SetActive(true);
}

void WWCanvasController::CloseExitScreen() {
    if (Object* layer = ExitScreen.Get()) layer->SetActive(false);
}

void WWCanvasController::ExitAction() {
    if (Object* selecting = SelectingScreen.Get(); selecting && selecting->ActiveSelf()) return;
    finishSet = false;
    isAni = false;
    CloseAniButton();
    CloseIntro();
    CloseQuest();
    CloseBuildingName();
    CloseExitScreen();
    SetThree(true);
    showLabel = false;
    ChangeLabelShow();
    ShowSelecting();
    m_labelmodels.clear();
    m_labelquests.clear();
    for (const auto& marker : m_labels)
        if (Object* m = marker.Get()) GetEngine().DestroyImmediate(m);
    m_labels.clear();
    markers.clear();
    label_character = {};
    if (MapCameraController* camera = m_MapCameraController.Get()) camera->CharacterNoGravity();
    sliderValue = 0.0f;
    if (engine::AudioSource* source = audioSource.Get()) {
        source->Stop();
        source->clip = GetEngine().System<SoundResources>().GetSound(ROAMING_SOUND);
        source->loop = true;
        source->Play();
    }
    WWConst& state = Mod(*this).wwconst;
    if (Object* world = state.WWmodel.Get()) GetEngine().DestroyImmediate(world);
    state.WWmodel = {};
}

void WWCanvasController::ShowToast(const std::string& text) {
    if (Object* canvas = Canvas()) orvex::ShowToast(*this, *canvas, textFont, text);
}

}  // namespace orvex
