#include "module/showcase/ARPlacement.h"

#include <charconv>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/ar/AR.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/content/BackgroundMusic.h"
#include "module/content/PhotoCapture.h"
#include "module/content/SoundResources.h"
#include "module/host/PlatformManager.h"
#include "module/showcase/CanvasScript.h"
#include "module/showcase/PopupWindow.h"
#include "module/treasure/GameOverlays.h"

namespace orvex {

using engine::Handle;
using engine::Object;
using engine::Quat;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A number as the status line shows it: the shortest text that reads back as the same float.
std::string NumberText(float value) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

Quat Yaw(float degrees) { return engine::EulerToQuat({0.0f, degrees, 0.0f}); }

bool EndedOrCanceled(const engine::Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

void ARPlacement::Awake() {
    engine::Engine& eng = GetEngine();
    if (Object* session = ARSessionObj.Get())
        if (auto* manager = session->GetComponent<engine::ARPlaneManager>())
            planeManager = manager->HandleAs<engine::ARPlaneManager>();
    if (auto* raycaster = eng.FindObjectOfType<engine::ARRaycastManager>(true))
        raycastManager = raycaster->HandleAs<engine::ARRaycastManager>();
    if (auto* screen = eng.FindObjectOfType<CanvasScript>(true)) canvasScript = screen->HandleAs<CanvasScript>();
    if (auto* popup = eng.FindObjectOfType<PopupWindow>(true)) popupWindow = popup->HandleAs<PopupWindow>();
    if (auto* countDown = eng.FindObjectOfType<GameCountDownScreen>(true))
        gameCountDownScreen = countDown->HandleAs<GameCountDownScreen>();
    if (auto* source = Owner().GetComponent<engine::AudioSource>()) audioSource = source->HandleAs<engine::AudioSource>();

    RegisterEntryPoint("ShowModelUrl", [this](const std::string& arg) { ShowModelUrl(arg); });
    RegisterEntryPoint("ShowAlertViewWithMessage", [this](const std::string& arg) { ShowAlertViewWithMessage(arg); });
    RegisterEntryPoint("ChangeTray", [this](const std::string& arg) { ChangeTray(arg); });
    RegisterEntryPoint("ChangeAction", [this](const std::string& arg) { ChangeAction(arg); });
}

void ARPlacement::Start() {
    PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE);
    outer = GetEngine().CreateObject("outer")->GetHandle();
    SetStatus("start");
    if (isTest) {
        Mod(*this).consts.isDebug = true;
        SetJsonData();
    }
    if (!Mod(*this).consts.startLoad) RealLoad(currentBundleURL, bundleName, [this](Object& tmp) { loaded(tmp); });
}

void ARPlacement::SetJsonData() {
    Consts& consts = Mod(*this).consts;
    auto parsed = DecodeJson<ModelDetailBean>(sampleDescription);
    if (!parsed) {
        GetEngine().GetLog().Error("ARPlacement: the sample description does not parse: " + parsed.ErrorMessage());
        return;
    }
    consts.modelDetailBean = std::move(parsed.Value());
    SetStatus("解析成功");
    const ModelDetailBean& bean = *consts.modelDetailBean;
    bundleName = bean.modelId.value_or("");
    currentBundleURL = bean.config ? bean.config->modelUrl : std::nullopt;
}

// ---- The model hand-over and loading -------------------------------------------------------------

void ARPlacement::ShowModelUrl(const std::string& jsonStr) {
    PlatformManager& bridge = PlatformManager::Instance(GetEngine());
    Consts& consts = Mod(*this).consts;
    bridge.DebugMsg("拿到数据");
    auto parsed = DecodeJson<ModelDetailBean>(jsonStr);
    if (!parsed) {
        // A description that does not parse changes nothing; the host may send another one.
        bridge.DebugMsg("ShowModelUrl: " + parsed.ErrorMessage());
        return;
    }
    consts.modelDetailBean = std::move(parsed.Value());
    const ModelDetailBean& bean = *consts.modelDetailBean;
    if (bean.config) {
        switch (GetEngine().GetPlatform().Kind()) {
            case engine::PlatformKind::IOS: currentBundleURL = bean.config->modelUrl; break;
            case engine::PlatformKind::Android: currentBundleURL = bean.config->modelUrlForAndroid; break;
            case engine::PlatformKind::Other: break;
        }
    }
    bundleName = bean.modelId.value_or("") + std::to_string(bean.updatedAtStamp);
    bridge.DebugMsg("准备加载");
    if (consts.startLoad) return;
    RealLoad(currentBundleURL, bundleName, [this](Object& tmp) { loaded(tmp); });
}

void ARPlacement::loaded(Object& tmp) {
    arObjectToSpawn = tmp.GetHandle();
    tmp.SetLocalScale(tmp.LocalScale() * TEMPLATE_SCALE);
    SetAllPlaneActive(true);
    PlayBackgroundMusic();
}

void ARPlacement::RealLoad(const NullableString& url, const std::string& name, std::function<void(Object&)> callBack) {
    fetcher.RealLoad(url, name, std::move(callBack));
}

void ARPlacement::ReportProgress(float progress) {
    if (CanvasScript* screen = canvasScript.Get()) screen->getSliderValue(progress);
}

void ARPlacement::ReportDownloadEnd() {
    if (CanvasScript* screen = canvasScript.Get()) screen->HiddenLoadScreen();
}

void ARPlacement::PlayBackgroundMusic() {
    BackgroundMusic::PlayBackgroundMusic(*this, audioSource, [this](const std::string& text) { ShowScreenToast(text); });
}

void ARPlacement::PlayOnlineBackground(const std::string& url) {
    StartRoutine(BackgroundMusic::PlayOnlineBackground(audioSource, url,
                                                       [this](const std::string& text) { ShowScreenToast(text); }));
}

void ARPlacement::SetAllPlaneActive(bool value) {
    if (engine::ARPlaneManager* manager = planeManager.Get()) {
        manager->SetEnabled(value);
        manager->SetTrackablesActive(value);
    }
    if (Object* hint = ScanUIObj.Get()) hint->SetActive(value);
}

// ---- Placement ---------------------------------------------------------------------------------

bool ARPlacement::JudgeIsHorizontal(const engine::Pose& pose) {
    const Vec3 euler = engine::QuatToEuler(pose.rotation);
    return euler.x <= HORIZONTAL_LIMIT_DEGREES && euler.z <= HORIZONTAL_LIMIT_DEGREES;
}

void ARPlacement::ARPlaceObject() {
    Object* tmp = arObjectToSpawn.Get();
    engine::ARRaycastManager* raycaster = raycastManager.Get();
    Object* pivot = outer.Get();
    if (!tmp || !raycaster || !pivot) return;
    // The model goes where the middle of the screen looks, wherever the finger touched.
    const engine::Platform& platform = GetEngine().GetPlatform();
    const Vec2 centre{platform.ScreenWidth() * 0.5f, platform.ScreenHeight() * 0.5f};
    std::vector<engine::ARRaycastHit> hits;
    if (!raycaster->Raycast(centre, hits)) return;
    const engine::Pose pose = hits.front().pose;
    if (spawnedObject) return;
    if (!JudgeIsHorizontal(pose)) return;

    SetStatus(tmp->Name());
    Object* placedPivot = engine::Instantiate(*pivot, pose.position, pose.rotation);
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
    if (CanvasScript* screen = canvasScript.Get()) screen->AddButtons(children);
    RecordInitStatus();
    GetEngine().GetPlatform().Vibrate();
}

void ARPlacement::GetChildren(Object& parentObj, std::vector<Handle<Object>>& list) {
    for (const auto& child : parentObj.Children()) {
        const std::string& name = child->Name();
        if (Contains(name, "Effect") || Contains(name, "Tray") || Contains(name, "point")) child->SetActive(false);
        if (Contains(name, "Effect")) list.push_back(child->GetHandle());
    }
    engine::Animation* animation = parentObj.GetComponentInChildren<engine::Animation>();
    _animation = animation ? animation->HandleAs<engine::Animation>() : nullptr;
}

void ARPlacement::RecordInitStatus() {
    Object* model = spawnedObject.Get();
    if (!model) return;
    InitObjPosition = model->Position();
    InitObjLocalScale = model->LocalScale();
    InitObjLocalRotation = model->LocalRotation();
}

// ---- The frame ---------------------------------------------------------------------------------

void ARPlacement::Update() {
    engine::Engine& eng = GetEngine();
    Consts& consts = Mod(*this).consts;

    if (hadAB) {
        const double elapsed = eng.Time() - beiginTime;
        if (CanvasScript* screen = canvasScript.Get()) {
            if (elapsed <= ELAPSED_BAR_SECONDS)
                screen->getSliderValue(static_cast<float>(elapsed / ELAPSED_BAR_SECONDS));
            else
                screen->HiddenLoadScreen();
        }
    }
    if (consts.startLoad) return;

    const engine::Input& input = eng.GetInput();
    if (!spawnedObject && input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) {
        ARPlaceObject();
        return;
    }
    if (consts.popupIsShowing) return;

    if (input.TouchCount() == 1) {
        const engine::Touch& touch = input.GetTouch(0);
        if (!eng.System<engine::ui::UiSystem>().IsPointerOverUI(touch.fingerId)) OneFinger(touch);
    }
    if (input.TouchCount() == 2 && spawnedObject) TwoFingers(input.GetTouch(0), input.GetTouch(1));
}

void ARPlacement::OneFinger(const engine::Touch& touch) {
    if (touch.phase == TouchPhase::Began) {
        SetStatus("开始");
        const engine::Camera* camera = engine::Camera::Main(GetEngine());
        if (!camera) return;
        const engine::Ray ray = camera->ScreenPointToRay(touch.position);
        auto hit = GetEngine().System<engine::PhysicsWorld>().Raycast(ray);
        if (hit && hit->object) TapRules(*hit->object, hit->distance);
    } else if (touch.phase == TouchPhase::Moved) {
        mouseLook += DRAG_DEGREES_PER_PIXEL * touch.deltaPosition;
        if (Object* pivot = outer.Get()) pivot->SetLocalRotation(Yaw(-mouseLook.x));
    }
}

void ARPlacement::TapRules(Object& hit, float hitDistance) {
    engine::Engine& eng = GetEngine();
    // A "Text" part is shown for as long as its sound lasts, with the music paused meanwhile.
    for (const auto& child : hit.Children()) {
        if (!Contains(child->Name(), "Text") || child->ActiveSelf()) continue;
        child->SetActive(true);
        float seconds = TEXT_DEFAULT_SECONDS;
        if (auto* voice = child->GetComponent<engine::AudioSource>(); voice && voice->clip) seconds = voice->clip->Length();
        if (engine::AudioSource* music = audioSource.Get()) music->Pause();
        Invoke(seconds, [this, text = child->GetHandle()] {
            if (Object* shown = text.Get(); shown && shown->ActiveSelf()) shown->SetActive(false);
            if (engine::AudioSource* music = audioSource.Get()) music->UnPause();
        });
    }

    if (!Contains(hit.Name(), "Planet")) return;
    Object* model = spawnedObject.Get();
    Object* pivot = outer.Get();
    if (!model || !pivot) return;
    engine::AnimationState* defaultState = nullptr;
    if (engine::Animation* animation = _animation.Get()) defaultState = animation->State(animation->defaultClip);

    if (nowBig.Get() != &hit) {
        // Zoom in: the part swings toward the camera and the model grows to the tap distance.
        if (!nowBig) beforeBigTrans = Vec3(model->LocalScale().x);
        nowBig = hit.GetHandle();
        if (defaultState) defaultState->speed = 0;
        const engine::Camera* camera = engine::Camera::Main(eng);
        const Vec3 eye = camera ? camera->Owner().Position() : Vec3(0.0f);
        auto flat = [](Vec3 v) { return Vec3(v.x, 0.0f, v.z); };
        const float a = Angle(flat(model->Position()), flat(hit.Position()), flat(eye));
        eng.GetTweens().Rotate(*pivot, pivot->LocalEulerAngles() + Vec3(0.0f, a, 0.0f), TWEEN_SECONDS);
        eng.GetTweens().Scale(*model, Vec3(hitDistance), TWEEN_SECONDS);
        SetStatus("旋转角" + NumberText(a));
    } else {
        eng.GetTweens().Scale(*model, beforeBigTrans, TWEEN_SECONDS);
        nowBig = nullptr;
        if (defaultState) defaultState->speed = 1;
    }
}

void ARPlacement::TwoFingers(const engine::Touch& first, const engine::Touch& second) {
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

float ARPlacement::Angle(Vec3 cen, Vec3 first, Vec3 second) {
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

void ARPlacement::ScaleObj(float scaleFactor) {
    engine::Tweens& tweens = GetEngine().GetTweens();
    if (Object* model = spawnedObject.Get()) tweens.Scale(*model, InitObjLocalScale * scaleFactor, TWEEN_SECONDS);
    if (Object* tray = newTray.Get()) tweens.Scale(*tray, InitTrayScale * scaleFactor, TWEEN_SECONDS);
    if (Object* wish = newWish.Get()) tweens.Scale(*wish, InitTrayScale * scaleFactor, TWEEN_SECONDS);
}

void ARPlacement::Reset() {
    engine::Engine& eng = GetEngine();
    // Handles are cleared at once: the destroyed objects stay in the tree until the frame ends,
    // and nothing in this frame may take them for a placed model.
    for (Handle<Object>* placed : {&spawnedObject, &newTray, &newWish}) {
        if (Object* obj = placed->Get()) eng.Destroy(obj);
        placed->Reset();
    }
    nowBig = nullptr;
    PlayBackgroundMusic();
    SetAllPlaneActive(true);
    Consts& consts = Mod(*this).consts;
    consts.nowAction.clear();
    consts.nowTray.clear();
    consts.nowAngle.clear();
    consts.nowWish.clear();
    if (CanvasScript* screen = canvasScript.Get()) screen->RemoveEffectButtons();
}

void ARPlacement::CallNativeGoBack() {
    Consts& consts = Mod(*this).consts;
    consts.nowAction.clear();
    consts.nowAngle.clear();
    consts.nowTray.clear();
    consts.nowWish.clear();
    PlatformManager::Instance(GetEngine()).GoBack();
}

void ARPlacement::OnCaptureButtonClicked() {
    StartRoutine(CaptureARScene(*this, canvansForUI, PhotoFolder::TemporaryCache));
}

void ARPlacement::ShowAlertViewWithMessage(const std::string& message) { ShowScreenToast(message); }

void ARPlacement::SetStatus(const std::string& text) {
    if (Object* line = statueText.Get())
        if (auto* label = line->GetComponent<engine::ui::Text>()) label->text = text;
}

void ARPlacement::ShowScreenToast(const std::string& text) {
    if (CanvasScript* screen = canvasScript.Get()) screen->ShowToast(text);
}

void ARPlacement::CloseOptionPopup() {
    if (PopupWindow* popup = popupWindow.Get()) popup->ClosePopup();
}

// ---- Options -----------------------------------------------------------------------------------

void ARPlacement::ChangeVisualAngle(const std::string& tag) {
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

void ARPlacement::ChangeTray(const std::string& key) {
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

std::string ARPlacement::PlatformPackageUrl(const ConfigBean& bean) const {
    switch (GetEngine().GetPlatform().Kind()) {
        case engine::PlatformKind::IOS: return bean.modelUrl.value_or("");
        case engine::PlatformKind::Android: return bean.modelUrlForAndroid.value_or("");
        case engine::PlatformKind::Other: break;
    }
    return "";
}

void ARPlacement::NewChangeTray(const ConfigBean& bean) {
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

void ARPlacement::NewChangeWish(const ConfigBean& bean) {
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

void ARPlacement::DeleteTray() {
    if (Object* tray = newTray.Get()) GetEngine().Destroy(tray);
    newTray.Reset();
}

void ARPlacement::DeleteWish() {
    if (Object* wish = newWish.Get()) GetEngine().Destroy(wish);
    newWish.Reset();
}

void ARPlacement::SetTray(const std::string& url, const std::string& name) {
    RealLoad(url, name, [this](Object& tmp) {
        if (Object* tray = AttachUnderPivot(tmp)) newTray = tray->GetHandle();
    });
}

void ARPlacement::SetWish(const std::string& url, const std::string& name) {
    RealLoad(url, name, [this](Object& tmp) {
        if (Object* wish = AttachUnderPivot(tmp)) newWish = wish->GetHandle();
    });
}

Object* ARPlacement::AttachUnderPivot(Object& tmp) {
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
    if (InitObjLocalScale.x != 0.0f) {
        const float ratio = spawnedObject->LocalScale().x / InitObjLocalScale.x;
        copy->SetLocalScale(InitTrayScale * ratio);
        copy->SetLocalPosition({0.0f, ratio * InitalY, 0.0f});
    }
    return copy;
}

void ARPlacement::NewChangeAction(const ConfigBean& bean) {
    if (!spawnedObject) return;
    SetStatus("Sound:" + bean.soundUrl.value_or(""));
    const std::string key = bean.key.value_or("");
    if (ToggleAction(key)) {
        if (bean.soundUrl) PlayOnlineBackground(*bean.soundUrl);
        CloseOptionPopup();
    } else {
        if (bean.soundUrl) PlayBackgroundMusic();
        if (Object* model = spawnedObject.Get()) model->SetPosition(InitObjPosition);
    }
}

void ARPlacement::ChangeAction(const std::string& tag) {
    if (!spawnedObject) return;
    if (ToggleAction(tag)) {
        CloseOptionPopup();
    } else if (Object* model = spawnedObject.Get()) {
        model->SetPosition(InitObjPosition);
    }
}

bool ARPlacement::ToggleAction(const std::string& key) {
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

void ARPlacement::StopAction(const std::string& key) {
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

void ARPlacement::PlayFireworks() {
    Object* model = spawnedObject.Get();
    if (!model) return;
    if (Contains(model->Name(), "DJS")) {
        if (GameCountDownScreen* countDown = gameCountDownScreen.Get()) countDown->ShowGameLoadScreenView();
        if (engine::AudioSource* source = audioSource.Get()) {
            source->clip = GetEngine().System<SoundResources>().GetSound("Sound/countdown");
            source->loop = false;
            source->Play();
        }
        if (engine::Animation* animation = _animation.Get()) animation->Play();
        StartRoutine(FireworksAfterCountdown());
    } else {
        PlayOnlineBackground(burnFireworksSoundUrl);
        if (engine::Animation* animation = _animation.Get()) animation->Play();
    }
}

engine::Routine ARPlacement::FireworksAfterCountdown() {
    co_await engine::Seconds(COUNTDOWN_SECONDS);
    PlayOnlineBackground(fireworksSoundUrl);
}

}  // namespace orvex
