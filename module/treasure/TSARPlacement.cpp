/*
 * Runs a treasure round in AR, from the host's hand-over to the opened boxes. Awake must come
 * first: it makes the gateway and the round and joins the round's events to this controller. A
 * session, or the test switch in Start, asks for the game description; its answer names the palace
 * package, and a started round loads it. Once the templates are in, Update turns a first touch
 * into a placed palace and a deal, and later taps and aimed rays into CheckAction, which hands
 * hits to the palace and the round. Reset leads back to the start screen.
 */
#include "module/treasure/TSARPlacement.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ar/AR.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "module/ModuleInstance.h"
#include "module/content/SoundResources.h"
#include "module/gateway/ApiService.h"
#include "module/host/PlatformManager.h"
#include "module/overlays/GameOverlays.h"
#include "module/placement/PlacementHelpers.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/GameScript.h"

namespace orvex {

using engine::Handle;
using engine::Object;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

using placement::Contains;
using placement::Yaw;

namespace {

// The round's gateway: the module's API service, answering only while the controller (which owns
// the round) lives.
class ApiTreasureGateway : public TreasureGateway {
public:
    ApiTreasureGateway(engine::Engine& engine, Handle<TSARPlacement> owner) : engine(engine), owner(std::move(owner)) {}

    void GetGameDetail(Answer<GameDetailBean> onSuccess, Failure onError) override {
        Api().GetGameDetail(Guard(std::move(onSuccess)), Guard(std::move(onError)));
    }
    void RequestGameStartDetail(Answer<GameStartDetaiBean> onSuccess, Failure onError) override {
        Api().RequestGameStartDetail(Guard(std::move(onSuccess)), Guard(std::move(onError)));
    }
    void RequestGameEndDetail(CommonRequestBody body, Answer<GameStartDetaiBean> onSuccess, Failure onError) override {
        Api().RequestGameEndDetail(body, Guard(std::move(onSuccess)), Guard(std::move(onError)));
    }
    void GetGameRankDetail(CommonRequestBody body, Answer<GameRankDetailBean> onSuccess, Failure onError) override {
        Api().GetGameRankDetail(body, Guard(std::move(onSuccess)), Guard(std::move(onError)));
    }

private:
    ApiService& Api() { return ApiService::Instance(engine); }
    template <class Arg>
    std::function<void(const Arg&)> Guard(std::function<void(const Arg&)> call) {
        // The lambda copies the handle instead of capturing this, since the gateway goes with its
        // controller and a request may be answered later. An empty callback is skipped too;
        // calling an empty std::function would throw.
        return [alive = owner, call = std::move(call)](const Arg& value) {
            if (alive.Get() && call) call(value);
        };
    }

    engine::Engine& engine;
    Handle<TSARPlacement> owner;
};

// The palace of a game description: its package name and this platform's URL.
void DescribePalace(FloorPackage& package, const GameDetailBean& detail, engine::PlatformKind kind) {
    // A missing game or config is replaced by a default one, so the lines below need no checks.
    // The name joins gameId and modelUpdatedAt, so an updated model is asked for under a new name.
    const GameBean game = detail.game.value_or(GameBean{});
    const GameConfigBean config = game.config.value_or(GameConfigBean{});
    package.bundleName = game.gameId.value_or("") + std::to_string(config.modelUpdatedAt);
    package.currentBundleURL = FloorPackage::PlatformUrl(kind, config.modelUrl, config.modelUrlForAndroid);
}

// The palace of the test switch's sample description.
void DescribeSample(FloorPackage& package, const ModelDetailBean& bean, engine::PlatformKind kind) {
    package.bundleName = bean.modelId.value_or("");
    if (bean.config) package.currentBundleURL = FloorPackage::PlatformUrl(kind, bean.config->modelUrl, bean.config->modelUrlForAndroid);
}

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

TSARPlacement::TSARPlacement()
    : package(*this, FloorFetchOptions({.downloadReport = DownloadReport::ProgressAndEnd,
                                        .cacheFolder = CacheFolder::PersistentData,
                                        .diagnostics = FetchDiagnostics::None,
                                        .flagAfterLoad = FlagAfterLoad::Keep,
                                        .inFlight = InFlightFlag::Own},
                                       nullptr,
                                       {.progress = [this](float progress) { screens.ShowLoadProgress(progress); },
                                        .downloadEnd = [this] { screens.LoadFinished(); },
                                        .failure = [this](const std::string& text) { screens.ShowFetchToast(text, package.fetcher); }})),
      gestures(
          {.drag = OneFingerDrag::MoveOverFloor, .twoFingerStartPixels = 100.0f, .twoFingerDegreesPerPixel = 0.25f, .minScale = 0.05f}) {}

void TSARPlacement::Awake() {
    engine::Engine& eng = GetEngine();
    floor.Find(eng);
    screens.Find(eng);
    if (auto* source = Owner().GetComponent<engine::AudioSource>()) audioSource = source->HandleAs<engine::AudioSource>();

    // The round is built on the gateway by reference, so the gateway comes first and has to
    // outlive it.
    gateway = std::make_unique<ApiTreasureGateway>(eng, HandleAs<TSARPlacement>());
    round = std::make_unique<TreasureRound>(*gateway, eng.GetRandom(), [&eng] { return eng.Time(); });
    TreasureRoundEvents& events = round->events;
    // Replaces the whole set of events, so it has to stand before the single assignments; further
    // down it would wipe them out.
    events = screenEvents;
    events.debug = [&eng](const std::string& text) { PlatformManager::Instance(eng).DebugMsg(text); };
    events.debugToast = [&eng](const std::string& text) { PlatformManager::Instance(eng).ShowToastForDebug(text); };
    events.warning = [&eng](const std::string& text) { eng.GetLog().Warning(text); };
    events.described = [this](const GameDetailBean& detail) { DescribePalace(package, detail, GetEngine().GetPlatform().Kind()); };
    events.canStart = [this] { return PalaceAvailable(); };
    events.started = [this] { LoadPalace(); };

    // Entry points are registered by text, so a name changed here breaks its caller without a
    // compile error. The arguments arrive as plain strings; the hand-over alone is parsed as JSON.
    RegisterEntryPoint(HAND_OVER_ENTRY, [this](const std::string& arg) { TreasurSceneAboutInfo(arg); });
    RegisterEntryPoint("TreasurSceneErrorMessage", [this](const std::string& arg) { TreasurSceneErrorMessage(arg); });
    RegisterEntryPoint("ShowAlertViewWithMessage", [this](const std::string& arg) { ShowAlertViewWithMessage(arg); });
    RegisterEntryPoint("ChangeTray", [this](const std::string& arg) { ChangeTray(arg); });
    RegisterEntryPoint("ChangeVisualAngle", [this](const std::string& arg) { ChangeVisualAngle(arg); });
    RegisterEntryPoint("ShowCameraCar", [this](const std::string& arg) { ShowCameraCar(arg); });
    RegisterEntryPoint("ShowWorldCar", [this](const std::string&) { ShowWorldCar(); });
    RegisterEntryPoint("DealTreasureClickEvent", [this](const std::string& arg) { DealTreasureClickEvent(arg); });
}

void TSARPlacement::Start() {
    // Sent after Awake has registered the entry points, so a hand-over sent in reply finds its
    // receiver.
    PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE);
    Consts& consts = Mod(*this).consts;
    // A pop-up open when the last scene ended is gone with it.
    consts.popupIsShowing = false;
    // Planes are searched once the palace has loaded.
    floor.SetAllPlaneActive(false);
    if (!scene.isTest) return;
    consts.isDebug = true;
    consts.TOKEN = scene.testToken;
    consts.USER_ID = scene.testUserId;
    // A sample that does not parse is logged and the game description is still requested. When
    // that answer arrives, the described event overwrites the name and URL taken from the sample.
    if (auto sample = DecodeJson<ModelDetailBean>(scene.sampleDescription); sample.Ok()) {
        consts.modelDetailBean = std::move(sample.Value());
        DescribeSample(package, *consts.modelDetailBean, GetEngine().GetPlatform().Kind());
    } else {
        GetEngine().GetLog().Error("TSARPlacement: the sample description does not parse: " + sample.ErrorMessage());
    }
    GetGameDetail();
}

// ---- Session and game description ----------------------------------------------------------------

void TSARPlacement::TreasurSceneAboutInfo(const std::string& jsonStr) {
    Consts& consts = Mod(*this).consts;
    // One text, read as two records: the model description and the session.
    if (auto model = DecodeJson<ModelDetailBean>(jsonStr); model.Ok()) consts.modelDetailBean = std::move(model.Value());
    auto session = DecodeJson<UserInfoBean>(jsonStr);
    // Only the session decides whether to go on. A text that fails as a model leaves the earlier
    // modelDetailBean in place, but without a session no request goes out.
    if (!session) {
        PlatformManager::Instance(GetEngine()).DebugMsg("TreasurSceneAboutInfo: " + session.ErrorMessage());
        return;
    }
    userInfoBean = std::move(session.Value());
    consts.ApplySession(*userInfoBean);
    GetGameDetail();
}

void TSARPlacement::TreasurSceneErrorMessage(const std::string& str) { screens.ShowToast(str); }

void TSARPlacement::ShowAlertViewWithMessage(const std::string&) {}

void TSARPlacement::GetGameDetail() { round->GetGameDetail(); }

// ---- Round start and loading ----------------------------------------------------------------------

bool TSARPlacement::PalaceAvailable() {
    if (package.currentBundleURL) return true;
    // Starting the round would spend a round of the day on a palace that cannot load.
    GetEngine().GetLog().Warning("TSARPlacement: the game has no palace package for this platform; no round is started");
    screens.ShowFetchToast(AssetFetcher::FETCH_FAILED_TOAST, package.fetcher);
    return false;
}

void TSARPlacement::LoadPalace() {
    // Loading starts once a round (only a reset clears the in-flight flag).
    if (!package.currentBundleURL || package.fetcher.StartLoad()) return;
    screens.SetLoadingText("");
    screens.ShowLoading();
    package.RecordSavePath();
    package.fetcher.RealLoadAll(package.currentBundleURL, package.bundleName, [this](const std::vector<Object*>& templates) {
        // The templates are taken before loadFinished is set, because that flag opens the touch
        // handling in Update. The planes, off since Start, come on last for the search for a
        // floor.
        palace.TakeTemplates(GetEngine(), templates);
        package.loadFinished = true;
        floor.SetAllPlaneActive(true);
    });
}

// ---- Placement and the deal -----------------------------------------------------------------------

void TSARPlacement::ARPlaceObject() {
    // Places the palace only if a template is loaded, none stands yet, the screen centre hits the
    // floor and the start background is gone. The touch merely triggers it: the position comes
    // from the centre of the screen, not from the finger. Otherwise nothing changes and the next
    // touch tries again.
    Object* tmp = palace.arObjectToSpawn.Get();
    if (!tmp || palace.spawnedObject) return;
    const std::optional<engine::Pose> pose = floor.CentreFloorHit(GetEngine());
    if (!pose || screens.StartBackgroundShown()) return;

    // Straight at the floor's pose: the palace has no pivot of its own.
    Object* placed = engine::Instantiate(*tmp, pose->position, pose->rotation);
    floor.AnchorOnFloor(GetEngine(), *placed);
    placed->SetActive(true);
    palace.spawnedObject = placed->GetHandle();
    // Recorded after the floor anchoring and before any gesture, as the pose that ResetSpawn and
    // ScaleObj start from.
    palace.placedPose.RecordInitStatus(*placed);
    floor.SetAllPlaneActive(false);

    // The deal works from the capacity of the placed palace and settles boxTotal and bombNum,
    // which GetChildren reads on the next line, so the two calls cannot be swapped.
    round->DealRound(TreasurePalace::CapacityOf(*placed));
    palace.GetChildren(GetEngine(), round->state.boxTotal, round->state.bombNum);

    if (GameCountDownScreen* countDown = screens.gameCountDownScreen.Get()) countDown->ShowGameLoadScreenView();
    screens.PlaySound("Sound/countdown");
    StartRoutine(BackgroundAfterCountdown());
}

engine::Routine TSARPlacement::BackgroundAfterCountdown() {
    co_await engine::Seconds(COUNTDOWN_SECONDS);
    // The sources are looked up after the wait, as they may have gone in the meantime. The
    // controller's own source comes first, the one on scene.controller is the fallback, and
    // without either there is no music.
    engine::AudioSource* source = audioSource.Get();
    if (Object* holder = scene.controller.Get(); !source && holder) source = holder->GetComponent<engine::AudioSource>();
    if (!source) co_return;
    source->clip = GetEngine().System<SoundResources>().GetSound("Sound/background");
    source->loop = true;
    source->Play();
}

// ---- Every frame ---------------------------------------------------------------------------------

void TSARPlacement::Update() {
    engine::Engine& eng = GetEngine();
    round->CountDown(eng.DeltaTime());
    screens.ShowSimulatedProgress(eng, package.fetcher);
    if (!package.loadFinished) return;

    const engine::Input& input = eng.GetInput();
    Object* placed = palace.spawnedObject.Get();
    // Only a touch that has just begun places the palace. The return keeps the same touch from
    // also being cast as a ray at the new palace in this frame.
    if (!placed && input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) {
        ARPlaceObject();
        return;
    }
    if (placed) {
        if (GameScript* screen = screens.gameScript.Get()) screen->UpdateLabels(palace.labels);
        ApproachTest();
    }
    // Asked after ApproachTest, which may have opened a box and with it a pop-up; the palace
    // handle is read afresh for the same reason.
    if (!Mod(*this).consts.popupIsShowing && palace.spawnedObject) {
        if (input.TouchCount() == 1) {
            const engine::Touch& touch = input.GetTouch(0);
            if (touch.phase == TouchPhase::Began)
                RaycastFrom(touch.position);
            else
                gestures.OneFinger(touch, palace.spawnedObject.Get(), eng);
        } else if (input.TouchCount() == 2) {
            if (gestures.TwoFingerGesture(input.GetTouch(0), input.GetTouch(1), *palace.spawnedObject.Get()) == TwoFingerStep::Lifted)
                return;
        } else {
            // No finger, or three and more, ends the running gesture.
            gestures.Release();
        }
    }
}

void TSARPlacement::ApproachTest() {
    Object* placed = palace.spawnedObject.Get();
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!placed || !camera) return;
    const engine::Platform& platform = GetEngine().GetPlatform();
    const Vec2 centre{platform.ScreenWidth() * 0.5f, platform.ScreenHeight() * 0.5f};
    auto hit = GetEngine().System<engine::PhysicsWorld>().Raycast(camera->ScreenPointToRay(centre));
    if (!hit || !hit->object) return;
    // Dividing by the palace's scale measures in its own units, so a shrunken palace must be
    // approached closer: a hit 0.3 away at scale 0.5 counts as 0.6. The x scale stands for all
    // axes, and a scale of zero or less is turned away before the division.
    const float scale = placed->LocalScale().x;
    if (scale <= 0.0f || hit->distance / scale > APPROACH_DISTANCE) return;
    const std::string& name = hit->object->Name();
    // Lumo and the gate are left to taps. This test runs every frame, so merely looking at them
    // would open a pop-up or pass the gate again and again.
    if (Contains(name, "Coin") || Contains(name, "Bomb")) CheckAction(*hit->object);
}

void TSARPlacement::RaycastFrom(Vec2 screenPoint) {
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!camera) return;
    auto hit = GetEngine().System<engine::PhysicsWorld>().Raycast(camera->ScreenPointToRay(screenPoint));
    if (hit && hit->object) CheckAction(*hit->object);
}

// ---- Hits ---------------------------------------------------------------------------------------------

void TSARPlacement::CheckAction(Object& hit) {
    PlatformManager& bridge = PlatformManager::Instance(GetEngine());
    // The tests run in order and look for a part of the name, so Coin_3 is a coin box and a name
    // holding both Coin and Bomb counts as Coin.
    const std::string name = hit.Name();
    if (Contains(name, "Coin")) {
        palace.OpenBox(hit, false, *round, *this);
    } else if (Contains(name, "Bomb")) {
        palace.OpenBox(hit, true, *round, *this);
    } else if (Contains(name, "Lumo")) {
        // Without antiques in the round it returns at once and EndCheck is not reached; with none
        // left to exchange the same pop-up shows, but EndCheck follows.
        if (!round->HasAntiques()) {
            bridge.DebugMsg("Lumo: this round has no antiques");
            if (ToviNoArtifactPop* pop = screens.toviNoArtifactPop.Get()) pop->ShowPop();
            return;
        }
        const std::vector<BoxAntiqueInfo> found = round->FoundUnexchanged();
        if (found.empty()) {
            bridge.DebugMsg("Lumo: nothing to exchange");
            if (ToviNoArtifactPop* pop = screens.toviNoArtifactPop.Get()) pop->ShowPop();
        } else {
            bridge.DebugMsg("Lumo: " + std::to_string(found.size()) + " antiques to exchange");
            if (ToviArtifactPop* pop = screens.toviArtifactPop.Get()) pop->ShowPop(found);
        }
    } else if (Contains(name, "Pass-throughGate")) {
        palace.GoThroughGate(hit, GetEngine().GetRandom());
    }
    round->EndCheck();
}

// Clears the in-flight flag so a new round can load again. loadFinished stays set, so Update keeps
// running past its early return; the start background shown here makes ARPlaceObject refuse
// touches until it is taken away.
void TSARPlacement::Reset() {
    engine::Engine& eng = GetEngine();
    package.fetcher.StartLoad() = false;
    if (GameScript* screen = screens.gameScript.Get()) screen->DestoryLabels();
    screens.SetStartBackground(true);
    palace.Clear(eng);
    if (GameBackPop* pop = screens.gameBackPop.Get()) pop->HiddenPop();
    round->Reset();
    if (Object* holder = scene.controller.Get())
        if (auto* source = holder->GetComponent<engine::AudioSource>()) source->Stop();
}

// ---- The palace ------------------------------------------------------------------------------------------

void TSARPlacement::ResetSpawn() {
    Object* placed = palace.spawnedObject.Get();
    if (!placed) return;
    placed->SetPosition(palace.placedPose.InitObjPosition);
    placed->SetLocalScale(palace.placedPose.InitObjLocalScale);
    placed->SetLocalRotation(palace.placedPose.InitObjLocalRotation);
}

// Relative to the recorded scale, so factors do not add up: 2 given twice leaves the palace at
// double size.
void TSARPlacement::ScaleObj(float scaleFactor) {
    if (Object* placed = palace.spawnedObject.Get()) placed->SetLocalScale(palace.placedPose.InitObjLocalScale * scaleFactor);
}

void TSARPlacement::ChangeVisualAngle(const std::string& tag) {
    Object* tmp = palace.arObjectToSpawn.Get();
    Object* point = tmp ? tmp->Find(tag) : nullptr;
    if (!point) {
        PlatformManager::Instance(GetEngine()).ShowToastForDebug("无法找到目标点：" + tag);
        return;
    }
    const float yaw = point->LocalEulerAngles().y;
    // A point turned by 90 degrees gives mouseLook.x -90 and a palace yaw of 90. The look is
    // stored even when no palace stands yet.
    gestures.mouseLook = Vec2(-yaw, 0.0f);
    if (Object* placed = palace.spawnedObject.Get()) placed->SetLocalRotation(Yaw(yaw));
}

void TSARPlacement::ShowCameraCar(const std::string& tag) {
    Object* car = palace.cameraCar.Get();
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!package.loadFinished || !car || !camera) return;
    floor.SetAllPlaneActive(false);
    const Object& eye = camera->Owner();
    // Rotation comes before the shift, because it moves the tag point. With the eye at (0, 1.6, 0)
    // and the point at (1, 1.6, 2) the car is moved by (-1, 0, -2). An unknown tag leaves the
    // car's origin at the camera.
    car->SetRotation(eye.Rotation());
    car->SetPosition(eye.Position());
    // The tag point is brought to the camera: the user stands there, life size.
    if (Object* point = car->Find(tag)) car->SetPosition(car->Position() + (eye.Position() - point->Position()));
    car->SetActive(true);
    if (Object* placed = palace.spawnedObject.Get()) placed->SetActive(false);
}

void TSARPlacement::ShowWorldCar() {
    if (Object* placed = palace.spawnedObject.Get()) placed->SetActive(true);
    if (Object* car = palace.cameraCar.Get()) car->SetActive(false);
}

void TSARPlacement::ChangeTray(const std::string& key) {
    Object* placed = palace.spawnedObject.Get();
    const Consts& consts = Mod(*this).consts;
    if (!placed || !consts.modelDetailBean || !consts.modelDetailBean->config || !consts.modelDetailBean->config->trayList) return;
    const std::vector<ConfigBean>& trays = *consts.modelDetailBean->config->trayList;
    for (const auto& child : placed->Children()) {
        // Only children named in the tray list are switched, other parts keep their state. With
        // trays A and B and key B, A goes off and B on; a key that no tray has turns all trays
        // off.
        const bool listed = std::any_of(trays.begin(), trays.end(), [&](const ConfigBean& t) { return t.key && *t.key == child->Name(); });
        if (listed) child->SetActive(child->Name() == key);
    }
}

void TSARPlacement::DealTreasureClickEvent(const std::string& treasureName) {
    Object* placed = palace.spawnedObject.Get();
    if (!placed) return;
    // Hides each direct child of this name, not just the first; the round's counts are not
    // touched.
    for (const auto& child : placed->Children())
        if (child->Name() == treasureName) child->SetActive(false);
}

// Turns the offset from center and adds center again. Position (2, 0, 0) round center (1, 0, 0) by
// 90 degrees about y: the offset (1, 0, 0) becomes (0, 0, -1), the result is (1, 0, -1). The axis
// may have any length but zero, which cannot be normalized.
Vec3 TSARPlacement::RotateRound(Vec3 position, Vec3 center, Vec3 axis, float angle) {
    return center + glm::angleAxis(glm::radians(angle), glm::normalize(axis)) * (position - center);
}

}  // namespace orvex
