/*
 * Builds the hall labels, the counters and the start screen of the HUD, and writes the round's and
 * the quota's values into their texts. The Build methods create the elements and keep handles to
 * them, which later calls look up again and skip when nothing is there. Values arrive through
 * Read, and texts are written only when the shown value differs from the last one written. Taps
 * leave through callbacks, through pop-ups whose handles are filled in after Build, or through the
 * platform and ranking services. Build has to come before the other calls for these to have any
 * visible effect.
 */
#include "module/treasure/GameScreenPanels.h"

#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "module/gateway/ApiService.h"
#include "module/host/HostContract.h"
#include "module/host/PlatformManager.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/SettleScript.h"
#include "module/treasure/TreasureRound.h"
#include "module/treasure/TreasureRules.h"
#include "module/treasure/TreasureUi.h"

namespace orvex {

using engine::Handle;
using engine::Object;
using engine::Vec2;
using namespace treasureui;
namespace ui = engine::ui;

namespace {

constexpr ui::Color HINT_YELLOW{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

// One row of the portrait layout: point anchors (or the whole span for the background and the
// title strip), pivot, position and size.
struct Row {
    // Where the anchors span an axis, the row gives size 0 for it: the title strip spans the width
    // and is {0, 96}, the background spans both axes and is {0, 0}.
    Vec2 anchorMin, anchorMax, pivot, position, size;
};

// An element that is not there is skipped, so a layout may run before Build has made the elements.
void Lay(const Handle<Object>& element, const Row& row) {
    if (Object* obj = element.Get())
        ObjLayout(*obj, row.anchorMin, row.anchorMax, row.pivot, {row.position.x, row.position.y, 0}, row.size);
}

// "+3" or "-3" for a hint chip.
std::string SignedCount(int num, bool plus) {
    // The sign comes from `plus` alone, so `num` is passed as a magnitude: 3 with `plus` false
    // gives "-3".
    std::string text(1, plus ? '+' : '-');
    return text.append(std::to_string(num));
}

// The handle is taken by value because the routine outlives the call that starts it. It is looked
// up only after the wait, since the hint may be gone by then.
engine::Routine HideAfter(Handle<Object> hint, double seconds) {
    co_await engine::Seconds(seconds);
    if (Object* obj = hint.Get()) obj->SetActive(false);
}

}  // namespace

// ---- Hall labels -------------------------------------------------------------------------------------

void TreasureHallLabels::Build(Object& root, const ui::FontPtr& font) {
    engine::Engine& eng = GetEngine();
    for (size_t i = 0; i < HALLS.size(); ++i) {
        // The centre is only a starting place; UpdateLabels moves the label to its anchor's screen
        // point.
        Object* label = Element(eng, HALLS[i].label, &root, At(CENTRE, {0, 0}, {115, 33}));
        Picture(*label, "bc_label");
        Object* text = Element(eng, "TagText", label, At(LEFT_MIDDLE, {29, 0}, {42, 33}));
        Write(*text, HALLS[i].name, font, {.size = 14, .bold = true})->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
        Object* arrow = Element(eng, "TagImage", label, At(RIGHT_MIDDLE, {-28, 0}, {14, 14}));
        Picture(*arrow, "icon_arrow");
        arrow->SetLocalEulerAngles({0, 0, -90});  // the heading arrow points up; here it points on, to the right
        // The index is copied into the callback, so each label keeps its own hall number. The
        // panel and `onOpen` are looked up at the tap, and a tap does nothing when either is
        // missing.
        OnClick(*label, [self = RefOf(*this), index = static_cast<int>(i)] {
            if (TreasureHallLabels* panel = self.Get(); panel && panel->onOpen) panel->onOpen(index);
        });
        label->SetActive(false);
        // A label is stored under its index in HALLS; UpdateLabels relies on the two arrays
        // running in step.
        tagLabels[i] = label->GetHandle();
    }
}

void TreasureHallLabels::SetLabels(const std::set<int>& halls) {
    // The set replaces the last round's instead of adding to it. It does not choose which labels
    // appear, as all eight are shown; OpenHall reads it later to tell the pop-up whether the hall
    // has an antique.
    relicNums = halls;
    for (const auto& label : tagLabels)
        if (Object* obj = label.Get()) obj->SetActive(true);
}

void TreasureHallLabels::DestoryLabels() {
    // The labels are only hidden, and `relicNums` is kept, so SetLabels can show the same elements
    // again for the next round.
    for (const auto& label : tagLabels)
        if (Object* obj = label.Get()) obj->SetActive(false);
}

void TreasureHallLabels::UpdateLabels(const std::vector<Handle<Object>>& anchors) {
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    // Without a main camera there is no screen point, and the labels stay where they were last
    // put.
    if (!camera) return;
    for (const Handle<Object>& handle : anchors) {
        const Object* anchor = handle.Get();
        if (!anchor) continue;
        for (size_t i = 0; i < HALLS.size(); ++i) {
            // Anchors are matched by object name, so their order in the list does not matter. For
            // example, an anchor named "label_wumen" moves the label at index 5. A hall whose
            // anchor is not in the list keeps its last position.
            if (anchor->Name() != HALLS[i].anchor) continue;
            Object* label = tagLabels[i].Get();
            if (!label) continue;
            const engine::Vec3 screen = camera->WorldToScreenPoint(anchor->Position());
            ui::EnsureRect(*label).SetScreenPosition({screen.x, screen.y});
        }
    }
}

void TreasureHallLabels::OpenHall(int index, const TreasureRound* round) {
    // The range is checked first because the index goes straight into HALLS further down.
    if (index < 0 || index >= static_cast<int>(HALLS.size())) return;
    PalaceIntroducePop* pop = palaceIntroducePop.Get();
    // Every level from the round down to the place list may be absent, and the tap then opens
    // nothing.
    if (!round || !pop || !round->quota.gameDetailBean) return;
    const GameDetailBean& detail = *round->quota.gameDetailBean;
    if (!detail.game || !detail.game->config || !detail.game->config->placeList) return;
    for (const PlaceListBean& place : *detail.game->config->placeList) {
        // The hall is found by its shown name, so the names in HALLS must equal those in the
        // game's place list: index 3 looks for "保和殿". A place without a name never matches.
        if (place.name != std::optional<std::string>(HALLS[static_cast<size_t>(index)].name)) continue;
        pop->ShowPop(place, relicNums.count(index) > 0);
        // Stopping at the first match keeps a hall listed twice from opening two panels over each
        // other.
        return;
    }
}

// ---- Counters ----------------------------------------------------------------------------------------

TreasureCounterPanel::Chip TreasureCounterPanel::BuildChip(Object* strip, const char* name, float x, const char* icon, const char* initial,
                                                           const ui::FontPtr& font) {
    engine::Engine& eng = GetEngine();
    Object* chip = Element(eng, name, strip, At(BOTTOM_RIGHT, {x, 26}, {66, 20}));
    Picture(*chip, "bc_title");
    Object* image = Element(eng, "icon", chip, At(LEFT_MIDDLE, {-5, 0}, {20, 20}));
    Picture(*image, icon);
    Object* number = Element(eng, "num", chip, At(LEFT_MIDDLE, {16, 0}, {50, 20}));
    ui::Text* text = Write(*number, initial, font, {.size = 14});
    // The hint has the number's x and size but sits 18 higher, so it appears just above the number
    // it explains.
    Object* hint = Element(eng, "hint", chip, At(LEFT_MIDDLE, {16, 18}, {50, 20}));
    Write(*hint, "+", font, {.size = 16, .alignment = ui::Alignment::MiddleLeft, .color = HINT_YELLOW});
    // The hint has to start hidden, since ShowHint takes an active hint as one still being shown.
    hint->SetActive(false);
    return {text->HandleAs<ui::Text>(), hint->GetHandle()};
}

void TreasureCounterPanel::Build(Object& root, const ui::FontPtr& font) {
    engine::Engine& eng = GetEngine();

    // The title strip with the counters and the leave button.
    Object* strip = MakeElement(eng, "titleLabel", &root);
    Picture(*strip, "bc_game_title");
    titleLabel = strip->GetHandle();
    Object* titleText = Element(eng, "titleText", strip, At(TOP_LEFT, {59, -51}, {56, 17}));
    Write(*titleText, "Zanthe", font, {.size = 14, .bold = true, .alignment = ui::Alignment::MiddleLeft});
    // `x` is the offset from the strip's right end. The chips are 66 wide and placed 73 and 74
    // apart, which leaves gaps of 7 and 8; a wider chip needs new offsets. The texts given here
    // stand until the first ShowCounters.
    boxChip = BuildChip(strip, "boxNum", -161, "icon_box", "宝箱数量", font);
    coinChip = BuildChip(strip, "coinNum", -88, "icon_coin", "金币数量", font);
    relicChip = BuildChip(strip, "relicNum", -14, "icon_relic", "文物数量", font);
    Object* back = Element(eng, "backBtn", strip, At(TOP_LEFT, {0, -43}, {54, 53}));
    Picture(*back, "icon_back_game");
    // The back button does not leave by itself: it opens the confirmation, and `onLeave` runs from
    // the first callback passed to it. That callback looks the panel up again, because time passes
    // between the two taps. The second callback is empty, as carrying on changes nothing here.
    OnClick(*back, [self = RefOf(*this)] {
        TreasureCounterPanel* panel = self.Get();
        if (!panel) return;
        GameBackPop* pop = panel->gameBackPop.Get();
        if (!pop) return;
        pop->ShowPop(
            [self] {
                if (TreasureCounterPanel* p = self.Get(); p && p->onLeave) p->onLeave();
            },
            [] {});
    });

    // What is left to find.
    Object* info = MakeElement(eng, "infoLabel", &root);
    Picture(*info, "bc_game_info");
    infoLabel = info->GetHandle();
    const Label infoStyle{.size = 12, .bold = true, .alignment = ui::Alignment::MiddleLeft, .color = Hex(eng, "#4B3E39")};
    Object* line1 = Element(eng, "info1", info, At(TOP_LEFT, {51, -15}, {54, 20}));
    // The text matches the starting value 99 of `boxTotal`, so it reads the same before and after
    // the first ShowCounters until a round has been read.
    info1 = Write(*line1, "宝箱 99", font, infoStyle)->HandleAs<ui::Text>();
    info1->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    Object* line2 = Element(eng, "info2", info, At(TOP_LEFT, {51, -40}, {54, 20}));
    info2 = Write(*line2, "文物 99", font, infoStyle)->HandleAs<ui::Text>();
    info2->horizontalOverflow = ui::HorizontalWrapMode::Overflow;

    Object* hintLine = MakeElement(eng, "hintLabel", &root);
    // The hint line is decoration: its picture, bulb and text are all taken out of raycasts, so
    // they don't catch touches.
    Picture(*hintLine, "bc_hint")->raycastTarget = false;
    hintLabel = hintLine->GetHandle();
    Object* bulb = Element(eng, "icon_hint", hintLine, At(LEFT_MIDDLE, {6, 0}, {12, 12}));
    Picture(*bulb, "icon_hint")->raycastTarget = false;
    Object* hintText = Element(eng, "hintText", hintLine, At(LEFT_MIDDLE, {22, 0}, {96, 20}));
    Write(*hintText, "文物散落在各个宫殿", font, {.size = 12, .alignment = ui::Alignment::MiddleLeft})->raycastTarget = false;
}

void TreasureCounterPanel::ApplyPortraitLayout() {
    Lay(titleLabel, {{0, 1}, {1, 1}, TOP_CENTRE, {0, 0}, {0, 96}});
    // The panel starts at 72, and the hint line below it ends at 41 + 20 = 61, leaving 11 between
    // them.
    Lay(infoLabel, {BOTTOM_LEFT, BOTTOM_LEFT, BOTTOM_LEFT, {18, 72}, {123, 70}});
    Lay(hintLabel, {BOTTOM_LEFT, BOTTOM_LEFT, BOTTOM_LEFT, {26, 41}, {120, 20}});
}

void TreasureCounterPanel::Read(const TreasureRoundState& state) {
    // Only the numbers are copied here; the texts follow at the next ShowCounters.
    boxNum = state.boxNum;
    coinNum = state.coinNum;
    relicNum = state.relicNum;
    boxTotal = state.boxTotal;
    relicTotal = state.relicTotal;
}

void TreasureCounterPanel::ShowCounters() {
    const std::array<int, 5> now{boxNum, coinNum, relicNum, boxTotal, relicTotal};
    // `countersWritten` covers the first call: `shownCounters` starts as five zeros, so a round
    // with all five at zero would otherwise look already written and the chips would keep their
    // building texts.
    if (countersWritten && now == shownCounters) return;
    countersWritten = true;
    shownCounters = now;
    // One changed value rewrites all five texts.
    if (ui::Text* text = boxChip.number.Get()) text->text = std::to_string(boxNum);
    if (ui::Text* text = coinChip.number.Get()) text->text = std::to_string(coinNum);
    if (ui::Text* text = relicChip.number.Get()) text->text = std::to_string(relicNum);
    if (ui::Text* text = info1.Get()) text->text = "宝箱 " + std::to_string(boxTotal);
    if (ui::Text* text = info2.Get()) text->text = "文物 " + std::to_string(relicTotal);
}

void TreasureCounterPanel::ShowHint(Chip& chip, const std::string& text) {
    Object* hint = chip.hint.Get();
    // A hint that is showing drops the call; the counter changes all the same.
    if (!hint || hint->ActiveSelf()) return;
    if (auto* label = hint->GetComponent<ui::Text>()) label->text = text;
    // The text is set before the hint becomes active, so the previous amount is never shown.
    hint->SetActive(true);
    // Since a showing hint drops further calls, a chip has one timer at a time, and an older timer
    // can't cut a newer hint short. The three chips run independently.
    host.StartRoutine(HideAfter(chip.hint, HINT_SECONDS));
}

void TreasureCounterPanel::BoxHint(int num) { ShowHint(boxChip, SignedCount(num, true)); }
void TreasureCounterPanel::CoinHint(int num, bool plus) { ShowHint(coinChip, SignedCount(num, plus)); }
void TreasureCounterPanel::relicHint(int num, bool plus) { ShowHint(relicChip, SignedCount(num, plus)); }

void TreasureCounterPanel::SetBoxNum(const std::string& value) {
    // The text goes past `boxNum` and `shownCounters`. It stays until one of the five counters
    // changes, and ShowCounters then replaces it: "5" set here while `boxNum` is 3 turns back into
    // 3 when, say, a coin is added.
    if (ui::Text* text = boxChip.number.Get()) text->text = value;
}
void TreasureCounterPanel::SetRelicNum(const std::string& value) {
    if (ui::Text* text = relicChip.number.Get()) text->text = value;
}
void TreasureCounterPanel::SetCoinNum(const std::string& value) {
    if (ui::Text* text = coinChip.number.Get()) text->text = value;
}

// ---- Start screen ------------------------------------------------------------------------------------

Object* TreasureStartPanel::Build(Object& root, const ui::FontPtr& font) {
    engine::Engine& eng = GetEngine();
    // The button callbacks share this reference and look the panel up at the tap.
    const PanelRef<TreasureStartPanel> self = RefOf(*this);
    Object* bg = MakeElement(eng, "background", &root);
    Picture(*bg, "bg_game");
    Object* gameTitle = MakeElement(eng, "title", bg);
    Picture(*gameTitle, "title_game");
    title = gameTitle->GetHandle();
    Object* column = MakeElement(eng, "btnLine", bg);
    column->AddComponent<ui::Image>()->color = {0.0f, 0.0f, 0.0f, 160.0f / 255.0f};
    btnLine = column->GetHandle();
    // Both `btn_more` and `btn_start` get a copy of this callback, so the two start a round in the
    // same way.
    auto startRound = [self] {
        if (TreasureStartPanel* panel = self.Get(); panel && panel->onStart) panel->onStart();
    };
    Object* gift = MakeElement(eng, "btn_gift", column);
    Picture(*gift, "btn_gift");
    OnClick(*gift, [self] {
        if (TreasureStartPanel* panel = self.Get()) PlatformManager::Instance(panel->GetEngine()).SceneIsOKMessage(HOST_OPEN_SHOPPING_PAGE);
    });
    btn_gift = gift->GetHandle();
    Object* rank = MakeElement(eng, "btn_rank", column);
    Picture(*rank, "btn_rank");
    OnClick(*rank, [self] {
        if (TreasureStartPanel* panel = self.Get()) panel->OpenRanking();
    });
    btn_rank = rank->GetHandle();
    Object* more = MakeElement(eng, "btn_more", column);
    Picture(*more, "btn_more");
    OnClick(*more, startRound);
    btn_more = more->GetHandle();
    Object* rules = MakeElement(eng, "btn_introduction", bg);
    Picture(*rules, "btn_introduction");
    OnClick(*rules, [self] {
        // The rule panel's handle is still empty while Build runs; reading it at the tap lets it
        // be filled in afterwards.
        if (TreasureStartPanel* panel = self.Get())
            if (TreasureRuleScript* rulePanel = panel->treasureRuleScript.Get()) rulePanel->ShowTreasureRuleView();
    });
    btn_introduction = rules->GetHandle();
    Object* start = MakeElement(eng, "btn_start", bg);
    Picture(*start, "btn_start");
    OnClick(*start, startRound);
    btn_start = start->GetHandle();
    Object* count = Element(eng, "Text", start, At(BOTTOM_CENTRE, {-10, 0}, {50, 32}));
    // The count stays empty until Read meets a quota whose revision differs from the starting 0.
    txt_start = Write(*count, "", font, {.size = 24, .bold = true})->HandleAs<ui::Text>();
    txt_start->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    // Hung from the button's bottom edge: with the button at 62, the text runs from 55 down to 38
    // above the screen's lower edge.
    Object* resetTime =
        Element(eng, "resetTime", start, {.anchor = BOTTOM_CENTRE, .pivot = TOP_CENTRE, .position = {0, -7}, .size = {100, 17}});
    txt_resetTime = Write(*resetTime, " 后重置", font, {.size = 12, .color = Hex(eng, "#FFFFFFB0")})->HandleAs<ui::Text>();
    txt_resetTime->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    Object* quit = Element(eng, "quitBtn", bg, At(TOP_LEFT, {20, -52}, {32, 32}));
    Picture(*quit, "icon_back");
    OnClick(*quit, [self] {
        if (TreasureStartPanel* panel = self.Get()) PlatformManager::Instance(panel->GetEngine()).GoBack();
    });
    // Everything above is a child of the background, so the caller can show or hide the whole
    // start screen through this one object.
    return bg;
}

void TreasureStartPanel::ApplyPortraitLayout(const Handle<Object>& background) {
    Lay(background, {{0, 0}, {1, 1}, CENTRE, {0, 0}, {0, 0}});
    Lay(title, {TOP_CENTRE, TOP_CENTRE, TOP_CENTRE, {0, -79}, {350, 138}});
    // The column's height fits its three 44-high buttons: 20 of margin at each end and 13 between
    // them, 20 + 44 + 13 + 44 + 13 + 44 + 20 = 198. Another button needs a new height.
    Lay(btnLine, {LEFT_MIDDLE, LEFT_MIDDLE, LEFT_MIDDLE, {20, 0}, {52, 198}});
    Lay(btn_gift, {TOP_CENTRE, TOP_CENTRE, TOP_CENTRE, {0, -20}, {44, 44}});
    Lay(btn_rank, {CENTRE, CENTRE, CENTRE, {0, 0}, {44, 44}});
    Lay(btn_more, {BOTTOM_CENTRE, BOTTOM_CENTRE, BOTTOM_CENTRE, {0, 20}, {44, 44}});
    Lay(btn_introduction, {RIGHT_MIDDLE, RIGHT_MIDDLE, RIGHT_MIDDLE, {-20, 0}, {44, 44}});
    Lay(btn_start, {BOTTOM_CENTRE, BOTTOM_CENTRE, BOTTOM_CENTRE, {0, 62}, {130, 85}});
}

void TreasureStartPanel::Read(const TreasureQuota& quota) {
    if (quota.detailRevision != shownRevision) {
        // The revision is remembered so that the count text is built once per change of the
        // quota's details, not every frame.
        shownRevision = quota.detailRevision;
        if (ui::Text* count = txt_start.Get()) count->text = quota.CountText();
    }
    // The countdown's text changes once a second; it is formatted only then.
    if (const int64_t seconds = ResetWholeSeconds(quota.timeLeft); seconds != shownResetSeconds) {
        // The starting value is -1, so a first countdown of 0 seconds still counts as a change and
        // is written.
        shownResetSeconds = seconds;
        if (ui::Text* reset = txt_resetTime.Get()) reset->text = quota.ResetText();
    }
}

void TreasureStartPanel::OpenRanking() {
    CommonRequestBody body;
    body.pn = 1;
    body.ps = TreasureRound::RANKING_PAGE_SIZE;
    // Each tap sends a new request and nothing is kept from the last. The ranking opens only when
    // the reply arrives with data; on an error or an empty reply the start screen stays as it is.
    ApiService::Instance(GetEngine())
        .GetGameRankDetail(
            body,
            [self = RefOf(*this)](const std::optional<GameRankDetailBean>& rank) {
                // The reply comes later, when the panel may already be gone, so it is looked up
                // again.
                TreasureStartPanel* panel = self.Get();
                if (!panel || !rank) return;
                PlatformManager::Instance(panel->GetEngine()).DebugMsg(ToText(*rank));
                if (CoinRankScript* ranking = panel->coinRankScript.Get()) ranking->SetGameRankDetailInfo(*rank);
            },
            [](const BaseErrorResponseBean&) {});
}

}  // namespace orvex
