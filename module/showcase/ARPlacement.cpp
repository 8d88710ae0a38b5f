/*
 * Drives the AR showcase from the host's model description to taps on the placed model. Awake
 * registers the entry points before Start sends the ready message, so a host that answers it finds
 * them. A description, from the host or the built-in sample, is parsed into the shared Consts,
 * gives the package its URL and name, and leads to a fetch whose result goes to loaded. After that
 * the overridden hooks pass progress, placement and reset on to the CanvasScript, and a touch goes
 * through a raycast into TapRules, which keeps its zoom state in nowBig and beforeBigTrans.
 */
#include "module/placement/PlacementHelpers.h"
#include "module/showcase/ARPlacement.h"

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "module/ModuleInstance.h"
#include "module/host/PlatformManager.h"
#include "module/showcase/CanvasScript.h"

namespace orvex {

using engine::Object;
using engine::Vec3;

using placement::Contains;
using placement::NumberText;

// ---- Life --------------------------------------------------------------------------------------

void ARPlacement::Awake() {
    FloorPlacement::Awake();
    GetEngine().FindInto(canvasScript, true);

    RegisterEntryPoint(HAND_OVER_ENTRY, [this](const std::string& arg) { ShowModelUrl(arg); });
    RegisterEntryPoint("ShowAlertViewWithMessage", [this](const std::string& arg) { ShowAlertViewWithMessage(arg); });
    RegisterEntryPoint("ChangeTray", [this](const std::string& arg) { ChangeTray(arg); });
    RegisterEntryPoint("ChangeAction", [this](const std::string& arg) { ChangeAction(arg); });
}

void ARPlacement::Start() {
    PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE);
    placed.outer = GetEngine().CreateObject("outer")->GetHandle();
    scene.SetStatus("start");
    // The sample has to be parsed before the fetch below, because SetJsonData fills the URL and
    // name that RealLoad is given.
    if (scene.isTest) {
        Mod(*this).consts.isDebug = true;
        SetJsonData();
    }
    if (!Mod(*this).consts.startLoad)
        package.fetcher.RealLoad(package.currentBundleURL, package.bundleName, [this](Object& tmp) { loaded(tmp); });
}

// Stands in for ShowModelUrl when there is no host, but reads modelUrl on every platform, uses the
// bare modelId as the name and leaves the fetch to Start. A sample that does not parse leaves the
// former description, URL and name in place.
void ARPlacement::SetJsonData() {
    Consts& consts = Mod(*this).consts;
    auto parsed = DecodeJson<ModelDetailBean>(sampleDescription);
    if (!parsed) {
        GetEngine().GetLog().Error("ARPlacement: the sample description does not parse: " + parsed.ErrorMessage());
        return;
    }
    consts.modelDetailBean = std::move(parsed.Value());
    scene.SetStatus("解析成功");
    const ModelDetailBean& bean = *consts.modelDetailBean;
    package.bundleName = bean.modelId.value_or("");
    package.currentBundleURL = bean.config ? bean.config->modelUrl : std::nullopt;
}

// ---- The model hand-over -----------------------------------------------------------------------

void ARPlacement::ShowModelUrl(const std::string& jsonStr) {
    // A description with modelId 12 and updatedAtStamp 345 names the package 12345, so a newer
    // stamp gives the same model another name.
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
            case engine::PlatformKind::IOS: package.currentBundleURL = bean.config->modelUrl; break;
            case engine::PlatformKind::Android: package.currentBundleURL = bean.config->modelUrlForAndroid; break;
            // Other platforms keep the URL that was set before, for example by SetJsonData, and so
            // does a description without config.
            case engine::PlatformKind::Other: break;
        }
    }
    package.bundleName = bean.modelId.value_or("") + std::to_string(bean.updatedAtStamp);
    bridge.DebugMsg("准备加载");
    if (consts.startLoad) return;
    package.fetcher.RealLoad(package.currentBundleURL, package.bundleName, [this](Object& tmp) { loaded(tmp); });
}

// ---- The screen --------------------------------------------------------------------------------

void ARPlacement::ShowScreenToast(const std::string& text) {
    if (CanvasScript* screen = canvasScript.Get()) screen->ShowToast(text);
}

void ARPlacement::ShowLoadProgress(float progress) {
    if (CanvasScript* screen = canvasScript.Get()) screen->getSliderValue(progress);
}

void ARPlacement::LoadFinished() {
    if (CanvasScript* screen = canvasScript.Get()) screen->HiddenLoadScreen();
}

void ARPlacement::OnPlaced(Object& model) {
    (void)model;
    if (CanvasScript* screen = canvasScript.Get()) screen->AddButtons(placed.children);
}

// Forgetting the zoomed part makes the next Planet tap record the scale afresh, so a new model is
// not shrunk to the scale of the old one.
void ARPlacement::OnReset() {
    nowBig = nullptr;
    if (CanvasScript* screen = canvasScript.Get()) screen->RemoveEffectButtons();
}

// ---- Taps --------------------------------------------------------------------------------------

void ARPlacement::OnTouchBegan(const engine::Touch& touch) {
    scene.SetStatus("开始");
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay(touch.position);
    auto hit = GetEngine().System<engine::PhysicsWorld>().Raycast(ray);
    if (hit && hit->object) TapRules(*hit->object, hit->distance);
}

// Two separate rules: hidden direct children with Text in their name are shown for a time, then a
// hit whose own name contains Planet toggles the zoom. With a model scale of 0.4, a tap at
// distance 1.5 grows it to 1.5 and a second tap on the same part returns it to 0.4.
void ARPlacement::TapRules(Object& hit, float hitDistance) {
    engine::Engine& eng = GetEngine();
    // A "Text" part is shown for as long as its sound lasts, with the music paused meanwhile.
    for (const auto& child : hit.Children()) {
        if (!Contains(child->Name(), "Text") || child->ActiveSelf()) continue;
        child->SetActive(true);
        float seconds = TEXT_DEFAULT_SECONDS;
        if (auto* voice = child->GetComponent<engine::AudioSource>(); voice && voice->clip) seconds = voice->clip->Length();
        if (engine::AudioSource* music = sounds.audioSource.Get()) music->Pause();
        // The callback holds a handle, not a pointer, because the part may be destroyed before the
        // time is up; the music resumes even then.
        Invoke(seconds, [this, text = child->GetHandle()] {
            if (Object* shown = text.Get(); shown && shown->ActiveSelf()) shown->SetActive(false);
            if (engine::AudioSource* music = sounds.audioSource.Get()) music->UnPause();
        });
    }

    if (!Contains(hit.Name(), "Planet")) return;
    Object* model = placed.spawnedObject.Get();
    Object* pivot = placed.outer.Get();
    if (!model || !pivot) return;
    engine::AnimationState* defaultState = nullptr;
    if (engine::Animation* animation = placed._animation.Get()) defaultState = animation->State(animation->defaultClip);

    if (nowBig.Get() != &hit) {
        // Zoom in: the part swings toward the camera and the model grows to the tap distance.
        if (!nowBig) beforeBigTrans = Vec3(model->LocalScale().x);
        // Set only after the test above, so that going from one zoomed part straight to another
        // keeps the scale from before the first zoom.
        nowBig = hit.GetHandle();
        if (defaultState) defaultState->speed = 0;
        const engine::Camera* camera = engine::Camera::Main(eng);
        const Vec3 eye = camera ? camera->Owner().Position() : Vec3(0.0f);
        auto flat = [](Vec3 v) { return Vec3(v.x, 0.0f, v.z); };
        // With the heights dropped, only the direction seen from above counts, which suits a turn
        // about the Y axis alone.
        const float a = Angle(flat(model->Position()), flat(hit.Position()), flat(eye));
        eng.GetTweens().Rotate(*pivot, pivot->LocalEulerAngles() + Vec3(0.0f, a, 0.0f), TWEEN_SECONDS);
        eng.GetTweens().Scale(*model, Vec3(hitDistance), TWEEN_SECONDS);
        scene.SetStatus("旋转角" + NumberText(a));
    } else {
        eng.GetTweens().Scale(*model, beforeBigTrans, TWEEN_SECONDS);
        nowBig = nullptr;
        if (defaultState) defaultState->speed = 1;
    }
}

}  // namespace orvex
