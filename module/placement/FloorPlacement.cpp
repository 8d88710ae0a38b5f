/*
 * Runs a floor-placed show from the arrival of its template to the touches and buttons that act on
 * the placed copy. loaded stores the template and starts the plane search; a new touch then makes
 * ARPlaceObject copy the pivot and the template onto the floor and end the search. After that,
 * Update lets one finger turn the pivot and two fingers scale the model, while the option methods
 * change angle, tray, wish and action. The chosen options are kept in the module's Consts rather
 * than here, which is why Reset and CallNativeGoBack clear them.
 */
#include "module/placement/FloorPlacement.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/ar/AR.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/content/PhotoCapture.h"
#include "module/host/PlatformManager.h"
#include "module/placement/PlacementHelpers.h"

namespace orvex {

using engine::Handle;
using engine::Object;
using engine::Quat;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

using placement::Contains;
using placement::NumberText;
using placement::Yaw;

namespace {

// The package URL of a tray, wish or action on this platform.
std::string PlatformPackageUrl(engine::PlatformKind kind, const ConfigBean& bean) {
    // An entry without a URL for this platform gives an empty string, as does any platform other
    // than Android and iOS.
    return FloorPackage::PlatformUrl(kind, bean.modelUrl, bean.modelUrlForAndroid).value_or("");
}

}  // namespace

// The callbacks capture this and the fetch options point at scene.statueText, so the object must
// stay at one address. The gesture setup leaves the other values at their defaults: a pinch counts
// from the second finger's touch, two fingers do not turn, and the scale has no floor.
FloorPlacement::FloorPlacement(FloorPlacementSetup setup)
    : gestures({.drag = OneFingerDrag::Turn, .dragDegreesPerPixel = 0.5f}),
      sounds(*this, [this](const std::string& text) { ShowScreenToast(text); }),
      package{*this, FloorFetchOptions(setup, &scene.statueText,
                                       {.progress = [this](float progress) { ShowLoadProgress(progress); },
                                        .downloadEnd = [this] { LoadFinished(); },
                                        .failure = [this](const std::string& text) { OnFetchFailed(text); }})} {
    scene.photoFolder = setup.photoFolder;
}

// ---- Life --------------------------------------------------------------------------------------

void FloorPlacement::Awake() {
    engine::Engine& eng = GetEngine();
    // ARPlaceObject refuses to place anything until this has found a ray caster.
    floor.Find(eng);
    scene.Find(eng);
    if (auto* source = Owner().GetComponent<engine::AudioSource>()) sounds.audioSource = source->HandleAs<engine::AudioSource>();
}

// ---- Loading -----------------------------------------------------------------------------------

void FloorPlacement::loaded(Object& tmp) {
    placed.arObjectToSpawn = tmp.GetHandle();
    // The template itself is rescaled, so copies made from it start at this size. Running this
    // twice on one object would apply the factor twice.
    tmp.SetLocalScale(tmp.LocalScale() * PlacedModel::TEMPLATE_SCALE);
    SetAllPlaneActive(true);
    sounds.PlayBackgroundMusic();
}

void FloorPlacement::SetAllPlaneActive(bool value) { floor.SetAllPlaneActive(value); }

// ---- Placement ---------------------------------------------------------------------------------

void FloorPlacement::ARPlaceObject() {
    Object* tmp = placed.arObjectToSpawn.Get();
    Object* pivot = placed.outer.Get();
    // A model that is already placed blocks a second one, so a later call changes nothing while
    // spawnedObject is set.
    if (!tmp || !floor.raycastManager || !pivot || placed.spawnedObject) return;
    const std::optional<engine::Pose> pose = floor.CentreFloorHit(GetEngine());
    if (!pose) return;

    scene.SetStatus(tmp->Name());
    // The pivot takes the floor pose and the anchor. The model hangs under it with no offset or
    // rotation of its own, so turning the pivot and scaling the model stay separate.
    Object* placedPivot = engine::Instantiate(*pivot, pose->position, pose->rotation);
    floor.AnchorOnFloor(GetEngine(), *placedPivot);
    // From here outer means the placed copy, which is what the one-finger turn and the attached
    // parts work on.
    placed.outer = placedPivot->GetHandle();
    Object* model = engine::Instantiate(*tmp, placedPivot);
    model->SetLocalPosition(Vec3(0.0f));
    model->SetLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Templates are kept hidden; the placed copy is shown.
    model->SetActive(true);
    placed.spawnedObject = model->GetHandle();

    SetAllPlaneActive(false);
    placed.children.clear();
    placed.GetChildren(*model, placed.children);
    OnPlaced(*model);
    // Recorded after OnPlaced, so changes that hook makes to the model belong to the pose the
    // buttons go back to.
    placed.placedPose.RecordInitStatus(*model);
    GetEngine().GetPlatform().Vibrate();
}

// ---- The frame ---------------------------------------------------------------------------------

void FloorPlacement::UpdateLoadingBar() {
    if (!package.fetcher.hadAB) return;
    // The bar follows time, not bytes: 2 seconds after beiginTime it shows 2 / 5 = 0.4. Past 5
    // seconds the load-finished step runs instead.
    const double elapsed = AssetFetcher::SecondsSince(GetEngine(), package.fetcher.beiginTime);
    if (elapsed <= FloorPackage::ELAPSED_BAR_SECONDS)
        ShowLoadProgress(static_cast<float>(elapsed / FloorPackage::ELAPSED_BAR_SECONDS));
    else
        LoadFinished();
}

void FloorPlacement::Update() {
    engine::Engine& eng = GetEngine();
    UpdateLoadingBar();
    // A frame in which StartLoad returns true handles no touches.
    if (package.fetcher.StartLoad()) return;

    const engine::Input& input = eng.GetInput();
    // Placing comes before the popup check, so an open popup does not block it. The return keeps
    // the placing touch from also reaching OnTouchBegan in this frame.
    if (!placed.spawnedObject && input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) {
        ARPlaceObject();
        return;
    }
    if (Mod(*this).consts.popupIsShowing) return;

    if (input.TouchCount() == 1) {
        const engine::Touch& touch = input.GetTouch(0);
        // A finger on a button or popup must not turn the model behind it. The two-finger branch
        // below makes no such check.
        if (!eng.System<engine::ui::UiSystem>().IsPointerOverUI(touch.fingerId)) {
            if (touch.phase == TouchPhase::Began)
                OnTouchBegan(touch);
            else
                gestures.OneFinger(touch, placed.outer.Get(), eng);
        }
    }
    if (input.TouchCount() == 2)
        if (Object* model = placed.spawnedObject.Get()) {
            // Tray and wish are scaled along with the model; an empty handle gives a null pointer,
            // which the gesture skips.
            const TwoFingerStep step =
                gestures.TwoFingerGesture(input.GetTouch(0), input.GetTouch(1), *model, {placed.newTray.Get(), placed.newWish.Get()});
            if (step == TwoFingerStep::Began) OnPinchStart(gestures.previousTouchDistance);
        }
}

// Gives the angle at cen from first to second in degrees, signed by the y part of the cross
// product. With cen at the origin, first on +z and second on +x, the cross product's y is 1 and
// the result is +90; swapping the two gives -90.
float FloorPlacement::Angle(Vec3 cen, Vec3 first, Vec3 second) {
    const Vec3 from = first - cen;
    const Vec3 to = second - cen;
    const float lengths = glm::dot(from, from) * glm::dot(to, to);
    float unsignedAngle = 0.0f;
    // A point that all but coincides with cen has no direction, so the angle stays 0 and the
    // division by a zero length is avoided.
    if (lengths >= 1e-15f) {
        // Rounding can push the cosine slightly past 1, where acos would return NaN.
        const float cosine = std::clamp(glm::dot(from, to) / std::sqrt(lengths), -1.0f, 1.0f);
        unsignedAngle = std::acos(cosine) * engine::RAD2DEG;
    }
    return glm::cross(from, to).y >= 0.0f ? unsignedAngle : -unsignedAngle;
}

// ---- Buttons -----------------------------------------------------------------------------------

void FloorPlacement::ScaleObj(float scaleFactor) {
    engine::Tweens& tweens = GetEngine().GetTweens();
    // Scales from the recorded size, not the current one, so repeated presses do not add up: a
    // recorded 0.2 with factor 1.5 goes to 0.3 each time. Tray and wish share InitTrayScale as
    // their base.
    if (Object* model = placed.spawnedObject.Get()) tweens.Scale(*model, placed.placedPose.InitObjLocalScale * scaleFactor, TWEEN_SECONDS);
    if (Object* tray = placed.newTray.Get()) tweens.Scale(*tray, placed.InitTrayScale * scaleFactor, TWEEN_SECONDS);
    if (Object* wish = placed.newWish.Get()) tweens.Scale(*wish, placed.InitTrayScale * scaleFactor, TWEEN_SECONDS);
}

void FloorPlacement::Reset() {
    placed.DestroyPlaced(GetEngine());
    sounds.PlayBackgroundMusic();
    // Planes are searched again so that a new touch can find a floor to place on.
    SetAllPlaneActive(true);
    Consts& consts = Mod(*this).consts;
    consts.nowAction.clear();
    consts.nowTray.clear();
    consts.nowAngle.clear();
    consts.nowWish.clear();
    // The hook runs last, when the placed objects have been dealt with and the chosen options are
    // already empty.
    OnReset();
}

void FloorPlacement::CallNativeGoBack() {
    Consts& consts = Mod(*this).consts;
    // Consts belongs to the module, so the choices would otherwise still be set after this screen
    // is left.
    consts.nowAction.clear();
    consts.nowAngle.clear();
    consts.nowTray.clear();
    consts.nowWish.clear();
    PlatformManager::Instance(GetEngine()).GoBack();
}

void FloorPlacement::OnCaptureButtonClicked() { StartRoutine(CaptureARScene(*this, scene.canvansForUI, scene.photoFolder)); }

void FloorPlacement::ShowAlertViewWithMessage(const std::string& message) { ShowScreenToast(message); }

// ---- Options -----------------------------------------------------------------------------------

void FloorPlacement::ChangeVisualAngle(const std::string& tag) {
    Object* model = placed.spawnedObject.Get();
    if (!model) return;
    Consts& consts = Mod(*this).consts;
    // Picking the current angle again only forgets the choice: the model keeps its rotation and
    // the popup stays open.
    if (tag == consts.nowAngle) {
        consts.nowAngle.clear();
        return;
    }
    consts.nowAngle = tag;
    if (Object* point = model->Find(tag)) {
        const Vec3 euler = point->LocalEulerAngles();
        scene.SetStatus(NumberText(-euler.x));
        // mouseLook holds the negated yaw, as in FloorGestures: a point at 30 degrees gives
        // mouseLook.x = -30 and a model yaw of 30.
        gestures.mouseLook = Vec2(-euler.y, 0.0f);
        model->SetLocalRotation(Yaw(euler.y));
    } else {
        PlatformManager::Instance(GetEngine()).ShowToastForDebug("无法找到目标点：" + tag);
    }
    scene.CloseOptionPopup();
}

void FloorPlacement::ChangeTray(const std::string& key) {
    Object* model = placed.spawnedObject.Get();
    if (!model) return;
    Consts& consts = Mod(*this).consts;
    const ModelConfigBean* config = consts.modelDetailBean && consts.modelDetailBean->config ? &*consts.modelDetailBean->config : nullptr;
    if (!config || !config->trayList) return;
    auto listed = [&](const std::string& name) {
        // An entry without a key matches no child.
        for (const ConfigBean& entry : *config->trayList)
            if (entry.key && *entry.key == name) return true;
        return false;
    };
    // Only the listed built-in trays are touched; other children keep their state.
    for (const auto& child : model->Children()) {
        if (!listed(child->Name())) continue;
        // With trays A and B and A chosen, picking B hides A, shows B and stores B; picking A
        // again hides it and empties nowTray. Tray names must be unique among the children,
        // because nowTray changes inside the loop and a second child of the same name would take
        // the next branch.
        if (child->Name() == key && key != consts.nowTray) {
            consts.nowTray = key;
            child->SetActive(true);
            scene.CloseOptionPopup();
        } else if (child->Name() == key && key == consts.nowTray) {
            consts.nowTray.clear();
            child->SetActive(false);
        } else {
            child->SetActive(false);
        }
    }
}

void FloorPlacement::NewChangeTray(const ConfigBean& bean) {
    if (!placed.spawnedObject) return;
    Consts& consts = Mod(*this).consts;
    // The old tray goes before the keys are compared, so switching to another tray and switching
    // the current one off both remove it.
    DeleteTray();
    const std::string url = PlatformPackageUrl(GetEngine().GetPlatform().Kind(), bean);
    const std::string key = bean.key.value_or("");
    if (key != consts.nowTray) {
        // The key is stored when the fetch is requested, not when the tray arrives, so picking it
        // again during the download counts as switching it off.
        consts.nowTray = key;
        SetTray(url, key);
        scene.CloseOptionPopup();
    } else {
        consts.nowTray.clear();
    }
}

void FloorPlacement::NewChangeWish(const ConfigBean& bean) {
    if (!placed.spawnedObject) return;
    Consts& consts = Mod(*this).consts;
    // Works like NewChangeTray but with its own key and handle, so a tray and a wish can be chosen
    // together.
    DeleteWish();
    const std::string url = PlatformPackageUrl(GetEngine().GetPlatform().Kind(), bean);
    const std::string key = bean.key.value_or("");
    if (key != consts.nowWish) {
        consts.nowWish = key;
        SetWish(url, key);
        scene.CloseOptionPopup();
    } else {
        consts.nowWish.clear();
    }
}

void FloorPlacement::DeleteTray() { PlacedModel::Detach(GetEngine(), placed.newTray); }

void FloorPlacement::DeleteWish() { PlacedModel::Detach(GetEngine(), placed.newWish); }

void FloorPlacement::SetTray(const std::string& url, const std::string& name) {
    package.fetcher.RealLoad(url, name, [this](Object& tmp) {
        // Runs when the package's template is delivered; until then newTray does not refer to the
        // new tray. If nothing could be attached, the handle is left as it was.
        if (Object* tray = placed.AttachUnderPivot(tmp)) placed.newTray = tray->GetHandle();
    });
}

void FloorPlacement::SetWish(const std::string& url, const std::string& name) {
    package.fetcher.RealLoad(url, name, [this](Object& tmp) {
        if (Object* wish = placed.AttachUnderPivot(tmp)) placed.newWish = wish->GetHandle();
    });
}

void FloorPlacement::NewChangeAction(const ConfigBean& bean) {
    if (!placed.spawnedObject) return;
    scene.SetStatus("Sound:" + bean.soundUrl.value_or(""));
    const std::string key = bean.key.value_or("");
    // On true the action's own sound plays and the popup closes; on false the background music
    // returns and the model goes back to its place. An entry without a sound leaves the music
    // alone in both cases.
    if (placed.ToggleAction(Mod(*this).consts, key)) {
        if (bean.soundUrl) sounds.PlayOnlineBackground(*bean.soundUrl);
        scene.CloseOptionPopup();
    } else {
        if (bean.soundUrl) sounds.PlayBackgroundMusic();
        // Restores the world position recorded at placement; rotation and scale stay as the user
        // left them.
        if (Object* model = placed.spawnedObject.Get()) model->SetPosition(placed.placedPose.InitObjPosition);
    }
}

void FloorPlacement::ChangeAction(const std::string& tag) {
    if (!placed.spawnedObject) return;
    // The same toggle for an action known only by its tag, with no sound to start or stop.
    if (placed.ToggleAction(Mod(*this).consts, tag)) {
        scene.CloseOptionPopup();
    } else if (Object* model = placed.spawnedObject.Get()) {
        model->SetPosition(placed.placedPose.InitObjPosition);
    }
}

// ---- Firing a show -----------------------------------------------------------------------------

void FloorPlacement::PlayShowAnimation() {
    if (engine::Animation* animation = placed._animation.Get()) animation->Play();
}

void FloorPlacement::PlayFireworks() {
    Object* model = placed.spawnedObject.Get();
    if (!model) return;
    // The model's name decides the opening: one containing "DJS" gets the countdown and its sound,
    // any other the burning sound. The show animation is started at once in both cases, without
    // waiting for the countdown to end.
    if (Contains(model->Name(), "DJS")) {
        scene.ShowCountdown();
        sounds.PlayCountdown();
        PlayShowAnimation();
    } else {
        sounds.PlayOnlineBackground(sounds.burnFireworksSoundUrl);
        PlayShowAnimation();
    }
}

}  // namespace orvex
