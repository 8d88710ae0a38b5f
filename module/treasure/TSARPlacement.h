#pragma once
// The scene controller of the palace treasure hunt. It tells the host the scene is ready, takes the
// host's session, keeps the game description with the player's daily quota, starts a round on the
// gateway, fetches the palace package (kept in the persistent data folder), places the palace on a
// detected floor at the next touch, deals the round's coin boxes, bomb boxes and antiques, turns
// taps and the camera's approach into score events, and ends the round on the gateway before the
// settlement with the coin ranking.
//
// Every frame, in this order: the quota countdown; the loading progress; then, once the package
// is loaded: placement at the first touch while no palace is placed (nothing more on that frame);
// the hall labels and the approach test while the palace stands; unless a pop-up is open, one
// finger (tap a box, the mascot or a gate; drag the palace over the floor) or two fingers (turn
// and scale once they have been more than 100 px apart); last, the counters go to the HUD.
//
// It is a floor-placed controller (module/placement) with the treasure hunt's own steps: the
// palace is made directly at the floor's pose (no pivot, no vibration), one finger moves it over
// the floor instead of turning it, two fingers turn and scale it, its frame is its own, and its
// packages are kept in the persistent data folder for the whole round.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/EngineMath.h"
#include "module/placement/FloorPlacement.h"
#include "module/records/TreasureRecords.h"

namespace engine {
class Object;
class AudioSource;
class ARPlaneManager;
class ARRaycastManager;
class Collider;
struct Pose;
struct Touch;
}  // namespace engine

namespace orvex {

class GameScript;
class GameInfoScript;
class GameLoadScreen;
class OnlineAudioPlayer;
class GameRestartPop;
class GameCountDownScreen;
class GameBackPop;
class SettleScript;
class ToviAllArtifactPop;
class ToviNoArtifactPop;
class ToviArtifactPop;

class TSARPlacement : public FloorPlacement {
public:
    TSARPlacement();

    static constexpr const char* READY_MESSAGE = "TreasureSceneIsOk";
    static constexpr const char* QUOTA_USED_UP_TOAST = "今日寻宝次数已用完";
    // The gateway's answer to a round start beyond the quota.
    static constexpr const char* QUOTA_USED_UP_CODE = "110501";
    // The placed palace is a tenth of the life-size copy.
    static constexpr float TABLE_TOP_SCALE = TEMPLATE_SCALE;
    // Simulated loading progress on a cache hit runs this long.
    static constexpr double SIMULATED_LOAD_SECONDS = 5.0;
    static constexpr double COUNTDOWN_SECONDS = 3.0;
    // A box opens when the camera looks at it from within this many palace units.
    static constexpr float APPROACH_DISTANCE = 0.5f;
    // Two fingers turn and scale only after once being more than this far apart (pixels).
    static constexpr float TWO_FINGER_START_PIXELS = 100.0f;
    static constexpr float TURN_DEGREES_PER_PIXEL = 0.25f;
    static constexpr float MIN_SCALE = 0.05f;
    static constexpr int AREA_COUNT = 12;
    // Antiques are hidden in the first seven halls only.
    static constexpr int ANTIQUE_HALLS = 7;

    // --- References and settings set in the scene (besides the floor placement's) ---
    // Its audio source plays the background sound.
    engine::Handle<engine::Object> controller;
    float touchObjMoveSpeed = 0.1f;
    // The test switch's session and sample description (JSON text of a ModelDetailBean).
    std::string testToken;
    std::string testUserId;
    std::string sampleDescription;

    // --- Found when the controller is created ---
    engine::Handle<GameScript> gameScript;
    engine::Handle<GameInfoScript> gameInfoScript;
    engine::Handle<GameLoadScreen> gameLoadScreen;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
    engine::Handle<GameRestartPop> gameRestartPop;
    engine::Handle<GameBackPop> gameBackPop;
    engine::Handle<SettleScript> settleScript;
    engine::Handle<ToviAllArtifactPop> toviAllArtifactPop;
    engine::Handle<ToviNoArtifactPop> toviNoArtifactPop;
    engine::Handle<ToviArtifactPop> toviArtifactPop;

    // --- Round state ---
    int boxNum = 0;
    int relicNum = 0;
    int coinNum = 0;
    int boxTotal = 0;
    int relicTotal = 0;
    int bombNum = 0;
    int clickBombNum = 0;
    float gameBegin = 0;
    float gameEnd = 0;
    float timeLeft = 0;
    std::vector<int> boxCoinList;
    std::vector<int> boxBombList;
    std::vector<BoxInfoBean> boxInfolist;
    std::vector<BoxBombInfoBean> bombInfoList;
    std::optional<GameDetailBean> gameDetailBean;
    std::optional<GameStartDetaiBean> currentStartBean;
    std::optional<UserInfoBean> userInfoBean;

    // --- Scene state (the template, the placed palace, `children`, the fetch state and the placed
    // pose are the floor placement's) ---
    engine::Handle<engine::Object> cameraCar;
    bool loadFinished = false;
    bool startLoad = false;
    std::string savePath;
    std::vector<engine::Handle<engine::Object>> labels;
    std::vector<engine::Handle<engine::Object>> treasure;
    std::vector<engine::Handle<engine::Object>> bomb;
    std::vector<int> treasures;
    std::vector<int> bombs;
    std::vector<engine::Handle<engine::Object>> chestCollected;
    bool isDragging = false;
    bool isScaling = false;
    float previousTouchDistance = 0;

    // Where the end of a round stands. Hits keep coming while the end is under way (the approach
    // test runs under pop-ups and the settlement); only a round that is playing begins its end.
    enum class RoundEnd { Playing, Offering, Uploading, Ended };
    RoundEnd roundEnd = RoundEnd::Playing;

    // --- Host entry points ---
    void TreasurSceneAboutInfo(const std::string& jsonStr);
    void TreasurSceneErrorMessage(const std::string& str);
    void ShowAlertViewWithMessage(const std::string& message);

    // --- The round (HUD, pop-ups, settlement) ---
    void StartGameAction();
    void EndTheGameAction();
    void ExchangeRelicToCoin();
    void FindRelic();
    void Reset() override;
    void RefreshGameNum();
    void UploadGameInfoData();
    // The first ranking page, into the settlement panel (unless it is open already).
    void RequestRanking();
    // The antique of the current round hidden in that hall, or null.
    BoxAntiqueInfo* AntiqueInPlace(const std::string& placeId);

    // --- The palace (HUD buttons, host, scene controls) ---
    void ResetSpawn();
    void ScaleObj(float scaleFactor) override;
    void ChangeVisualAngle(const std::string& tag) override;
    void ShowCameraCar(const std::string& tag);
    void ShowWorldCar();
    void ChangeTray(const std::string& key);
    void DealTreasureClickEvent(const std::string& treasureName);
    static engine::Vec3 RotateRound(engine::Vec3 position, engine::Vec3 center, engine::Vec3 axis, float angle);

    // --- Steps, public for tests ---
    void GetGameDetail();
    void LoadPalace();
    void ARPlaceObject() override;
    void GetChildren();
    void CheckAction(engine::Object& hit);
    // The coins the next coin box and the next bomb box get from the deal.
    int NextBoxValue() const;
    int NextBombValue() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OneFinger(const engine::Touch& touch) override;
    // The fetch's download progress and its end, and its failure toast.
    void ShowLoadProgress(float progress) override;
    void LoadFinished() override;
    void ShowScreenToast(const std::string& text) override;

private:
    void OnGameDetail(const GameDetailBean& detail);
    void OnRoundStart(const GameStartDetaiBean& round);
    void Loaded(const std::vector<engine::Object*>& templates);
    void DealRound();
    void CountDownDown();
    void ShowSimulatedProgress();
    void ApproachTest();
    // False when a finger has lifted: the frame then ends without publishing the counters.
    bool TwoFingerGesture(const engine::Touch& first, const engine::Touch& second);
    void RaycastFrom(engine::Vec2 screenPoint);
    void OpenBox(engine::Object& hit, bool isBomb);
    void CoinBoxOpened();
    void BombBoxOpened();
    void GoThroughGate(engine::Object& gate);
    void EndCheck();
    void HideStartBackground();
    bool StartBackgroundShown() const;
    void ShowToast(const std::string& text);
    void PlaySound(const char* name);
    std::vector<BoxAntiqueInfo> FoundUnexchanged() const;
    std::vector<BoxAntiqueInfo>* RoundAntiques();
    const TreasureHuntDetailRule* RoundRule() const;
    engine::Routine BackgroundAfterCountdown();

    void BackToStartScreen();

    bool roundStartInFlight = false;
};

// A trigger that opens the coin boxes running into it, for show: it writes "碰撞" and the box's
// name into its hint text and plays the box's opening, without any score.
class BoxTriggerController : public engine::Component {
public:
    engine::Handle<engine::Object> hintText;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace orvex
