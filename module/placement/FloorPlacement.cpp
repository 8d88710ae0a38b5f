#include "module/placement/FloorPlacement.h"

#include <charconv>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/ar/AR.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/content/BackgroundMusic.h"
#include "module/content/PhotoCapture.h"
#include "module/content/SoundResources.h"
#include "module/host/PlatformManager.h"
#include "module/overlays/GameOverlays.h"
#include "module/overlays/PopupWindow.h"
#include "module/placement/PlacementHelpers.h"

namespace orvex {

using engine::Handle;
using engine::Object;
using engine::Quat;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

using placement::Contains;
using placement::EndedOrCanceled;
using placement::Yaw;

std::string FloorPlacement::NumberText(float value) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

FloorPlacement::FloorPlacement(FloorPlacementSetup setup)
    : fetcher{*this, FloorFetchOptions(setup, &statueText,
                                       {.progress = [this](float progress) { ShowLoadProgress(progress); },
                                        .downloadEnd = [this] { LoadFinished(); },
                                        .failure = [this](const std::string& text) { OnFetchFailed(text); }})},
      photoFolder(setup.photoFolder) {}

// ---- Life --------------------------------------------------------------------------------------

void FloorPlacement::Awake() {
    engine::Engine& eng = GetEngine();
    floor.Find(eng, ARSessionObj.Get());
    eng.FindInto(popupWindow, true);
    eng.FindInto(gameCountDownScreen, true);
    if (auto* source = Owner().GetComponent<engine::AudioSource>()) audioSource = source->HandleAs<engine::AudioSource>();
}

// ---- Loading -----------------------------------------------------------------------------------

void FloorPlacement::loaded(Object& tmp) {
    arObjectToSpawn = tmp.GetHandle();
    tmp.SetLocalScale(tmp.LocalScale() * TEMPLATE_SCALE);
    SetAllPlaneActive(true);
    PlayBackgroundMusic();
}

void FloorPlacement::RealLoad(const NullableString& url, const std::string& name, std::function<void(Object&)> callBack) {
    fetcher.RealLoad(url, name, std::move(callBack));
}

void FloorPlacement::PlayBackgroundMusic() {
    musicRoutine =
        BackgroundMusic::PlayBackgroundMusic(*this, audioSource, [this](const std::string& text) { ShowScreenToast(text); });
}

void FloorPlacement::PlayOnlineBackground(const std::string& url) {
    onlineBackgroundRoutine = StartRoutine(BackgroundMusic::PlayOnlineBackground(audioSource, url,
                                                       [this](const std::string& text) { ShowScreenToast(text); }));
}

void FloorPlacement::SetAllPlaneActive(bool value) {
    floor.SetAllPlaneActive(value, ScanUIObj.Get());
}

// ---- Placement ---------------------------------------------------------------------------------

void FloorPlacement::ARPlaceObject() {
    Object* tmp = arObjectToSpawn.Get();
    Object* pivot = outer.Get();
    if (!tmp || !floor.raycastManager || !pivot || spawnedObject) return;
    const std::optional<engine::Pose> pose = floor.CentreFloorHit(GetEngine());
    if (!pose) return;

    SetStatus(tmp->Name());
    Object* placedPivot = engine::Instantiate(*pivot, pose->position, pose->rotation);
    floor.AnchorOnFloor(GetEngine(), *placedPivot);
    outer = placedPivot->GetHandle();
    Object* model = engine::Instantiate(*tmp, placedPivot);
    model->SetLocalPosition(Vec3(0.0f));
    model->SetLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Templates are kept hidden; the placed copy is shown.
    model->SetActive(true);
    spawnedObject = model->GetHandle();

    SetAllPlaneActive(false);
    children.clear();
    GetChildren(*model, children);
    OnPlaced(*model);
    RecordInitStatus();
    GetEngine().GetPlatform().Vibrate();
}

void FloorPlacement::GetChildren(Object& parentObj, std::vector<Handle<Object>>& list) {
    for (const auto& child : parentObj.Children()) {
        const std::string& name = child->Name();
        for (const std::string& part : hiddenChildParts)
            if (Contains(name, part)) {
                child->SetActive(false);
                break;
            }
        if (Contains(name, "Effect")) list.push_back(child->GetHandle());
    }
    engine::Animation* animation = parentObj.GetComponentInChildren<engine::Animation>();
    _animation = animation ? animation->HandleAs<engine::Animation>() : nullptr;
}

void FloorPlacement::RecordInitStatus() {
    Object* model = spawnedObject.Get();
    if (!model) return;
    placedPose.RecordInitStatus(*model);
}

// ---- The frame ---------------------------------------------------------------------------------

void FloorPlacement::UpdateLoadingBar() {
    if (!fetcher.hadAB) return;
    const double elapsed = AssetFetcher::SecondsSince(GetEngine(), fetcher.beiginTime);
    if (elapsed <= ELAPSED_BAR_SECONDS)
        ShowLoadProgress(static_cast<float>(elapsed / ELAPSED_BAR_SECONDS));
    else
        LoadFinished();
}

void FloorPlacement::Update() {
    engine::Engine& eng = GetEngine();
    UpdateLoadingBar();
    if (fetcher.StartLoad()) return;

    const engine::Input& input = eng.GetInput();
    if (!spawnedObject && input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) {
        ARPlaceObject();
        return;
    }
    if (Mod(*this).consts.popupIsShowing) return;

    if (input.TouchCount() == 1) {
        const engine::Touch& touch = input.GetTouch(0);
        if (!eng.System<engine::ui::UiSystem>().IsPointerOverUI(touch.fingerId)) OneFinger(touch);
    }
    if (input.TouchCount() == 2 && spawnedObject) TwoFingers(input.GetTouch(0), input.GetTouch(1));
}

void FloorPlacement::OneFinger(const engine::Touch& touch) {
    if (touch.phase == TouchPhase::Began) {
        OnTouchBegan(touch);
    } else if (touch.phase == TouchPhase::Moved) {
        mouseLook += DRAG_DEGREES_PER_PIXEL * touch.deltaPosition;
        if (Object* pivot = outer.Get()) pivot->SetLocalRotation(Yaw(-mouseLook.x));
    }
}

void FloorPlacement::TwoFingers(const engine::Touch& first, const engine::Touch& second) {
    Object* model = spawnedObject.Get();
    if (!model) return;
    if (EndedOrCanceled(first) || EndedOrCanceled(second)) return;
    const float distance = glm::distance(first.position, second.position);
    Object* tray = newTray.Get();
    Object* wish = newWish.Get();
    if (first.phase == TouchPhase::Began || second.phase == TouchPhase::Began) {
        // The ratio counts from the moment the second finger came down.
        initialDistance = distance;
        initialScale = model->LocalScale();
        for (Object* attached : {tray, wish}) {
            if (!attached) continue;
            initalTrayScale = attached->LocalScale();
            initalTrayY = attached->LocalPosition().y;
        }
        OnPinchStart(distance);
        return;
    }
    if (std::abs(initialDistance) < 1e-6f) return;
    const float factor = distance / initialDistance;
    model->SetLocalScale(initialScale * factor);
    for (Object* attached : {tray, wish}) {
        if (!attached) continue;
        attached->SetLocalScale(initalTrayScale * factor);
        attached->SetLocalPosition({0.0f, initalTrayY * factor, 0.0f});
    }
}

float FloorPlacement::Angle(Vec3 cen, Vec3 first, Vec3 second) {
    const Vec3 from = first - cen;
    const Vec3 to = second - cen;
    const float lengths = glm::dot(from, from) * glm::dot(to, to);
    float unsignedAngle = 0.0f;
    if (lengths >= 1e-15f) {
        const float cosine = std::clamp(glm::dot(from, to) / std::sqrt(lengths), -1.0f, 1.0f);
        unsignedAngle = std::acos(cosine) * engine::RAD2DEG;
    }
    return glm::cross(from, to).y >= 0.0f ? unsignedAngle : -unsignedAngle;
}

// ---- Buttons -----------------------------------------------------------------------------------

void FloorPlacement::ScaleObj(float scaleFactor) {
    engine::Tweens& tweens = GetEngine().GetTweens();
    if (Object* model = spawnedObject.Get()) tweens.Scale(*model, placedPose.InitObjLocalScale * scaleFactor, TWEEN_SECONDS);
    if (Object* tray = newTray.Get()) tweens.Scale(*tray, InitTrayScale * scaleFactor, TWEEN_SECONDS);
    if (Object* wish = newWish.Get()) tweens.Scale(*wish, InitTrayScale * scaleFactor, TWEEN_SECONDS);
}

void FloorPlacement::DestroyPlaced() {
    engine::Engine& eng = GetEngine();
    // Handles are cleared at once: the destroyed objects stay in the tree until the frame ends,
    // and nothing in this frame may take them for a placed model.
    for (Handle<Object>* placed : {&spawnedObject, &newTray, &newWish}) {
        if (Object* obj = placed->Get()) eng.Destroy(obj);
        placed->Reset();
    }
}

void FloorPlacement::Reset() {
    DestroyPlaced();
    PlayBackgroundMusic();
    SetAllPlaneActive(true);
    Consts& consts = Mod(*this).consts;
    consts.nowAction.clear();
    consts.nowTray.clear();
    consts.nowAngle.clear();
    consts.nowWish.clear();
    OnReset();
}

void FloorPlacement::CallNativeGoBack() {
    Consts& consts = Mod(*this).consts;
    consts.nowAction.clear();
    consts.nowAngle.clear();
    consts.nowTray.clear();
    consts.nowWish.clear();
    PlatformManager::Instance(GetEngine()).GoBack();
}

void FloorPlacement::OnCaptureButtonClicked() {
    StartRoutine(CaptureARScene(*this, canvansForUI, photoFolder));
}

void FloorPlacement::ShowAlertViewWithMessage(const std::string& message) { ShowScreenToast(message); }

void FloorPlacement::SetStatus(const std::string& text) {
    if (Object* line = statueText.Get())
        if (auto* label = line->GetComponent<engine::ui::Text>()) label->text = text;
}

void FloorPlacement::CloseOptionPopup() {
    if (PopupWindow* popup = popupWindow.Get()) popup->ClosePopup();
}

// ---- Options -----------------------------------------------------------------------------------

void FloorPlacement::ChangeVisualAngle(const std::string& tag) {
    Object* model = spawnedObject.Get();
    if (!model) return;
    Consts& consts = Mod(*this).consts;
    if (tag == consts.nowAngle) {
        consts.nowAngle.clear();
        return;
    }
    consts.nowAngle = tag;
    if (Object* point = model->Find(tag)) {
        const Vec3 euler = point->LocalEulerAngles();
        SetStatus(NumberText(-euler.x));
        mouseLook = Vec2(-euler.y, 0.0f);
        model->SetLocalRotation(Yaw(euler.y));
    } else {
        PlatformManager::Instance(GetEngine()).ShowToastForDebug("无法找到目标点：" + tag);
    }
    CloseOptionPopup();
}

void FloorPlacement::ChangeTray(const std::string& key) {
    Object* model = spawnedObject.Get();
    if (!model) return;
    Consts& consts = Mod(*this).consts;
    const ModelConfigBean* config =
        consts.modelDetailBean && consts.modelDetailBean->config ? &*consts.modelDetailBean->config : nullptr;
    if (!config || !config->trayList) return;
    auto listed = [&](const std::string& name) {
        for (const ConfigBean& entry : *config->trayList)
            if (entry.key && *entry.key == name) return true;
        return false;
    };
    // Only the listed built-in trays are touched; other children keep their state.
    for (const auto& child : model->Children()) {
        if (!listed(child->Name())) continue;
        if (child->Name() == key && key != consts.nowTray) {
            consts.nowTray = key;
            child->SetActive(true);
            CloseOptionPopup();
        } else if (child->Name() == key && key == consts.nowTray) {
            consts.nowTray.clear();
            child->SetActive(false);
        } else {
            child->SetActive(false);
        }
    }
}

std::string FloorPlacement::PlatformPackageUrl(const ConfigBean& bean) const {
    switch (GetEngine().GetPlatform().Kind()) {
        case engine::PlatformKind::IOS: return bean.modelUrl.value_or("");
        case engine::PlatformKind::Android: return bean.modelUrlForAndroid.value_or("");
        case engine::PlatformKind::Other: break;
    }
    return "";
}

void FloorPlacement::NewChangeTray(const ConfigBean& bean) {
    if (!spawnedObject) return;
    Consts& consts = Mod(*this).consts;
    DeleteTray();
    const std::string url = PlatformPackageUrl(bean);
    const std::string key = bean.key.value_or("");
    if (key != consts.nowTray) {
        consts.nowTray = key;
        SetTray(url, key);
        CloseOptionPopup();
    } else {
        consts.nowTray.clear();
    }
}

void FloorPlacement::NewChangeWish(const ConfigBean& bean) {
    if (!spawnedObject) return;
    Consts& consts = Mod(*this).consts;
    DeleteWish();
    const std::string url = PlatformPackageUrl(bean);
    const std::string key = bean.key.value_or("");
    if (key != consts.nowWish) {
        consts.nowWish = key;
        SetWish(url, key);
        CloseOptionPopup();
    } else {
        consts.nowWish.clear();
    }
}

void FloorPlacement::DeleteTray() {
    if (Object* tray = newTray.Get()) GetEngine().Destroy(tray);
    newTray.Reset();
}

void FloorPlacement::DeleteWish() {
    if (Object* wish = newWish.Get()) GetEngine().Destroy(wish);
    newWish.Reset();
}

void FloorPlacement::SetTray(const std::string& url, const std::string& name) {
    RealLoad(url, name, [this](Object& tmp) {
        if (Object* tray = AttachUnderPivot(tmp)) newTray = tray->GetHandle();
    });
}

void FloorPlacement::SetWish(const std::string& url, const std::string& name) {
    RealLoad(url, name, [this](Object& tmp) {
        if (Object* wish = AttachUnderPivot(tmp)) newWish = wish->GetHandle();
    });
}

Object* FloorPlacement::AttachUnderPivot(Object& tmp) {
    Object* pivot = outer.Get();
    // A package that arrives after the model was reset has nothing to stand under; attached to the
    // empty pivot it would be copied along with it at the next placement.
    if (!pivot || !spawnedObject) return nullptr;
    Object* copy = engine::Instantiate(tmp);
    copy->SetParent(pivot, true);
    copy->SetActive(true);
    copy->SetLocalScale(copy->LocalScale() * TEMPLATE_SCALE);
    copy->SetLocalPosition({0.0f, tmp.LocalPosition().y, 0.0f});
    InitTrayScale = copy->LocalScale();
    InitalY = copy->LocalPosition().y;
    // A tray added after the model was scaled matches the model's current size.
    if (placedPose.InitObjLocalScale.x != 0.0f) {
        const float ratio = spawnedObject->LocalScale().x / placedPose.InitObjLocalScale.x;
        copy->SetLocalScale(InitTrayScale * ratio);
        copy->SetLocalPosition({0.0f, ratio * InitalY, 0.0f});
    }
    return copy;
}

void FloorPlacement::NewChangeAction(const ConfigBean& bean) {
    if (!spawnedObject) return;
    SetStatus("Sound:" + bean.soundUrl.value_or(""));
    const std::string key = bean.key.value_or("");
    if (ToggleAction(key)) {
        if (bean.soundUrl) PlayOnlineBackground(*bean.soundUrl);
        CloseOptionPopup();
    } else {
        if (bean.soundUrl) PlayBackgroundMusic();
        if (Object* model = spawnedObject.Get()) model->SetPosition(placedPose.InitObjPosition);
    }
}

void FloorPlacement::ChangeAction(const std::string& tag) {
    if (!spawnedObject) return;
    if (ToggleAction(tag)) {
        CloseOptionPopup();
    } else if (Object* model = spawnedObject.Get()) {
        model->SetPosition(placedPose.InitObjPosition);
    }
}

bool FloorPlacement::ToggleAction(const std::string& key) {
    Consts& consts = Mod(*this).consts;
    if (key != consts.nowAction) {
        consts.nowAction = key;
        if (engine::Animation* animation = _animation.Get()) animation->Play(key);
        return true;
    }
    consts.nowAction.clear();
    StopAction(key);
    return false;
}

void FloorPlacement::StopAction(const std::string& key) {
    engine::Animation* animation = _animation.Get();
    if (!animation) return;
    // Back to the clip's first frame before stopping, so the model does not keep the pose it
    // had when the action was stopped.
    if (engine::AnimationState* state = animation->State(key)) {
        state->speed = 0;
        state->time = 0;
        animation->Sample();
        state->speed = 1;
    }
    animation->Stop();
}

// ---- Firing a show -----------------------------------------------------------------------------

void FloorPlacement::PlayShowAnimation() {
    if (engine::Animation* animation = _animation.Get()) animation->Play();
}

void FloorPlacement::PlayFireworks() {
    Object* model = spawnedObject.Get();
    if (!model) return;
    if (Contains(model->Name(), "DJS")) {
        if (GameCountDownScreen* countDown = gameCountDownScreen.Get()) countDown->ShowGameLoadScreenView();
        if (engine::AudioSource* source = audioSource.Get()) {
            source->clip = GetEngine().System<SoundResources>().GetSound("Sound/countdown");
            source->loop = false;
            source->Play();
        }
        PlayShowAnimation();
        countdownRoutine = StartRoutine(FireworksAfterCountdown());
    } else {
        PlayOnlineBackground(burnFireworksSoundUrl);
        PlayShowAnimation();
    }
}

engine::Routine FloorPlacement::FireworksAfterCountdown() {
    co_await engine::Seconds(COUNTDOWN_SECONDS);
    countdownRoutine.reset();
    PlayOnlineBackground(fireworksSoundUrl);
}

void FloorPlacement::StopPendingMusic() {
    if (musicRoutine) StopRoutine(*musicRoutine);
    musicRoutine.reset();
}

void FloorPlacement::StopFiringSounds() {
    for (std::optional<engine::RoutineId>* routine : {&countdownRoutine, &onlineBackgroundRoutine}) {
        if (*routine) StopRoutine(**routine);
        routine->reset();
    }
}

}  // namespace orvex
