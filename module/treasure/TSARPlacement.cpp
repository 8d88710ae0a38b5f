#include "module/treasure/TSARPlacement.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/ar/AR.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/content/SoundResources.h"
#include "module/gateway/ApiService.h"
#include "module/host/PlatformManager.h"
#include "module/overlays/GameOverlays.h"
#include "module/placement/PlacementHelpers.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/GameScript.h"
#include "module/treasure/TreasureRules.h"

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

namespace {

std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

// The package URL of this platform: the Android one on Android, the other on iOS, none elsewhere.
NullableString PlatformUrl(engine::PlatformKind kind, const NullableString& modelUrl, const NullableString& modelUrlForAndroid) {
    switch (kind) {
        case engine::PlatformKind::Android: return modelUrlForAndroid;
        case engine::PlatformKind::IOS: return modelUrl;
        case engine::PlatformKind::Other: break;
    }
    return std::nullopt;
}

Object* ChildContaining(const Object& parent, const std::string& part) {
    for (const auto& child : parent.Children())
        if (Contains(child->Name(), part)) return child.get();
    return nullptr;
}

// The open animation of a box: the first animation component under the second child of its
// "NewBlueprint" part.
engine::Animation* OpenAnimationOf(const Object& box) {
    for (const auto& child : box.Children()) {
        if (!Contains(child->Name(), "NewBlueprint") || child->Children().size() < 2) continue;
        return child->Children()[1]->GetComponentInChildren<engine::Animation>(true);
    }
    return nullptr;
}

// A box opening: the effect comes after a second, stays a second, and half a second later the
// box goes.
engine::Routine EffectSequence(Handle<Object> effect, Handle<Object> box) {
    co_await engine::Seconds(1.0);
    if (Object* shown = effect.Get()) shown->SetActive(true);
    co_await engine::Seconds(1.0);
    if (Object* shown = effect.Get()) shown->SetActive(false);
    co_await engine::Seconds(0.5);
    if (Object* opened = box.Get()) opened->SetActive(false);
}

// The coins won or lost rise over the box for a second and a half.
engine::Routine NumberSequence(Handle<Object> number) {
    co_await engine::Seconds(0.5);
    if (Object* shown = number.Get()) shown->SetActive(true);
    co_await engine::Seconds(1.5);
    if (Object* shown = number.Get()) shown->SetActive(false);
}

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
        return [alive = owner, call = std::move(call)](const Arg& value) {
            if (alive.Get() && call) call(value);
        };
    }

    engine::Engine& engine;
    Handle<TSARPlacement> owner;
};

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

TSARPlacement::TSARPlacement()
    : fetcher{*this, FloorFetchOptions({.downloadReport = DownloadReport::ProgressAndEnd,
                                        .cacheFolder = CacheFolder::PersistentData,
                                        .diagnostics = FetchDiagnostics::None,
                                        .flagAfterLoad = FlagAfterLoad::Keep,
                                        .inFlight = InFlightFlag::Own},
                                       nullptr,
                                       {.progress = [this](float progress) { ShowLoadProgress(progress); },
                                        .downloadEnd = [this] { LoadFinished(); },
                                        .failure = [this](const std::string& text) { ShowScreenToast(text); }})} {}

void TSARPlacement::Awake() {
    engine::Engine& eng = GetEngine();
    floor.Find(eng, ARSessionObj.Get());
    eng.FindInto(gameCountDownScreen, true);
    if (auto* source = Owner().GetComponent<engine::AudioSource>()) audioSource = source->HandleAs<engine::AudioSource>();
    eng.FindInto(gameScript, true);
    eng.FindInto(gameLoadScreen, true);
    eng.FindInto(onlineAudioPlayer, true);
    eng.FindInto(gameBackPop, true);
    eng.FindInto(toviNoArtifactPop, true);
    eng.FindInto(toviArtifactPop, true);

    gateway = std::make_unique<ApiTreasureGateway>(eng, HandleAs<TSARPlacement>());
    round = std::make_unique<TreasureRound>(*gateway, eng.GetRandom(), [&eng] { return eng.Time(); });
    TreasureRoundEvents& events = round->events;
    events = screenEvents;
    events.debug = [&eng](const std::string& text) { PlatformManager::Instance(eng).DebugMsg(text); };
    events.debugToast = [&eng](const std::string& text) { PlatformManager::Instance(eng).ShowToastForDebug(text); };
    events.warning = [&eng](const std::string& text) { eng.GetLog().Warning(text); };
    events.described = [this](const GameDetailBean& detail) { OnGameDetail(detail); };
    events.canStart = [this] { return PalaceAvailable(); };
    events.started = [this] { LoadPalace(); };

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
    PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE);
    Consts& consts = Mod(*this).consts;
    // A pop-up open when the last scene ended is gone with it.
    consts.popupIsShowing = false;
    // Planes are searched once the palace has loaded.
    SetAllPlaneActive(false);
    if (!isTest) return;
    consts.isDebug = true;
    consts.TOKEN = testToken;
    consts.USER_ID = testUserId;
    if (auto sample = DecodeJson<ModelDetailBean>(sampleDescription); sample.Ok()) {
        consts.modelDetailBean = std::move(sample.Value());
        const ModelDetailBean& bean = *consts.modelDetailBean;
        bundleName = bean.modelId.value_or("");
        if (bean.config)
            currentBundleURL = PlatformUrl(GetEngine().GetPlatform().Kind(), bean.config->modelUrl, bean.config->modelUrlForAndroid);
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
    if (!session) {
        PlatformManager::Instance(GetEngine()).DebugMsg("TreasurSceneAboutInfo: " + session.ErrorMessage());
        return;
    }
    userInfoBean = std::move(session.Value());
    consts.ApplySession(*userInfoBean);
    GetGameDetail();
}

void TSARPlacement::TreasurSceneErrorMessage(const std::string& str) { ShowToast(str); }

void TSARPlacement::ShowAlertViewWithMessage(const std::string&) {}

void TSARPlacement::GetGameDetail() { round->GetGameDetail(); }

void TSARPlacement::OnGameDetail(const GameDetailBean& detail) {
    const GameBean game = detail.game.value_or(GameBean{});
    const GameConfigBean config = game.config.value_or(GameConfigBean{});
    bundleName = game.gameId.value_or("") + std::to_string(config.modelUpdatedAt);
    currentBundleURL = PlatformUrl(GetEngine().GetPlatform().Kind(), config.modelUrl, config.modelUrlForAndroid);
}

// ---- Round start and loading ----------------------------------------------------------------------

bool TSARPlacement::PalaceAvailable() {
    if (currentBundleURL) return true;
    // Starting the round would spend a round of the day on a palace that cannot load.
    GetEngine().GetLog().Warning("TSARPlacement: the game has no palace package for this platform; no round is started");
    ShowScreenToast(AssetFetcher::FETCH_FAILED_TOAST);
    return false;
}

PalaceCapacity TSARPlacement::CapacityOf(const Object& palace) {
    int coinSlots = 0, bombSlots = 0;
    for (const auto& child : palace.Children()) {
        if (Contains(child->Name(), "Gold")) ++coinSlots;
        if (Contains(child->Name(), "Bomb")) ++bombSlots;
    }
    // The last bomb slot is never dealt.
    return {.coinSlots = coinSlots, .bombSlots = std::max(0, bombSlots - 1)};
}

void TSARPlacement::LoadPalace() {
    if (!currentBundleURL || fetcher.StartLoad()) return;
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) {
        overlay->SetLoadProgressValue("");
        overlay->ShowGameLoadScreenView();
    }
    if (auto path = fetcher.CachePath(bundleName); path.Ok()) savePath = path.Value();
    fetcher.RealLoadAll(currentBundleURL, bundleName, [this](const std::vector<Object*>& templates) { Loaded(templates); });
}

void TSARPlacement::Loaded(const std::vector<Object*>& templates) {
    engine::Engine& eng = GetEngine();
    for (Object* tmp : templates) {
        // With several roots the last one wins.
        if (Object* earlier = cameraCar.Get()) eng.Destroy(earlier);
        Object* lifeSize = engine::Instantiate(*tmp);
        lifeSize->SetActive(false);
        cameraCar = lifeSize->GetHandle();
        tmp->SetLocalScale(tmp->LocalScale() * TABLE_TOP_SCALE);
        arObjectToSpawn = tmp->GetHandle();
    }
    loadFinished = true;
    SetAllPlaneActive(true);
}

void TSARPlacement::ShowLoadProgress(float progress) {
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) overlay->SetLoadProgressValue(Percent(progress * 100.0));
}

void TSARPlacement::LoadFinished() {
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) {
        overlay->SetLoadProgressValue("100%");
        overlay->HiddenGameLoadScreenView();
    }
    HideStartBackground();
}

void TSARPlacement::ShowScreenToast(const std::string& text) {
    if (text == AssetFetcher::FETCH_FAILED_TOAST) BackToStartScreen();
    ShowToast(text);
}

void TSARPlacement::BackToStartScreen() {
    // Back to the start screen, whose start button can start again (a download that ended in a
    // failure after reporting progress has already hidden it).
    fetcher.hadAB = false;
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) overlay->HiddenGameLoadScreenView();
    if (GameScript* screen = gameScript.Get())
        if (Object* bg = screen->background.Get()) bg->SetActive(true);
}

void TSARPlacement::ShowSimulatedProgress() {
    if (!fetcher.hadAB) return;
    const double elapsed = GetEngine().Time() - static_cast<double>(fetcher.beiginTime);
    if (elapsed <= SIMULATED_LOAD_SECONDS) {
        if (GameLoadScreen* overlay = gameLoadScreen.Get()) overlay->SetLoadProgressValue(Percent(elapsed / SIMULATED_LOAD_SECONDS * 100.0));
        return;
    }
    fetcher.hadAB = false;
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) overlay->HiddenGameLoadScreenView();
    HideStartBackground();
}

void TSARPlacement::HideStartBackground() {
    if (GameScript* screen = gameScript.Get())
        if (Object* bg = screen->background.Get()) bg->SetActive(false);
}

void TSARPlacement::SetAllPlaneActive(bool value) { floor.SetAllPlaneActive(value, ScanUIObj.Get()); }

bool TSARPlacement::StartBackgroundShown() const {
    const GameScript* screen = gameScript.Get();
    const Object* bg = screen ? screen->background.Get() : nullptr;
    return bg && bg->ActiveSelf();
}

// ---- Placement and the deal -----------------------------------------------------------------------

void TSARPlacement::ARPlaceObject() {
    Object* tmp = arObjectToSpawn.Get();
    if (!tmp || spawnedObject) return;
    const std::optional<engine::Pose> pose = floor.CentreFloorHit(GetEngine());
    if (!pose || StartBackgroundShown()) return;

    // Straight at the floor's pose: the palace has no pivot of its own.
    Object* palace = engine::Instantiate(*tmp, pose->position, pose->rotation);
    floor.AnchorOnFloor(GetEngine(), *palace);
    palace->SetActive(true);
    spawnedObject = palace->GetHandle();
    placedPose.RecordInitStatus(*palace);
    SetAllPlaneActive(false);

    round->DealRound(CapacityOf(*palace));
    chestCollected.clear();
    children.clear();
    treasure.clear();
    bomb.clear();
    labels.clear();
    GetChildren();

    if (GameCountDownScreen* countDown = gameCountDownScreen.Get()) countDown->ShowGameLoadScreenView();
    PlaySound("Sound/countdown");
    StartRoutine(BackgroundAfterCountdown());
}

engine::Routine TSARPlacement::BackgroundAfterCountdown() {
    co_await engine::Seconds(COUNTDOWN_SECONDS);
    engine::AudioSource* source = audioSource.Get();
    if (Object* holder = controller.Get(); !source && holder) source = holder->GetComponent<engine::AudioSource>();
    if (!source) co_return;
    source->clip = GetEngine().System<SoundResources>().GetSound("Sound/background");
    source->loop = true;
    source->Play();
}

void TSARPlacement::GetChildren() {
    engine::Engine& eng = GetEngine();
    Object* palace = spawnedObject.Get();
    if (!palace) return;
    for (const auto& child : palace->Children()) {
        Object* part = child.get();
        const std::string& name = part->Name();
        part->SetActive(false);
        if (Contains(name, "label"))
            labels.push_back(part->GetHandle());
        else if (!Contains(name, "Camera"))
            children.push_back(part->GetHandle());
        if (Contains(name, "Gold")) treasure.push_back(part->GetHandle());
        if (Contains(name, "Bomb")) bomb.push_back(part->GetHandle());
        if (Contains(name, "Lumo") || Contains(name, "Pass")) part->SetActive(true);
    }

    // Coin boxes: boxTotal spread over the twelve areas, the first areas taking one more each.
    const int boxTotal = round->state.boxTotal;
    const int bombNum = round->state.bombNum;
    const int perArea = boxTotal / AREA_COUNT;
    const int extra = boxTotal % AREA_COUNT;
    std::vector<std::vector<Object*>> areas(AREA_COUNT);
    for (const Handle<Object>& slot : treasure)
        for (int n = 1; n <= AREA_COUNT; ++n)
            if (Contains(slot->Name(), "Area" + std::to_string(n) + "_")) areas[static_cast<size_t>(n - 1)].push_back(slot.Get());
    treasures.clear();
    for (int n = 1; n <= AREA_COUNT; ++n) {
        const std::vector<Object*>& slots = areas[static_cast<size_t>(n - 1)];
        const int size = static_cast<int>(slots.size());
        const int wanted = perArea + (n <= extra ? 1 : 0);
        if (wanted > size)
            eng.GetLog().Warning("TSARPlacement: area " + std::to_string(n) + " has " + std::to_string(size) + " coin-box slots for " +
                                 std::to_string(wanted) + " boxes; it shows what it has");
        std::vector<int> drawn = DrawDistinct(eng.GetRandom(), size, perArea);
        if (n <= extra && static_cast<int>(drawn.size()) < size) {
            // One more slot that is not taken yet.
            std::vector<int> more = DrawDistinct(eng.GetRandom(), size, size);
            for (int candidate : more)
                if (std::find(drawn.begin(), drawn.end(), candidate) == drawn.end()) {
                    drawn.push_back(candidate);
                    break;
                }
        }
        for (int index : drawn) slots[static_cast<size_t>(index)]->SetActive(true);
    }

    // Bomb boxes, never the last bomb slot and never over a coin box that is shown.
    // (The deal dealt no more bombs than these slots.)
    const int bombSlots = static_cast<int>(bomb.size()) - 1;
    bombs = DrawDistinct(eng.GetRandom(), bombSlots, bombNum);
    for (int k : bombs) {
        const size_t slot = static_cast<size_t>(k);
        const bool coinShown = slot < treasure.size() && treasure[slot] && treasure[slot]->ActiveSelf();
        if (!coinShown && bomb[slot]) bomb[slot]->SetActive(true);
    }
}

// ---- Every frame ---------------------------------------------------------------------------------

void TSARPlacement::Update() {
    engine::Engine& eng = GetEngine();
    round->CountDown(eng.DeltaTime());
    ShowSimulatedProgress();
    if (!loadFinished) return;

    const engine::Input& input = eng.GetInput();
    if (!spawnedObject && input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Began) {
        ARPlaceObject();
        return;
    }
    if (spawnedObject) {
        if (GameScript* screen = gameScript.Get()) screen->UpdateLabels(labels);
        ApproachTest();
    }
    if (!Mod(*this).consts.popupIsShowing && spawnedObject) {
        if (input.TouchCount() == 1) {
            OneFinger(input.GetTouch(0));
        } else if (input.TouchCount() == 2) {
            if (!TwoFingerGesture(input.GetTouch(0), input.GetTouch(1))) return;
        } else {
            isDragging = false;
            isScaling = false;
        }
    }
}

void TSARPlacement::ApproachTest() {
    Object* palace = spawnedObject.Get();
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!palace || !camera) return;
    const engine::Platform& platform = GetEngine().GetPlatform();
    const Vec2 centre{platform.ScreenWidth() * 0.5f, platform.ScreenHeight() * 0.5f};
    auto hit = GetEngine().System<engine::PhysicsWorld>().Raycast(camera->ScreenPointToRay(centre));
    if (!hit || !hit->object) return;
    const float scale = palace->LocalScale().x;
    if (scale <= 0.0f || hit->distance / scale > APPROACH_DISTANCE) return;
    const std::string& name = hit->object->Name();
    if (Contains(name, "Coin") || Contains(name, "Bomb")) CheckAction(*hit->object);
}

void TSARPlacement::RaycastFrom(Vec2 screenPoint) {
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!camera) return;
    auto hit = GetEngine().System<engine::PhysicsWorld>().Raycast(camera->ScreenPointToRay(screenPoint));
    if (hit && hit->object) CheckAction(*hit->object);
}

void TSARPlacement::OneFinger(const engine::Touch& touch) {
    if (touch.phase == TouchPhase::Began) {
        RaycastFrom(touch.position);
    } else if (touch.phase == TouchPhase::Moved) {
        Object* palace = spawnedObject.Get();
        const engine::Camera* camera = engine::Camera::Main(GetEngine());
        if (!palace || !camera) return;
        // The finger's movement turned by the camera's heading, so the palace follows the finger
        // over the floor whichever way the user faces.
        const float yaw = engine::Repeat360(engine::QuatToEuler(camera->Owner().Rotation()).y);
        const Vec3 direction = Yaw(yaw) * Vec3(touch.deltaPosition.x, 0.0f, touch.deltaPosition.y);
        palace->SetPosition(palace->Position() + direction * GetEngine().DeltaTime() * touchObjMoveSpeed);
    }
}

bool TSARPlacement::TwoFingerGesture(const engine::Touch& first, const engine::Touch& second) {
    Object* palace = spawnedObject.Get();
    if (!palace) return true;
    if (EndedOrCanceled(first) || EndedOrCanceled(second)) return false;
    const float distance = glm::distance(first.position, second.position);
    if (distance > TWO_FINGER_START_PIXELS && !isDragging) isDragging = true;
    if (isDragging && first.phase == TouchPhase::Moved && second.phase == TouchPhase::Moved) {
        mouseLook += (first.deltaPosition + second.deltaPosition) * TURN_DEGREES_PER_PIXEL;
        palace->SetLocalRotation(Yaw(-mouseLook.x));
    }
    if (distance > TWO_FINGER_START_PIXELS && !isScaling) {
        isScaling = true;
        previousTouchDistance = distance;
        initialScale = palace->LocalScale();
    }
    if (isScaling && previousTouchDistance > 0.0f) {
        const float factor = distance / previousTouchDistance;
        palace->SetLocalScale(factor * initialScale.x <= MIN_SCALE ? Vec3(MIN_SCALE) : factor * initialScale);
    }
    return true;
}

// ---- Hits ---------------------------------------------------------------------------------------------

void TSARPlacement::CheckAction(Object& hit) {
    PlatformManager& bridge = PlatformManager::Instance(GetEngine());
    const std::string name = hit.Name();
    if (Contains(name, "Coin")) {
        OpenBox(hit, false);
    } else if (Contains(name, "Bomb")) {
        OpenBox(hit, true);
    } else if (Contains(name, "Lumo")) {
        if (!round->HasAntiques()) {
            bridge.DebugMsg("Lumo: this round has no antiques");
            if (ToviNoArtifactPop* pop = toviNoArtifactPop.Get()) pop->ShowPop();
            return;
        }
        const std::vector<BoxAntiqueInfo> found = round->FoundUnexchanged();
        if (found.empty()) {
            bridge.DebugMsg("Lumo: nothing to exchange");
            if (ToviNoArtifactPop* pop = toviNoArtifactPop.Get()) pop->ShowPop();
        } else {
            bridge.DebugMsg("Lumo: " + std::to_string(found.size()) + " antiques to exchange");
            if (ToviArtifactPop* pop = toviArtifactPop.Get()) pop->ShowPop(found);
        }
    } else if (Contains(name, "Pass-throughGate")) {
        GoThroughGate(hit);
    }
    round->EndCheck();
}

void TSARPlacement::OpenBox(Object& hit, bool isBomb) {
    const int value = isBomb ? round->NextBombValue() : round->NextBoxValue();
    Object* effect = ChildContaining(hit, isBomb ? "PurpleBuffV2" : "ChestOpenEffect");
    Object* number = ChildContaining(hit, (isBomb ? "GoldExchange-" : "GoldExchange+") + std::to_string(value));
    engine::Animation* opening = OpenAnimationOf(hit);
    // The effect is the box's identity: a box without one cannot be told apart once opened.
    if (!effect) return;
    const auto known = std::find_if(chestCollected.begin(), chestCollected.end(),
                                    [effect](const Handle<Object>& opened) { return opened.Get() == effect; });
    if (known != chestCollected.end()) return;
    chestCollected.push_back(effect->GetHandle());
    if (auto* first = hit.GetComponentInChildren<engine::Animation>(true)) first->Stop();
    if (opening) opening->Play("OpenAnimation");
    if (!effect->ActiveSelf()) StartRoutine(EffectSequence(effect->GetHandle(), hit.GetHandle()));
    if (number && !number->ActiveSelf()) StartRoutine(NumberSequence(number->GetHandle()));
    if (isBomb)
        round->BombBoxOpened();
    else
        round->CoinBoxOpened();
}

void TSARPlacement::GoThroughGate(Object& gate) {
    Object* palace = spawnedObject.Get();
    if (!palace) return;
    std::string target;
    do {
        target = "Pass-throughGate_" + std::to_string(GetEngine().GetRandom().Range(1, 8));
    } while (target == gate.Name());
    Object* found = nullptr;
    for (const Handle<Object>& child : children)
        if (child && child->Name() == target) found = child.Get();
    const Vec3 at = found ? found->Position() : Vec3(0.0f);
    palace->SetPosition({at.x, at.y, 0.0f});
}

void TSARPlacement::Reset() {
    engine::Engine& eng = GetEngine();
    fetcher.StartLoad() = false;
    if (GameScript* screen = gameScript.Get()) {
        screen->DestoryLabels();
        if (Object* bg = screen->background.Get()) bg->SetActive(true);
    }
    // Handles are cleared at once: the destroyed objects stay in the tree until the frame ends.
    for (Handle<Object>* discarded : {&spawnedObject, &arObjectToSpawn, &cameraCar}) {
        if (Object* obj = discarded->Get()) eng.Destroy(obj);
        discarded->Reset();
    }
    if (GameBackPop* pop = gameBackPop.Get()) pop->HiddenPop();
    round->Reset();
    chestCollected.clear();
    children.clear();
    labels.clear();
    treasure.clear();
    bomb.clear();
    if (Object* holder = controller.Get())
        if (auto* source = holder->GetComponent<engine::AudioSource>()) source->Stop();
}

// ---- The palace ------------------------------------------------------------------------------------------

void TSARPlacement::ResetSpawn() {
    Object* palace = spawnedObject.Get();
    if (!palace) return;
    palace->SetPosition(placedPose.InitObjPosition);
    palace->SetLocalScale(placedPose.InitObjLocalScale);
    palace->SetLocalRotation(placedPose.InitObjLocalRotation);
}

void TSARPlacement::ScaleObj(float scaleFactor) {
    if (Object* palace = spawnedObject.Get()) palace->SetLocalScale(placedPose.InitObjLocalScale * scaleFactor);
}

void TSARPlacement::ChangeVisualAngle(const std::string& tag) {
    Object* tmp = arObjectToSpawn.Get();
    Object* point = tmp ? tmp->Find(tag) : nullptr;
    if (!point) {
        PlatformManager::Instance(GetEngine()).ShowToastForDebug("无法找到目标点：" + tag);
        return;
    }
    const float yaw = point->LocalEulerAngles().y;
    mouseLook = Vec2(-yaw, 0.0f);
    if (Object* palace = spawnedObject.Get()) palace->SetLocalRotation(Yaw(yaw));
}

void TSARPlacement::ShowCameraCar(const std::string& tag) {
    Object* car = cameraCar.Get();
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!loadFinished || !car || !camera) return;
    SetAllPlaneActive(false);
    const Object& eye = camera->Owner();
    car->SetRotation(eye.Rotation());
    car->SetPosition(eye.Position());
    // The tag point is brought to the camera: the user stands there, life size.
    if (Object* point = car->Find(tag)) car->SetPosition(car->Position() + (eye.Position() - point->Position()));
    car->SetActive(true);
    if (Object* palace = spawnedObject.Get()) palace->SetActive(false);
}

void TSARPlacement::ShowWorldCar() {
    if (Object* palace = spawnedObject.Get()) palace->SetActive(true);
    if (Object* car = cameraCar.Get()) car->SetActive(false);
}

void TSARPlacement::ChangeTray(const std::string& key) {
    Object* palace = spawnedObject.Get();
    const Consts& consts = Mod(*this).consts;
    if (!palace || !consts.modelDetailBean || !consts.modelDetailBean->config || !consts.modelDetailBean->config->trayList) return;
    const std::vector<ConfigBean>& trays = *consts.modelDetailBean->config->trayList;
    for (const auto& child : palace->Children()) {
        const bool listed = std::any_of(trays.begin(), trays.end(), [&](const ConfigBean& t) { return t.key && *t.key == child->Name(); });
        if (listed) child->SetActive(child->Name() == key);
    }
}

void TSARPlacement::DealTreasureClickEvent(const std::string& treasureName) {
    Object* palace = spawnedObject.Get();
    if (!palace) return;
    for (const auto& child : palace->Children())
        if (child->Name() == treasureName) child->SetActive(false);
}

Vec3 TSARPlacement::RotateRound(Vec3 position, Vec3 center, Vec3 axis, float angle) {
    return center + glm::angleAxis(glm::radians(angle), glm::normalize(axis)) * (position - center);
}

void TSARPlacement::ShowToast(const std::string& text) {
    if (GameScript* screen = gameScript.Get()) screen->ShowToast(text);
}

void TSARPlacement::PlaySound(const char* name) {
    if (OnlineAudioPlayer* player = onlineAudioPlayer.Get()) player->PlayLocalAudio(name, false);
}

// ---- The show trigger -----------------------------------------------------------------------------------------

void BoxTriggerController::OnTriggerEnter(engine::Collider& other) {
    Object& box = other.GetObject();
    if (!Contains(box.Name(), "Coin")) return;
    if (Object* hint = hintText.Get())
        if (auto* text = hint->GetComponent<engine::ui::Text>()) text->text = "碰撞" + box.Name();
    if (engine::Animation* opening = OpenAnimationOf(box)) opening->Play("OpenAnimation");
    if (Object* effect = ChildContaining(box, "ChestOpenEffect"))
        StartRoutine(EffectSequence(effect->GetHandle(), box.GetHandle()));
    else
        StartRoutine(EffectSequence({}, box.GetHandle()));
}

}  // namespace orvex
