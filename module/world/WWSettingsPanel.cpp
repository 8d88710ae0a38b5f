// The corner buttons of the world screen (back, sound, settings), the settings layer (the markers'
// switch, first or third person, "get unstuck") and the exit dialog.

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "module/world/MapCameraController.h"
#include "module/world/WWScreenPanels.h"
#include "module/world/WWScreenParts.h"

namespace orvex {

namespace ui = engine::ui;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using namespace wwparts;

// Creates the buttons and two hidden layers of a screen and binds each tap to a method of the
// panel. The panel holds the state in hasVoice, showLabel and isThree; a handler changes the flag
// first, then redraws the matching pictures through the handles the build calls stored, skipping
// elements that are gone. Sound volume and the camera's view are passed on to the audio source and
// the camera controller, while leaving goes through onExit. The build calls must run before the
// show and close methods have an effect.
void WWSettingsPanel::BuildCornerButtons(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* back = Element(engine, "m_back", canvas, TOP_LEFT, {24, -20, 0}, {80, 40});
    AddPicture(*back, "WorldWindow/ww_back");
    OnClick(*this, *back, [](WWSettingsPanel& s) { s.BackAction(); });
    m_back = back->GetHandle();

    // Both right-hand buttons hang from the top right corner: settings covers 20 to 60 below the
    // top, sound 68 to 108, which leaves a gap of 8.
    Object* sound = Element(engine, "m_sound", canvas, TOP_RIGHT, {-27, -68, 0}, {40, 40});
    // The picture follows the current flag, so a sound choice made before the build shows
    // correctly.
    AddPicture(*sound, hasVoice ? "WorldWindow/ww_voice_on" : "WorldWindow/ww_voice_off");
    OnClick(*this, *sound, [](WWSettingsPanel& s) { s.ChangeVoice(); });
    m_sound = sound->GetHandle();

    Object* setting = Element(engine, "m_setting", canvas, TOP_RIGHT, {-27, -20, 0}, {40, 40});
    AddPicture(*setting, "WorldWindow/ww_setting");
    OnClick(*this, *setting, [](WWSettingsPanel& s) { s.ShowSetting(); });
    m_setting = setting->GetHandle();
}

void WWSettingsPanel::BuildSettingScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    engine::Log& log = engine.GetLog();
    Object* layer = MakeElement(engine, "SettingScreen", &canvas);
    ObjLayout(*layer, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    SettingScreen = layer->GetHandle();

    // A tap beside the panel closes the settings.
    Object* background = MakeElement(engine, "SettingBackground", layer);
    ObjLayout(*background, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    // Fully transparent: the image is there to receive taps, not to be seen.
    background->AddComponent<ui::Image>()->color = {0, 0, 0, 0};
    OnClick(*this, *background, [](WWSettingsPanel& s) { s.CloseSetting(); });

    Object* panel = MakeElement(engine, "SettingPanel", layer);
    // Anchored along the whole right edge: the width is 276, and a height of 0 adds nothing to the
    // stretch, so the panel is as tall as the layer.
    ObjLayout(*panel, {1, 0}, {1, 1}, {1, 0.5f}, {0, 0, 0}, {276, 0});
    panel->AddComponent<ui::Image>()->color = ui::COLOR_BLACK;

    // Makes a label and leaves its layout to the caller, who must call ObjLayout on the element
    // returned.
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
    // The row stretches with the panel. It starts 15 from the left and its size is the panel's
    // width less 15, so 276 gives a row 261 wide that ends at the right edge, under the switch.
    ObjLayout(*showPoints, {0, 1}, {1, 1}, TOP_LEFT, {15, -90, 0}, {-15, 24});
    OnClick(*this, *showPoints, [](WWSettingsPanel& s) { s.ChangeLabelShow(); });
    Object* sw = Element(engine, "LabelSwitch", *panel, TOP_RIGHT, {-13, -90, 0}, {40, 24});
    // The switch lies over the row but takes no taps itself, so that they reach the row's binding;
    // the knob below does the same.
    AddPicture(*sw, showLabel ? "WorldWindow/ww_switch_on" : "WorldWindow/ww_switch_off")->raycastTarget = false;
    LabelSwitch = sw->GetHandle();
    // Element uses this point for anchors and pivot alike, so the knob sits flush with one end of
    // the switch: in a width of 40 the knob, 24 wide, covers 16 to 40 when on and 0 to 24 when
    // off.
    const Vec2 knobEnd = showLabel ? Vec2(1, 0.5f) : Vec2(0, 0.5f);
    Object* dot = Element(engine, "LabelSwitchDot", *sw, knobEnd, {0, 0, 0}, {24, 24});
    AddPicture(*dot, "WorldWindow/ww_switch_dot")->raycastTarget = false;
    LabelSwitchDot = dot->GetHandle();

    Object* view = text("SettingView", *panel, "视角", 10, ui::Alignment::MiddleLeft, "#FFFFFFB5");
    ObjLayout(*view, TOP_LEFT, TOP_LEFT, TOP_LEFT, {14, -132, 0}, {20, 14});
    Object* first = text("FirstPerson", *panel, "第一人称", 12, ui::Alignment::MiddleLeft);
    ObjLayout(*first, {0, 1}, {1, 1}, TOP_LEFT, {15, -156, 0}, {-15, 24});
    OnClick(*this, *first, [](WWSettingsPanel& s) { s.SetThree(false); });
    Object* third = text("ThirdPerson", *panel, "第三人称", 12, ui::Alignment::MiddleLeft);
    ObjLayout(*third, {0, 1}, {1, 1}, TOP_LEFT, {15, -191, 0}, {-15, 24});
    OnClick(*this, *third, [](WWSettingsPanel& s) { s.SetThree(true); });
    // The dot, 16 high, starts 4 below the top of its row, 24 high, and is therefore centred on
    // it: both have their middle at 168 below the panel's top. The third person pair repeats this
    // 35 lower.
    Object* firstDot = Element(engine, "FirstPersonDot", *panel, TOP_RIGHT, {-15, -160, 0}, {16, 16});
    // The two dots start with third person marked as chosen; SetThree redraws them as a pair.
    AddPicture(*firstDot, "WorldWindow/ww_choose_off")->raycastTarget = false;
    FirstPersonDot = firstDot->GetHandle();
    Object* thirdDot = Element(engine, "ThirdPersonDot", *panel, TOP_RIGHT, {-15, -195, 0}, {16, 16});
    AddPicture(*thirdDot, "WorldWindow/ww_choose_on")->raycastTarget = false;
    ThirdPersonDot = thirdDot->GetHandle();

    Object* getOut = Element(engine, "GetOutBtn", *panel, BOTTOM_CENTRE, {0, 20, 0}, {240, 40});
    AddPicture(*getOut, "WorldWindow/ww_getout_btn");
    OnClick(*this, *getOut, [](WWSettingsPanel& s) {
        // The settings close even when the camera controller is gone; only the reset is skipped
        // then.
        if (MapCameraController* camera = s.m_MapCameraController.Get()) camera->Reset();
        s.CloseSetting();
    });
    Object* logo = Element(engine, "GetOutLogo", *getOut, CENTRE, {-32, 0, 0}, {18, 18});
    // Logo and caption let taps through, so the whole button beneath them responds.
    AddPicture(*logo, "WorldWindow/ww_getout_logo")->raycastTarget = false;
    Object* getOutText = text("GetOutText", *getOut, "脱离卡死", 12, ui::Alignment::MiddleCenter, "#00E1FFFF");
    ObjLayout(*getOutText, CENTRE, CENTRE, CENTRE, {9, 0, 0}, {48, 17});
    getOutText->GetComponent<ui::Text>()->raycastTarget = false;

    // Hidden only after everything is built; ShowSetting brings the finished layer up.
    layer->SetActive(false);
}

void WWSettingsPanel::BuildExitScreen(Object& canvas) {
    engine::Engine& engine = GetEngine();
    engine::Log& log = engine.GetLog();
    Object* layer = MakeElement(engine, "ExitScreen", &canvas);
    ObjLayout(*layer, FULL_MIN, FULL_MAX, CENTRE, {0, 0, 0}, {0, 0});
    AddColour(*layer, log, "#0000004D");
    OnClick(*this, *layer, [](WWSettingsPanel& s) { s.CloseExitScreen(); });
    ExitScreen = layer->GetHandle();

    Object* box = Element(engine, "ExitBox", *layer, CENTRE, {0, 0, 0}, {311, 148});
    AddPicture(*box, "WorldWindow/ww_exit_bg");
    // Every label of the dialog becomes a child of the box, so the layouts below are relative to
    // the box and not to the screen.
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
    // Cancel and confirm take the two bottom corners, each 155 wide; in a box of 311 that leaves 1
    // between them, so their tap areas do not overlap.
    ObjLayout(*cancel, {0, 0}, {0, 0}, {0, 0}, {0, 0, 0}, {155, 48});
    OnClick(*this, *cancel, [](WWSettingsPanel& s) { s.CloseExitScreen(); });
    Object* leave = text("ExitConfirm", "退出", 14, true, "#FF0000FF");
    ObjLayout(*leave, {1, 0}, {1, 0}, {1, 0}, {0, 0, 0}, {155, 48});
    OnClick(*this, *leave, [](WWSettingsPanel& s) {
        // Without an exit step set the tap does nothing. The dialog is not closed here, so it
        // stays up unless the step removes it.
        if (s.onExit) s.onExit();
    });

    layer->SetActive(false);
}

// ---- Corner buttons ---------------------------------------------------------------------------

void WWSettingsPanel::BackAction() {
    // An enlarged map takes the tap first: it is closed, and only a further tap asks about
    // leaving. With no map set the dialog comes up directly.
    if (maps && maps->isMaxMap)
        maps->CloseMap();
    else
        ShowExitScreen();
}

void WWSettingsPanel::ChangeVoice() {
    hasVoice = !hasVoice;
    if (Object* sound = m_sound.Get())
        sound->GetComponent<ui::Image>()->SetPicture(hasVoice ? "WorldWindow/ww_voice_on" : "WorldWindow/ww_voice_off");
    // Muting sets the volume to 0 and does not stop the source. The flag and the picture change
    // even when there is no source.
    if (engine::AudioSource* source = audioSource.Get()) source->volume = hasVoice ? VOICE_ON_VOLUME : 0.0f;
}

// ---- Settings ---------------------------------------------------------------------------------

void WWSettingsPanel::ShowSetting() {
    // Calling this while the layer is already up changes nothing, and the same holds for
    // CloseSetting on a hidden one.
    if (Object* layer = SettingScreen.Get(); layer && !layer->ActiveSelf()) layer->SetActive(true);
}

void WWSettingsPanel::CloseSetting() {
    if (Object* layer = SettingScreen.Get(); layer && layer->ActiveSelf()) layer->SetActive(false);
}

// Flips the flag and redraws the switch; the markers themselves are not touched here.
void WWSettingsPanel::ChangeLabelShow() {
    showLabel = !showLabel;
    if (Object* sw = LabelSwitch.Get())
        sw->GetComponent<ui::Image>()->SetPicture(showLabel ? "WorldWindow/ww_switch_on" : "WorldWindow/ww_switch_off");
    if (Object* dot = LabelSwitchDot.Get()) {
        const Vec2 end = showLabel ? Vec2(1, 0.5f) : Vec2(0, 0.5f);
        // Anchors and pivot move together, as in the build, so the knob lands exactly on the other
        // end with no offset to compute.
        ObjLayout(*dot, end, end, end, {0, 0, 0}, {24, 24});
    }
}

// Takes the wanted view instead of toggling, so a tap on the row already chosen leaves everything
// the same.
void WWSettingsPanel::SetThree(bool Boolean) {
    isThree = Boolean;
    // The camera keeps its own copy of the choice, which has to change together with isThree.
    if (MapCameraController* camera = m_MapCameraController.Get()) camera->follow.isThree = Boolean;
    // The two pictures are always opposite, so exactly one view is marked as chosen.
    if (Object* third = ThirdPersonDot.Get())
        third->GetComponent<ui::Image>()->SetPicture(Boolean ? "WorldWindow/ww_choose_on" : "WorldWindow/ww_choose_off");
    if (Object* first = FirstPersonDot.Get())
        first->GetComponent<ui::Image>()->SetPicture(Boolean ? "WorldWindow/ww_choose_off" : "WorldWindow/ww_choose_on");
}

// ---- Exit -------------------------------------------------------------------------------------

void WWSettingsPanel::ShowExitScreen() {
    if (Object* layer = ExitScreen.Get()) layer->SetActive(true);
}

// Reached from the cancel label and from the dimmed layer behind the box. The layer is only
// hidden, so ShowExitScreen can bring it back without a rebuild.
void WWSettingsPanel::CloseExitScreen() {
    if (Object* layer = ExitScreen.Get()) layer->SetActive(false);
}

}  // namespace orvex
