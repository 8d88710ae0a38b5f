// Pieces several scenes hold: the floor-search hint and the status line of the AR scenes, and
// the content addresses of the scene settings.

#include "engine/ar/AR.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/GameOverlays.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"
#include "module/placement/FloorPlacement.h"
#include "module/scenes/SceneBuilders.h"

namespace orvex::scenes {

using engine::Object;

namespace {

// Thirteen full-width characters at size 12 take about 156 units; a longer text has to fit the 180
// units the label gets in BuildScanHint.
constexpr const char* SCAN_HINT_TEXT = "请将手机对准地面，缓慢移动";

}  // namespace

std::string ResolveContentUrl(const std::string& base, const std::string& url) {
    // An empty address stays empty, so an unset setting does not turn into the base address
    // itself.
    if (url.empty() || url.find("://") != std::string::npos || base.empty()) return url;
    // Bases "x" and "x/" both turn "a.mp3" into "x/a.mp3".
    if (base.back() == '/') return base + url;
    return base + "/" + url;
}

ArSceneObjects BuildArSession(engine::Engine& engine) {
    Object* session = engine.CreateObject("ARSession");
    session->AddComponent<engine::ARPlaneManager>();
    session->AddComponent<engine::ARRaycastManager>();
    Object* camera = engine.CreateObject("ARCamera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<engine::ARCamera>();
    return {.session = session, .camera = camera};
}

void AddContentServices(engine::Engine& engine) {
    auto* audioPlayer = AddNamed<OnlineAudioPlayer>(engine, "OnlineAudioPlayer");
    // The player's parent is the object it sits on, so this can only be set once AddNamed has
    // created both.
    audioPlayer->parentObject = audioPlayer->Owner().GetHandle();
    AddNamed<ImageLoader>(engine, "ImageLoader");
}

void AddOptionScreens(engine::Engine& engine, Object& canvas, const engine::ui::FontPtr& font) {
    auto* countDown = AddNamed<GameCountDownScreen>(engine, "GameCountDownScreen");
    countDown->parentObj = canvas.GetHandle();
    countDown->textFont = font;
    AddNamed<PopupWindow>(engine, "PopupWindow");
    // As with the countdown, the font is assigned after AddNamed returns, so code that runs while
    // the component is being added does not see it yet.
    AddNamed<GenerateSlidingList>(engine, "GenerateSlidingList")->textFont = font;
}

// Both pointers in `ar` start as null and the session is dereferenced here, so pass the result of
// BuildArSession; the camera is left for the scene to wire.
void WireFloorPlacement(FloorPlacement& controller, const ArSceneObjects& ar, Object& scanHint, Object& canvas) {
    controller.floor.ARSessionObj = ar.session->GetHandle();
    controller.floor.ScanUIObj = scanHint.GetHandle();
    controller.scene.canvansForUI = canvas.GetHandle();
}

Object* BuildScanHint(engine::Engine& engine, Object& canvas, const engine::ui::FontPtr& font) {
    Object* hint = MakeElement(engine, "ScanUI", &canvas);
    auto* pill = hint->AddComponent<engine::ui::Image>();
    pill->SetPicture("bc_hint");
    // Pill, bulb and label each carry their own flag; one left on would catch touches meant for
    // the scene.
    pill->raycastTarget = false;
    ObjLayout(*hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -160, 0}, {200, 28});
    Object* icon = MakeElement(engine, "icon", hint);
    auto* bulb = icon->AddComponent<engine::ui::Image>();
    bulb->SetPicture("icon_hint");
    bulb->raycastTarget = false;
    ObjLayout(*icon, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0, 0}, {16, 16});
    Object* label = MakeElement(engine, "text", hint);
    AddText(*label, SCAN_HINT_TEXT, {.font = font, .size = 12, .alignment = engine::ui::Alignment::MiddleCenter})->raycastTarget = false;
    // Stretched over the 200-unit pill, 20 narrower and shifted by 10, the label spans 20 to 200
    // from the left edge. The centred text then starts near 32, clear of the bulb, which ends at
    // 26.
    ObjLayout(*label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0, 0}, {-20, 0});
    return hint;
}

Object* BuildStatusLine(engine::Engine& engine, Object& canvas, const engine::ui::FontPtr& font) {
    Object* line = MakeElement(engine, "statueText", &canvas);
    AddText(*line, "", {.font = font, .size = 12, .alignment = engine::ui::Alignment::MiddleCenter})->raycastTarget = false;
    // Hangs from the top edge and covers 112 to 132 units below it, 4 units under the button
    // labels.
    ObjLayout(*line, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -112, 0}, {300, 20});
    return line;
}

}  // namespace orvex::scenes
