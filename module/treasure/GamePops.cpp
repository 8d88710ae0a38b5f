/*
 * Builds the pop-ups of the treasure game: hall introduction, antique detail, exchange offers,
 * leave and restart notices, and the rules. The show methods get a dim layer from
 * TreasurePop::Open, fill it with elements built in code and hook up the buttons. The layers of a
 * pop-up sit in its panels list as a stack, and Close takes off the newest; pop-ups whose flag is
 * Raise also mirror this in the shared popupIsShowing. Button callbacks hold a handle to their
 * pop-up and do nothing once it is gone. An antique is taken in two steps: the hall button opens
 * the detail view, whose button marks it in the round's record. PageView runs the hall's picture
 * banner.
 */
#include "module/treasure/GamePops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/treasure/TreasureRound.h"
#include "module/treasure/TreasureUi.h"

namespace orvex {

using engine::Handle;
using engine::Object;
using engine::Vec2;
using namespace treasureui;
namespace ui = engine::ui;

namespace {

constexpr const char* MASCOT_GREETING = "嗨！你来啦！";
constexpr const char* MASCOT_BROWN = "#61381AFF";
constexpr const char* LEAVE_ORANGE = "#BA6300FF";

// A picture from a URL into an image object, once the loader delivers it (the place stays empty
// until then, and nothing happens when the object is gone by then).
void LoadInto(engine::Engine& engine, Object& obj, const NullableString& url) {
    // An object that already has an image keeps it, so a second load swaps the picture instead of
    // adding another component.
    auto* image = obj.GetComponent<ui::Image>();
    if (!image) image = obj.AddComponent<ui::Image>();
    // Only the alpha changes, so the rest of the image's colour survives until the callback makes
    // it opaque again. Without this the image would be drawn before it has a picture.
    image->color.a = 0.0f;
    // The callback captures a handle because closing the pop-up can destroy the image while the
    // load is still running; a plain pointer would then dangle.
    ImageLoader::LoadImageThen(engine, url, [target = image->HandleAs<ui::Image>()](const ui::PicturePtr& picture) {
        if (ui::Image* shown = target.Get()) {
            shown->picture = picture;
            shown->color.a = 1.0f;
        }
    });
}

}  // namespace

// ---- Common --------------------------------------------------------------------------------------

bool TreasurePop::IsOpen() const {
    // The handles themselves are tested, not the length of the list: a layer destroyed by
    // something other than Close leaves a dead entry behind, which must not count as open.
    return std::any_of(panels.begin(), panels.end(), [](const Handle<Object>& p) { return static_cast<bool>(p); });
}

// Creates the dim layer under parentObj and returns it for the caller to fill. Each call pushes
// another layer, so showing a pop-up twice without closing it stacks two, and Close removes them
// newest first.
Object* TreasurePop::Open(const std::string& dimName, bool closesOnTap) {
    Object* layer = DimLayer(GetEngine(), dimName, parentObj.Get());
    panels.push_back(layer->GetHandle());
    // The outside tap calls Close directly and runs no callback of the pop-up. A pop-up that must
    // do more on that tap passes false and adds its own handler to the layer, as
    // ToviAllArtifactPop does.
    if (closesOnTap)
        OnClick(*layer, [self = HandleAs<TreasurePop>()] {
            if (TreasurePop* pop = self.Get()) pop->Close();
        });
    // The flag is shared through the module, not kept per pop-up, so whichever pop-up opens or
    // closes last decides its value.
    if (flag == PopupFlag::Raise) Mod(*this).consts.popupIsShowing = true;
    return layer;
}

// Removes one layer per call. Dead handles at the end of the list are dropped first, so the call
// reaches a live layer: with a live entry followed by a dead one, the dead one is discarded and
// the live one destroyed.
void TreasurePop::Close() {
    while (!panels.empty() && !panels.back()) panels.pop_back();
    // Returning here leaves the shared flag alone, so a repeated Close on a pop-up with no layers
    // cannot lower a flag that another pop-up has raised.
    if (panels.empty()) return;
    if (Object* panel = panels.back().Get()) GetEngine().Destroy(panel);
    panels.pop_back();
    if (flag == PopupFlag::Raise) Mod(*this).consts.popupIsShowing = false;
}

// ---- Picture pager ---------------------------------------------------------------------------------

void PageView::Awake() {
    // Looks for the scroll area on the pager's own object. PalaceIntroducePop::ShowPop adds that
    // area before the pager and also sets the handle itself afterwards.
    if (auto* scroll = Owner().GetComponent<ui::ScrollRect>()) scrollRect = scroll->HandleAs<ui::ScrollRect>();
}

// Works out the normalized scroll position of each picture. Three pictures of 240 in a viewport of
// 240 give a content width of 720 and a range of 480, so the stops are 0, 240 / 480 = 0.5 and 480
// / 480 = 1. The content and viewport must have their sizes by now, as the stops are not
// recalculated later.
void PageView::Start() {
    ui::ScrollRect* scroll = scrollRect.Get();
    if (!scroll) return;
    ui::RectTransform* content = scroll->content.Get();
    // A scroll area without a viewport of its own is measured by the pager's object instead.
    ui::RectTransform* viewport = scroll->viewport ? scroll->viewport.Get() : &ui::EnsureRect(Owner());
    if (!content || !viewport) return;
    const float viewportWidth = viewport->Size().x;
    const float range = content->Size().x - viewportWidth;
    // The inner limit avoids a division by zero for a viewport without width. The outer one keeps
    // at least one page, so an empty banner of width 0 reads "1/1". Rounding absorbs small
    // differences in the measured widths.
    const int pages = std::max(1, static_cast<int>(std::lround(content->Size().x / std::max(1.0f, viewportWidth))));
    posList.clear();
    // With a single picture there is nothing to scroll: one stop at the start.
    for (int i = 0; i < pages; ++i) posList.push_back(range > 0.0f ? static_cast<float>(i) * viewportWidth / range : 0.0f);
    currentPageIndex = 0;
    if (ui::Text* text = pageText.Get()) text->text = "1/" + std::to_string(posList.size());
}

void PageView::OnBeginDrag(const ui::PointerEventData&) { isDrag = true; }

void PageView::OnEndDrag(const ui::PointerEventData&) {
    isDrag = false;
    ui::ScrollRect* scroll = scrollRect.Get();
    // The list is empty until Start has run, and SetTarget would then index outside it.
    if (!scroll || posList.empty()) return;
    const float position = scroll->HorizontalNormalizedPosition();
    int nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < posList.size(); ++i) {
        const float distance = std::abs(posList[i] - position);
        if (distance < best) {  // a tie keeps the earlier stop
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    SetTarget(nearest);
}

// An index outside the list is ignored, not clamped, so the banner stays where it is.
void PageView::pageTo(int index) {
    if (index < 0 || index >= static_cast<int>(posList.size())) return;
    SetTarget(index);
}

// Expects an index that is valid for posList; both callers make sure of that. It moves nothing
// itself: clearing stopMove and the timer lets Update glide to the new stop from the present
// position. The page line changes at once, before the glide ends.
void PageView::SetTarget(int index) {
    currentPageIndex = index;
    targethorizontal = posList[static_cast<size_t>(index)];
    stopMove = false;
    startTime = 0;
    if (ui::Text* text = pageText.Get()) text->text = std::to_string(index + 1) + "/" + std::to_string(posList.size());
}

// Eases towards the target while no finger is dragging, so the glide never fights the drag.
void PageView::Update() {
    ui::ScrollRect* scroll = scrollRect.Get();
    if (!scroll || isDrag || stopMove) return;
    startTime += GetEngine().DeltaTime();
    // Capped at 1 so that a long frame cannot carry the banner past its stop.
    const float t = std::min(1.0f, std::max(0.0f, startTime * SPEED));
    const float position = scroll->HorizontalNormalizedPosition();
    // The fraction applies to the distance still left, not to the whole way. If t is 0.1 in one
    // frame and 0.2 in the next, 0.9 * 0.8 = 0.72 of the distance remains. At t = 1 the position
    // lands on the target, which is why the glide can stop there.
    scroll->SetHorizontalNormalizedPosition(position + t * (targethorizontal - position));
    if (t >= 1.0f) stopMove = true;
}

// ---- Hall introduction -------------------------------------------------------------------------------

void PalaceIntroducePop::Awake() { GetEngine().FindInto(gameInfoScript, true); }

// Builds the whole panel anew for the place: title, picture banner, scrolling description and,
// with a relic, the chest line and its button. Missing texts come out empty and a missing picture
// list gives an empty banner.
void PalaceIntroducePop::ShowPop(const PlaceListBean& place, bool hasRelic) {
    engine::Engine& eng = GetEngine();
    palaceintroducte = place;
    haveRelic = hasRelic;
    Object* layer = Open("palaceIntroducePopBgView", true);
    // The description ends 213 + 233 = 446 below the panel's top, which fits in 480. The chest
    // line starts at about 478 and the button follows it, so the relic variant needs the taller
    // panel and its own background.
    Object* panel = Element(eng, "infoBgView", layer, At(CENTRE, {0, 0}, hasRelic ? Vec2(320, 571) : Vec2(320, 480)));
    // Taps on the panel have to stop here: the layer behind it closes the pop-up on a tap.
    AbsorbClicks(*panel);
    Picture(*panel, hasRelic ? "palace_introduce_artifact_bg" : "palace_introduce_bg");

    Object* title = Element(eng, "topTitleView", panel, At(TOP_CENTRE, {0, -28}, {122, 29}));
    Picture(*title, "palace_introduce_title_bg");
    Object* titleText = Element(eng, "titleText", title, At(CENTRE, {0, 0}, {90, 17}));
    Write(*titleText, place.name.value_or(""), textFont, {.size = 14, .bold = true, .color = Hex(eng, "#874B02FF")});

    // The picture banner with its pager.
    Object* banner = Element(eng, "bannerScrollView", panel, At(TOP_CENTRE, {0, -70}, {240, 135}));
    Object* viewport = FullElement(eng, "bannerViewport", banner);
    viewport->AddComponent<ui::RectMask2D>();
    const std::vector<std::string> pictures = place.picList.value_or(std::vector<std::string>{});
    // The width is set from the number of pictures, 240 each, so that PageView can derive the page
    // count from it. A change to the picture width has to be made here, in the picture elements
    // and in the banner together.
    Object* content = Element(eng, "bannerContent", viewport,
                              {.anchor = LEFT_MIDDLE, .pivot = LEFT_MIDDLE, .size = {240.0f * static_cast<float>(pictures.size()), 135}});
    auto* row = content->AddComponent<ui::HorizontalLayoutGroup>();
    row->childAlignment = ui::Alignment::MiddleLeft;
    for (const std::string& url : pictures) {
        Object* picture = Element(eng, "bannerView", content, At(LEFT_MIDDLE, {0, 0}, {240, 135}));
        LoadInto(eng, *picture, url);
    }
    auto* scroll = banner->AddComponent<ui::ScrollRect>();
    scroll->content = ui::EnsureRect(*content).HandleAs<ui::RectTransform>();
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->horizontal = true;
    scroll->vertical = false;
    Object* pageLine = Element(eng, "currentNumView", banner, At(BOTTOM_CENTRE, {0, 8}, {100, 20}));
    // The name is only a first text; PageView::Start overwrites it with "1/" and the page count.
    ui::Text* pageText = Write(*pageLine, place.name.value_or(""), textFont, {.size = 12});
    // The page line lies over the pictures and must not catch the drags meant for the banner.
    pageText->raycastTarget = false;
    auto* pager = banner->AddComponent<PageView>();
    pager->scrollRect = scroll->HandleAs<ui::ScrollRect>();
    pager->pageText = pageText->HandleAs<ui::Text>();

    // The description, growing with its text.
    Object* descScroll = Element(eng, "descScrollView", panel, At(TOP_CENTRE, {0, -213}, {240, 233}));
    descScroll->AddComponent<ui::RectMask2D>();
    // Starts with no height and grows through the fitter below. With the pivot at the top the
    // growth goes downwards, so the first line stays at the upper edge of the scroll area.
    Object* descContent = Element(eng, "descContent", descScroll, {.anchor = TOP_CENTRE, .pivot = TOP_CENTRE, .size = {240, 0}});
    auto* column = descContent->AddComponent<ui::VerticalLayoutGroup>();
    column->childAlignment = ui::Alignment::UpperLeft;
    auto* contentFit = descContent->AddComponent<ui::ContentSizeFitter>();
    contentFit->verticalFit = ui::FitMode::PreferredSize;
    Object* desc = Element(eng, "descView", descContent, At(TOP_LEFT, {0, 0}, {240, 0}));
    Write(*desc, place.desc.value_or(""), textFont, {.size = 12, .alignment = ui::Alignment::UpperLeft, .color = Hex(eng, "#06362DFF")});
    desc->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::FitMode::PreferredSize;
    auto* descArea = descScroll->AddComponent<ui::ScrollRect>();
    descArea->content = ui::EnsureRect(*descContent).HandleAs<ui::RectTransform>();
    descArea->horizontal = false;
    descArea->vertical = true;

    // Everything below belongs to the chest offer and relies on the taller panel.
    if (!hasRelic) return;
    Object* icon = Element(eng, "icbox", panel, At(TOP_LEFT, {75, -478}, {24, 24}));
    Picture(*icon, "ic_box_2");
    Object* line = Element(eng, "tsText", panel, At(TOP_LEFT, {105, -479}, {140, 20}));
    Write(*line, "在殿内发现一个宝箱！", textFont, {.size = 14, .alignment = ui::Alignment::MiddleLeft, .color = Hex(eng, "#E99A17FF")});
    Object* take = Element(eng, "tsButton", panel, At(BOTTOM_CENTRE, {0, 16}, {139, 48}));
    Picture(*take, "gameInfo_acceptBtnBg");
    Object* takeText = FullElement(eng, "tsButtonText", take);
    Write(*takeText, "立即收下", textFont, {.size = 16});
    // The hall closes first, so the flag stays raised while the antique detail is open.
    OnClick(*take, [self = HandleAs<PalaceIntroducePop>(), placeId = place.id.value_or("")] {
        PalaceIntroducePop* pop = self.Get();
        if (!pop) return;
        pop->HiddenPop();
        // The place id was copied into the callback, because the place passed to ShowPop need not
        // exist any more at the tap.
        if (GameInfoScript* info = pop->gameInfoScript.Get()) info->ShowTreasureInfoView(placeId);
    });
}

void PalaceIntroducePop::HiddenPop() { Close(); }

// ---- Antique detail ----------------------------------------------------------------------------------

void GameInfoScript::ShowTreasureInfoView(const std::string& placeId) {
    engine::Engine& eng = GetEngine();
    // The round is fetched through a function when it is needed, not stored. With no function, no
    // round or no antique in the place, a warning is logged and nothing opens.
    TreasureRound* shown = round ? round() : nullptr;
    const BoxAntiqueInfo* antique = shown ? shown->record.AntiqueInPlace(placeId) : nullptr;
    if (!antique) {
        eng.GetLog().Warning("GameInfoScript: no antique of this round lies in place " + placeId);
        return;
    }
    const AntiqueInfoBean info = antique->antiqueInfo.value_or(AntiqueInfoBean{});
    // Read once for the stamp and the button label; the tap handler checks the record again for
    // itself.
    const bool found = antique->isFound;

    Object* layer = Open("bgView", true);
    Object* panel = Element(eng, "infoBgView", layer, At(CENTRE, {0, 0}, {361, 575}));
    AbsorbClicks(*panel);
    Picture(*panel, "gameInfo_findInfoBg");
    Object* title = Element(eng, "titleBgView", panel, At(TOP_CENTRE, {0, -81}, {130, 29}));
    Picture(*title, "gameInfo_titleBg");
    Object* titleText = FullElement(eng, "titleText", title);
    Write(*titleText, info.name.value_or(""), textFont, {.size = 14, .bold = true, .color = Hex(eng, "#874B02")});

    Object* cover = Element(eng, "treasureImgView", panel, At(TOP_CENTRE, {0, -141}, {140, 140}));
    LoadInto(eng, *cover, info.cover);
    // The image exists by now because LoadInto adds one when the object has none, so this line has
    // to stay after that call.
    cover->GetComponent<ui::Image>()->material = "RoundRect";
    Object* stamp = Element(eng, "found", cover, At(CENTRE, {0, 0}, {110, 82}));
    Picture(*stamp, "relic_found");
    stamp->SetActive(found);
    Object* border = Element(eng, "Border", panel, At(TOP_CENTRE, {0, -132}, {161, 157}));
    Picture(*border, "relic_border")->raycastTarget = false;

    Object* desc = Element(eng, "treasureInfoText", panel, At(TOP_CENTRE, {0, -302}, {260, 100}));
    Write(*desc, info.desc.value_or(""), textFont, {.size = 14, .alignment = ui::Alignment::UpperLeft, .color = Hex(eng, "#06362DFF")});
    Object* warn = Element(eng, "btnWarnText", panel, At(BOTTOM_CENTRE, {0, 60}, {300, 20}));
    Write(*warn, "找到Lumo可用宝物兑换金币哦", textFont, {.size = 14, .color = Hex(eng, "#06362D80")});

    Object* button = Element(eng, "addTreasureBtn", panel, At(BOTTOM_CENTRE, {0, 92}, {139, 49}));
    Picture(*button, "gameInfo_acceptBtnBg");
    Object* buttonText = FullElement(eng, "addTreasureBtn_text", button);
    Write(*buttonText, found ? "我知道了" : "收下宝物", textFont, {.size = 16, .bold = true});
    // The tap is attached to the label, which fills the whole button.
    OnClick(*buttonText, [self = HandleAs<GameInfoScript>(), placeId] {
        GameInfoScript* pop = self.Get();
        if (!pop) return;
        // Round and antique are looked up again at the tap instead of being captured, since either
        // may have changed while the view was open. The isFound test keeps an antique from being
        // counted twice; for one already found, or a round that is gone, the button only closes
        // the view.
        TreasureRound* round = pop->round ? pop->round() : nullptr;
        if (BoxAntiqueInfo* taken = round ? round->record.AntiqueInPlace(placeId) : nullptr; taken && !taken->isFound) {
            // Marked found before it is counted: taking the last antique ends the round, and the
            // round-end exchange must offer this one too.
            taken->isFound = true;
            round->FindRelic();
        }
        pop->HiddenTreasureInfoView();
    });
}

void GameInfoScript::HiddenTreasureInfoView() { Close(); }

// ---- The mascot --------------------------------------------------------------------------------------

namespace {

// The panel of both exchange pop-ups: greeting, line, one tile per antique with its coins.
Object* ExchangePanel(TreasurePop& pop, Object* layer, const engine::ui::FontPtr& font, float height, const char* line,
                      const std::vector<BoxAntiqueInfo>& list) {
    engine::Engine& eng = pop.GetEngine();
    Object* panel = Element(eng, "infoBgView", layer, At(CENTRE, {0, 0}, {318, height}));
    AbsorbClicks(*panel);
    Picture(*panel, "tovi_artifact_bg");
    Object* greeting = Element(eng, "topTitleTextView", panel, At(TOP_LEFT, {52, -119}, {100, 25}));
    Write(*greeting, MASCOT_GREETING, font, {.size = 16, .bold = true, .color = Hex(eng, MASCOT_BROWN)});
    Object* content = Element(eng, "contentTextView", panel, At(TOP_LEFT, {52, -145}, {214, 50}));
    Write(*content, line, font, {.size = 14, .alignment = ui::Alignment::UpperLeft, .color = Hex(eng, MASCOT_BROWN)});
    for (size_t k = 0; k < list.size(); ++k) {
        const BoxAntiqueInfo& antique = list[k];
        // Two tiles side by side; further antiques go in further rows above them.
        const bool left = k % 2 == 0;
        // The integer division puts antiques 0 and 1 in the bottom row and 2 and 3 in the next.
        // Antique 2 is lifted by 140 * 1, so its lower edge is at 53 + 140 = 193. A tile of 102
        // with its coin strip of 28 takes 130, which leaves 10 between rows.
        const float rowLift = 140.0f * static_cast<float>(k / 2);
        Object* tile = Element(eng, "artifactBgView", panel,
                               At(left ? BOTTOM_LEFT : BOTTOM_RIGHT, {left ? 51.0f : -51.0f, 53.0f + rowLift}, {98, 102}));
        Picture(*tile, "ic_artifact_bg");
        Object* cover = Element(eng, "artifactImg", tile, At(TOP_CENTRE, {0, -12}, {58, 58}));
        // An antique without details still gets its tile and its coins, with an empty name.
        const AntiqueInfoBean info = antique.antiqueInfo.value_or(AntiqueInfoBean{});
        LoadInto(eng, *cover, info.cover);
        Object* name = Element(eng, "artifactNameText", tile, At(BOTTOM_CENTRE, {0, 12}, {84, 17}));
        Write(*name, info.name.value_or(""), font, {.size = 12, .bold = true, .color = Hex(eng, MASCOT_BROWN)});
        // Anchored to the tile's bottom with its pivot at the top, the strip hangs below the tile
        // and adds to the height a row needs.
        Object* strip = Element(eng, "goldBgView", tile, {.anchor = BOTTOM_CENTRE, .pivot = TOP_CENTRE, .size = {98, 28}});
        Picture(*strip, "ic_gold_bg");
        // The coin's right edge and the number's left edge meet at the middle of the strip, so the
        // pair stays together however long the number is.
        Object* coin = Element(eng, "goldImgView", strip, {.anchor = CENTRE, .pivot = RIGHT_MIDDLE, .size = {16, 16}});
        Picture(*coin, "ic_gold");
        Object* number = Element(eng, "numTextView", strip, {.anchor = CENTRE, .pivot = LEFT_MIDDLE, .size = {20, 20}});
        ui::Text* coins = Write(*number, std::to_string(antique.goldCoinNum), font,
                                {.size = 12, .bold = true, .alignment = ui::Alignment::MiddleLeft, .color = Hex(eng, MASCOT_BROWN)});
        // The number's box is only 20 wide; overflow lets a longer amount run on to the right
        // instead of wrapping.
        coins->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    }
    return panel;
}

Object* PanelButton(engine::Engine& eng, const char* name, Object* panel, const Place& place, const char* picture, const char* textName,
                    const char* text, const engine::ui::FontPtr& font, ui::Color colour) {
    // The caller attaches the tap to the returned button; the label is only a child filling it.
    Object* button = Element(eng, name, panel, place);
    Picture(*button, picture);
    Object* label = FullElement(eng, textName, button);
    Write(*label, text, font, {.size = 16, .color = colour});
    return button;
}

}  // namespace

void ToviArtifactPop::ShowPop(const std::vector<BoxAntiqueInfo>& list) {
    engine::Engine& eng = GetEngine();
    artifactList = list;
    Object* layer = Open("toviArtifactPopBgView", true);
    Object* panel = ExchangePanel(*this, layer, textFont, 331, "本局游戏您可兑换", list);
    // The top pivot and the offset of -18 place both buttons 18 below the panel's lower edge,
    // outside its background. They stand 29 in from the left and right.
    Object* leave =
        PanelButton(eng, "backBgView", panel, {.anchor = BOTTOM_LEFT, .pivot = TOP_LEFT, .position = {29, -18}, .size = {120, 48}},
                    "tovi_artifact_back_bg", "backTextView", "离开", textFont, Hex(eng, LEAVE_ORANGE));
    OnClick(*leave, [self = HandleAs<ToviArtifactPop>()] {
        if (ToviArtifactPop* pop = self.Get()) pop->HiddenPop();
    });
    Object* exchange =
        PanelButton(eng, "exchangeBgView", panel, {.anchor = BOTTOM_RIGHT, .pivot = TOP_RIGHT, .position = {-29, -18}, .size = {120, 48}},
                    "tovi_artifact_exchange_bg", "exchangeTextView", "立即兑换", textFont, ui::COLOR_WHITE);
    OnClick(*exchange, [self = HandleAs<ToviArtifactPop>()] {
        ToviArtifactPop* pop = self.Get();
        if (!pop) return;
        if (pop->onExchange) pop->onExchange();
        pop->HiddenPop();
    });
}

void ToviAllArtifactPop::ShowPop(const std::vector<BoxAntiqueInfo>& list, std::function<void()> onExchange) {
    engine::Engine& eng = GetEngine();
    artifactList = list;
    exchangeOnClik = std::move(onExchange);
    // Opened without the standard tap, because closing here must also report the dismissal through
    // onDismiss.
    Object* layer = Open("toviArtifactPopBgView", false);
    // Tapping outside the panel closes it without anything else: the round goes on.
    OnClick(*layer, [self = HandleAs<ToviAllArtifactPop>()] {
        ToviAllArtifactPop* pop = self.Get();
        if (!pop) return;
        pop->HiddenPop();
        if (pop->onDismiss) pop->onDismiss();
    });
    Object* panel = ExchangePanel(*this, layer, textFont, 351, "您已经找到了所有的宝箱，本局游戏您可兑换", list);
    Object* exchange =
        PanelButton(eng, "exchangeBgView", panel, {.anchor = BOTTOM_CENTRE, .pivot = TOP_CENTRE, .position = {0, -18}, .size = {120, 48}},
                    "tovi_artifact_exchange_bg", "exchangeTextView", "兑换并结算", textFont, ui::COLOR_WHITE);
    OnClick(*exchange, [self = HandleAs<ToviAllArtifactPop>()] {
        ToviAllArtifactPop* pop = self.Get();
        if (!pop) return;
        // A copy is run, so the function stays alive even if the action destroys this pop-up or
        // gives it a new callback.
        const std::function<void()> action = pop->exchangeOnClik;
        if (action) action();
        // The handle is resolved again because the action may have ended the round and taken the
        // pop-up with it.
        if (ToviAllArtifactPop* still = self.Get()) still->HiddenPop();
    });
}

// Offers nothing to exchange: both the button and a tap outside the panel just close it, and no
// callback runs.
void ToviNoArtifactPop::ShowPop() {
    engine::Engine& eng = GetEngine();
    Object* layer = Open("toviNoArtifactPopBgView", true);
    Object* panel = Element(eng, "infoBgView", layer, At(CENTRE, {0, 0}, {318, 211}));
    AbsorbClicks(*panel);
    Picture(*panel, "tovi_no_artifact_bg");
    Object* greeting = Element(eng, "topTitleTextView", panel, At(LEFT_MIDDLE, {52, -10}, {100, 25}));
    Write(*greeting, MASCOT_GREETING, textFont, {.size = 16, .bold = true, .color = Hex(eng, MASCOT_BROWN)});
    Object* line = Element(eng, "contentTextView", panel, At(LEFT_MIDDLE, {52, -54}, {214, 50}));
    Write(*line, "本局游戏您暂无可兑换文物，继续寻找吧", textFont,
          {.size = 14, .alignment = ui::Alignment::UpperLeft, .color = Hex(eng, MASCOT_BROWN)});
    Object* leave =
        PanelButton(eng, "continueBgView", panel, {.anchor = BOTTOM_CENTRE, .pivot = TOP_CENTRE, .position = {0, -18}, .size = {120, 48}},
                    "tovi_artifact_back_bg", "continueTextView", "离开", textFont, Hex(eng, LEAVE_ORANGE));
    OnClick(*leave, [self = HandleAs<ToviNoArtifactPop>()] {
        if (ToviNoArtifactPop* pop = self.Get()) pop->HiddenPop();
    });
}

// ---- Leave and restart -------------------------------------------------------------------------------

namespace {

// The panel the leave confirmation and the restart notice share: title plate "提示" and a content
// plate with one line.
Object* NoticePanel(engine::Engine& eng, Object* layer, const engine::ui::FontPtr& font, const char* line, Vec2 lineSize) {
    Object* panel = Element(eng, "infoBgView", layer, At(CENTRE, {0, 0}, {277, 250}));
    AbsorbClicks(*panel);
    Picture(*panel, "game_back_pop_bg");
    Object* title = Element(eng, "topTitleView", panel, At(TOP_CENTRE, {0, 10}, {204, 41}));
    Picture(*title, "game_back_pop_top");
    Object* titleText = Element(eng, "titleText", title, At(CENTRE, {0, 0}, {36, 25}));
    Write(*titleText, "提示", font, {.size = 18});
    // The content plate's top lies 52 below the title plate's top, which stands 10 above the panel.
    Object* plate = Element(eng, "contentBgView", panel, At(TOP_CENTRE, {0, 10 - 52}, {248, 100}));
    Picture(*plate, "game_back_content_bg");
    Object* text = Element(eng, "contentText", plate, At(CENTRE, {0, 0}, lineSize));
    Write(*text, line, font, {.size = 16, .color = Hex(eng, LEAVE_ORANGE)});
    return panel;
}

}  // namespace

// The two actions replace those of an earlier call. A tap on the dim layer closes the question
// without running either of them.
void GameBackPop::ShowPop(std::function<void()> onBack, std::function<void()> onContinue) {
    engine::Engine& eng = GetEngine();
    backOnClik = std::move(onBack);
    continueOnClick = std::move(onContinue);
    Object* layer = Open("backPopBgView", true);
    Object* panel = NoticePanel(eng, layer, textFont, "退出后，本次游戏机会将作废", {248, 100});
    Object* back = PanelButton(eng, "backBgView", panel, At(BOTTOM_LEFT, {14, 30}, {120, 48}), "game_back_back_bg", "backText", "退出",
                               textFont, Hex(eng, LEAVE_ORANGE));
    OnClick(*back, [self = HandleAs<GameBackPop>()] {
        GameBackPop* pop = self.Get();
        if (!pop) return;
        // Closing comes before the action, so the shared flag is already lowered when the action
        // runs. If the action opens another pop-up that raises it, nothing here lowers it again.
        pop->HiddenPop();
        if (pop->backOnClik) pop->backOnClik();
    });
    Object* stay = PanelButton(eng, "continueBgView", panel, At(BOTTOM_RIGHT, {-14, 30}, {120, 48}), "game_back_continue_bg",
                               "continueText", "继续游戏", textFont, ui::COLOR_WHITE);
    OnClick(*stay, [self = HandleAs<GameBackPop>()] {
        GameBackPop* pop = self.Get();
        if (!pop) return;
        pop->HiddenPop();
        if (pop->continueOnClick) pop->continueOnClick();
    });
}

// Does nothing without a live layer, so it may be called whether or not the question is showing.
void GameBackPop::HiddenPop() {
    if (IsOpen()) Close();
}

void GameRestartPop::ShowPop(std::function<void()> onRestart) {
    engine::Engine& eng = GetEngine();
    onClick = std::move(onRestart);
    // No tap outside closes this notice; its restart button is the way on.
    Object* layer = Open("resartPopBgView", false);
    Object* panel = NoticePanel(eng, layer, textFont, "本局金币为负数，可重新开始游戏", {238, 25});
    Object* restart = PanelButton(eng, "continueBgView", panel, At(BOTTOM_CENTRE, {0, 30}, {120, 48}), "game_back_continue_bg",
                                  "continueText", "重新开始", textFont, ui::COLOR_WHITE);
    OnClick(*restart, [self = HandleAs<GameRestartPop>()] {
        GameRestartPop* pop = self.Get();
        if (!pop) return;
        // Closed before the restart runs, in the same order as the buttons of GameBackPop.
        pop->HiddenPop();
        if (pop->onClick) pop->onClick();
    });
}

// ---- Rules ------------------------------------------------------------------------------------------

void TreasureRuleScript::ShowTreasureRuleView() {
    engine::Engine& eng = GetEngine();
    // A tap beside the panel does not close the rules; the close button in the corner does.
    Object* layer = Open("ruleBgView", false);
    Object* panel = Element(eng, "ruleInfoBgView", layer, At(CENTRE, {0, 0}, {277, 382}));
    AbsorbClicks(*panel);
    Picture(*panel, "game_ruleInfoBg");
    Object* title = Element(eng, "ruleTitleBgView", panel, At(TOP_LEFT, {0, -2}, {125, 36}));
    Picture(*title, "game_ruleTitleBg");
    Object* titleText = FullElement(eng, "ruleTitleText", title);
    Write(*titleText, "寻宝攻略", textFont, {.size = 22, .bold = true, .alignment = ui::Alignment::MiddleRight});
    Object* close = Element(eng, "ruleCloseBtn", panel, At(TOP_RIGHT, {0, -2}, {30, 30}));
    Picture(*close, "game_ruleClose");
    OnClick(*close, [self = HandleAs<TreasureRuleScript>()] {
        if (TreasureRuleScript* pop = self.Get()) pop->HiddenTreasureRuleView();
    });

    Object* area = Element(eng, "ruleScrollView", panel, At(TOP_LEFT, {26, -56}, {224, 312}));
    Object* viewport = FullElement(eng, "ruleViewport", area);
    viewport->AddComponent<ui::RectMask2D>();
    // The height comes from the paragraphs: each one fits its own text, the column stacks them and
    // the content's fitter takes up the sum, which gives the scroll range.
    Object* content = Element(eng, "ruleContent", viewport, {.anchor = TOP_CENTRE, .pivot = TOP_CENTRE, .size = {224, 0}});
    auto* column = content->AddComponent<ui::VerticalLayoutGroup>();
    column->spacing = 2;
    content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::FitMode::PreferredSize;
    auto* scroll = area->AddComponent<ui::ScrollRect>();
    scroll->content = ui::EnsureRect(*content).HandleAs<ui::RectTransform>();
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->horizontal = false;

    // The support address is joined in when the view is built, so supportEmail has to be set
    // before this method is called; a later change shows only at the next opening.
    const std::string lastRule =
        "(1)、如果发现用户以任何不正当手段或舞弊方式参与本活动，一经发现，Vantor有权对该用户的账号进行异常标记，对于账号异常的用户，"
        "有权收回用户可领取的奖励，追讨已发放的奖励，并保留追究该用户的责任的权利。如因此给用户造成的损失，Vantor不进行任何补偿或赔偿。"
        "不正当手段行为包括但不限于：使用非法工具分享、下载、安装、注册、登录多个账号及其他不正当手段；同一用户账号、手机号、终端设备号均视"
        "为同一用户。\n"
        "(2)、Vantor可以根据本活动的实际情况，在法律法规允许的范围内并不侵害用户权益的同时，对活动规则进行变动或者调整。\n"
        "(3)、如有任何问题可联系" +
        supportEmail + "。\n";
    // The text is a string of its own and not a literal like the other two, because the last
    // paragraph is put together at run time.
    struct Rule {
        const char* name;
        const char* colour;
        std::string text;
    };
    const Rule rules[] = {
        {"ruleText_1", "#006EE0", "\n1.玩法介绍"},
        {"ruleText_2", "#212121",
         "单指滑动可移动位置，双指同方向滑动可旋转地球，双指反方向滑动可缩小/"
         "扩大比例尺，找到宝箱单击即可获得金币。不同宝箱搜寻难度有差异，请控制好手势、耐心寻宝！"},
        {"ruleText_3", "#006EE0", "2.每日游戏次数"},
        {"ruleTitle_4", "#212121", "每日有3次游戏机会，可通过分享给微信好友或微信群额外获得每天1次游戏机会。"},
        {"ruleText_5", "#006EE0", "3.游戏奖励"},
        {"ruleText_6", "#212121",
         "用户游戏获得的金币可持续累积，用于兑换奖品，具体兑换规则可在app内游戏首页-【兑换奖品】或【我的】-【金币商城】内查看。"},
        {"ruleText_7", "#006EE0", "4.特别提醒"},
        {"ruleText_8", "#212121", lastRule},
    };
    // The order of the table is the order on screen, since the column places the paragraphs and
    // their own position of (0, 0) does not matter.
    for (const Rule& rule : rules) {
        Object* text = Element(eng, rule.name, content, At(TOP_LEFT, {0, 0}, {224, 0}));
        Write(*text, rule.text, textFont, {.size = 14, .alignment = ui::Alignment::UpperLeft, .color = Hex(eng, rule.colour)});
        text->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::FitMode::PreferredSize;
    }
}

}  // namespace orvex
