/*
 * Builds two coin-ranking panels out of engine UI elements: the settlement of a round and the
 * ranking list. Each script's setter copies the ranking into the component, takes the player's
 * place from it (0 when there is none) and calls Build, which reads those copies together with
 * parentObj and textFont, so both must be set before. The row helpers share a RowContext made by
 * Build. Avatars are filled in later by the image loader, and the close functions destroy the
 * whole view through its stored handle.
 */
#include "module/treasure/SettleScript.h"

#include <charconv>

#include "engine/Engine.h"
#include "module/content/ImageLoader.h"
#include "module/treasure/TreasureUi.h"
#include "module/overlays/UGUISpriteAnimation.h"

namespace orvex {

using engine::Object;
using engine::Vec2;
using namespace treasureui;
namespace ui = engine::ui;

// std::to_chars without a precision writes the fewest digits that still identify the number,
// independent of the locale: 3.0 gives 3 and 2.50 gives 2.5. Negative zero compares equal to 0.0,
// so the first line replaces it with positive zero.
std::string ScoreText(double score) {
    if (score == 0.0) score = 0.0;  // no "-0"
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, score);
    // to_chars adds no terminating zero, so the string is cut at end.
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

namespace {

constexpr const char* OWN_NAME = "本人的账号";
constexpr const char* PLACE_TITLES[3] = {"第一名", "第二名", "第三名"};

// What the row helpers share during one Build. It holds references to the engine and the
// component's font, so it must not be kept in a click handler or a picture callback. An ownPlace
// of 0 means the player has no place.
struct RowContext {
    engine::Engine& engine;
    const ui::FontPtr& font;
    int ownPlace;
};

// The player's row is recognised by its rank, not by a user id: with ownPlace 12 an item of rank
// 12 gets OWN_NAME in place of its nickname. An ownPlace of 0 matches nothing, and a missing user
// or nickname gives an empty name.
std::string NameOf(const RankItem& item, int ownPlace) {
    if (ownPlace > 0 && item.rank == ownPlace) return OWN_NAME;
    return item.userView ? item.userView->nickname.value_or("") : "";
}

// A round avatar: the mask "bc_circle" holding the picture, which arrives from the loader.
void Avatar(engine::Engine& eng, Object* parent, const Place& place, Vec2 pictureSize, const RankItem& item) {
    Object* mask = Element(eng, "bc_circle", parent, place);
    Picture(*mask, "bc_circle");
    mask->AddComponent<ui::Mask>()->showMaskGraphic = true;
    Object* avatar = Element(eng, "avatar", mask, At(CENTRE, {0, 0}, pictureSize));
    auto* image = avatar->AddComponent<ui::Image>();
    // Transparent until the picture is there, because an Image with no picture would draw as a
    // plain square.
    image->color.a = 0.0f;
    // The callback holds a handle, not the pointer, because the panel can be closed before the
    // picture arrives; Get() then gives null and the picture is dropped.
    ImageLoader::LoadImageThen(eng, item.userView ? item.userView->avatar : std::nullopt,
                               [target = image->HandleAs<ui::Image>()](const ui::PicturePtr& picture) {
                                   if (ui::Image* shown = target.Get()) {
                                       shown->picture = picture;
                                       shown->color.a = 1.0f;
                                   }
                               });
}

// The coins of a row, their right edge at `right`, as wide as their text, with the coin just left.
void Coins(const RowContext& c, Object* row, float right, float height, const RankItem& item, ui::Color colour) {
    // The pivot is on the right edge, so when the fitter below widens the text it grows to the
    // left. With right = -27 a text 60 px wide covers -87 to -27 from the row's right edge, and
    // the 16 px coin takes -103 to -87.
    Object* coins =
        Element(c.engine, "scoreText", row, {.anchor = RIGHT_MIDDLE, .pivot = RIGHT_MIDDLE, .position = {right, 0}, .size = {20, height}});
    ui::Text* text = Write(*coins, ScoreText(item.score), c.font, {.size = 14, .bold = true, .color = colour});
    text->resizeTextForBestFit = true;
    text->resizeTextMaxSize = 14;
    coins->AddComponent<ui::ContentSizeFitter>()->horizontalFit = ui::FitMode::PreferredSize;
    Object* coin = Element(c.engine, "game_coin", coins, {.anchor = LEFT_MIDDLE, .pivot = RIGHT_MIDDLE, .size = {16, 16}});
    Picture(*coin, "game_coin");
}

Object* Rule(engine::Engine& eng, Object* row, Vec2 size, ui::Color colour) {
    Object* line = Element(eng, "line", row, At(BOTTOM_CENTRE, {0, 0}, size));
    line->AddComponent<ui::Image>()->color = colour;
    return line;
}

// Places 4 to 10 and the own row of the settlement.
Object* SettlePlainRow(const RowContext& c, Object* parent, const RankItem& item) {
    engine::Engine& eng = c.engine;
    // The position here is only a start value: in a list the layout group places the row, and
    // Build centres the own row itself with ObjLayout.
    Object* row = Element(eng, "rankItem", parent, At(TOP_LEFT, {0, 0}, {238, 44}));
    row->AddComponent<ui::Image>()->color = ui::COLOR_WHITE;
    row->AddComponent<ui::Button>();
    Rule(eng, row, {224, 1}, Hex(eng, "#EAEAEA"));
    Object* circle = Element(eng, "circle_brown", row, At(LEFT_MIDDLE, {18, 0}, {20, 20}));
    Picture(*circle, "circle_brown");
    Object* place = FullElement(eng, "rankText", circle);
    // The own row's rank can have several digits, and a rank such as 1250 would not fit the 20 px
    // circle; overflow lets it run past the edges on one line.
    Write(*place, std::to_string(item.rank), c.font, {.size = 14})->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    Object* name = Element(eng, "nameText", row, At(LEFT_MIDDLE, {55, 0}, {90, 25}));
    Write(*name, NameOf(item, c.ownPlace), c.font,
          {.size = 14, .bold = true, .alignment = ui::Alignment::MiddleLeft, .color = ui::COLOR_BLACK});
    Coins(c, row, -27, 20, item, ui::COLOR_BLACK);
    return row;
}

// Places 1 to 3 of the settlement.
Object* SettlePodiumRow(const RowContext& c, Object* parent, const RankItem& item, int place) {
    // The place comes from the position in the list and picks the medal picture and the title,
    // while the name test uses item.rank. It must be 1 to 3, the range of PLACE_TITLES.
    engine::Engine& eng = c.engine;
    Object* row = Element(eng, "rankItem", parent, At(TOP_LEFT, {0, 0}, {238, 66}));
    Object* medal = Element(eng, "settle_rank", row, At(TOP_LEFT, {0, -4}, {48, 49}));
    Picture(*medal, "Settle/settle_rank" + std::to_string(place));
    Avatar(eng, medal, At(TOP_LEFT, {10, -11}, {36, 36}), {36, 36}, item);
    Object* name = Element(eng, "nameText", row, At(TOP_LEFT, {54, -12}, {110, 22}));
    Write(*name, NameOf(item, c.ownPlace), c.font,
          {.size = 16, .bold = true, .alignment = ui::Alignment::MiddleLeft, .color = ui::COLOR_BLACK});
    Object* coin = Element(eng, "game_coin", row, At(TOP_LEFT, {54, -36}, {16, 16}));
    Picture(*coin, "game_coin");
    Object* coins = Element(eng, "scoreText", row, At(TOP_LEFT, {74, -34}, {90, 20}));
    ui::Text* text = Write(*coins, ScoreText(item.score), c.font,
                           {.size = 14, .bold = true, .alignment = ui::Alignment::MiddleLeft, .color = ui::COLOR_BLACK});
    text->resizeTextForBestFit = true;
    text->resizeTextMaxSize = 14;
    Object* badge = Element(eng, "bc_rank_label", row, At(RIGHT_MIDDLE, {-18, 0}, {54, 21}));
    Picture(*badge, "Settle/bc_rank_label");
    Object* badgeText = FullElement(eng, "rankLabelText", badge);
    Write(*badgeText, PLACE_TITLES[place - 1], c.font, {.size = 14});
    Rule(eng, row, {224, 1}, Hex(eng, "#EAEAEA"));
    return row;
}

// A vertical list: the scroll area, its masking viewport and the content that stacks rows
// top-down 2 px apart and sizes itself to them.
Object* RowList(engine::Engine& eng, Object* parent, const Place& place) {
    Object* area = Element(eng, "scrollView", parent, place);
    Object* viewport = FullElement(eng, "Viewport", area);
    viewport->AddComponent<ui::RectMask2D>();
    // Fixed to the viewport's top edge with height 0; the fitter then lets it grow downwards as
    // rows are added.
    Object* content = Element(eng, "Content", viewport, {.anchor = TOP_CENTRE, .pivot = TOP_CENTRE, .size = {place.size.x, 0}});
    content->AddComponent<ui::VerticalLayoutGroup>()->spacing = 2;
    content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::FitMode::PreferredSize;
    auto* scroll = area->AddComponent<ui::ScrollRect>();
    scroll->content = ui::EnsureRect(*content).HandleAs<ui::RectTransform>();
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->horizontal = false;
    return content;
}

const std::vector<RankItem>& Items(const GameRankDetailBean& detail) {
    // A static empty list lets the function return a reference in both cases. The other reference
    // points into detail, so it is valid only while that bean lives and its list is unchanged.
    static const std::vector<RankItem> none;
    return detail.gameRankingPage && detail.gameRankingPage->items ? *detail.gameRankingPage->items : none;
}

}  // namespace

// ---- Settlement ----------------------------------------------------------------------------------

void SettleScript::SetGameSettleDetailInfo(const GameRankDetailBean& detail, bool haveChange, int roundCoins) {
    rankDetailBean = detail;
    hadChance = haveChange;
    coinNum = roundCoins;
    // 0 stands for no place: NameOf then marks nobody and the own row below the list is left out.
    userRankIndex = detail.sessionUserRanking ? static_cast<int>(detail.sessionUserRanking->rank) : 0;
    Build();
}

void SettleScript::Build() {
    engine::Engine& eng = GetEngine();
    Object* root = parentObj.Get();
    if (!root) return;
    const RowContext c{eng, textFont, userRankIndex};
    Object* view = FullElement(eng, "settleView", root);
    auto* dim = view->AddComponent<ui::Image>();
    dim->color = {0.0f, 0.0f, 0.0f, 0.5f};
    dim->raycastTarget = false;
    settleView = view->GetHandle();

    Object* panel = Element(eng, "settleBgView", view, At(CENTRE, {0, 0}, {297, 583}));
    Picture(*panel, "Settle/bc_settle");
    Object* animationView =
        Element(eng, "loadView", panel, {.anchor = TOP_CENTRE, .pivot = BOTTOM_CENTRE, .position = {0, -21}, .size = {120, 120}});
    Picture(*animationView, "game_settleGif01");
    auto* animation = animationView->AddComponent<UGUISpriteAnimation>();
    ui::Resources& resources = eng.System<ui::UiSystem>().GetResources();
    std::vector<std::string> frameNames;
    // The 0 belongs to the fixed prefix and is no padding: frame 9 is game_settleGif09, frame 10
    // is game_settleGif010 and the last is game_settleGif038. The pictures must carry exactly
    // these names.
    for (int i = 1; i <= SETTLE_FRAMES; ++i) frameNames.push_back("game_settleGif0" + std::to_string(i));
    animation->EncodedSpriteFrames = ReadEncodedFrames(resources, frameNames);
    // 38 frames at 19 per second make one turn of 2 seconds.
    animation->FPS = SETTLE_FPS;
    animation->Loop = true;
    animation->AutoPlay = true;

    Object* coins = Element(eng, "coinText", panel, At(TOP_CENTRE, {0, -68}, {200, 35}));
    Write(*coins, "获得<color=#B71106>" + std::to_string(coinNum) + "</color>金币", textFont,
          {.size = 28, .bold = true, .color = ui::COLOR_BLACK});
    Object* runOut = Element(eng, "runOutText", panel, At(TOP_CENTRE, {0, -104}, {200, 35}));
    Write(*runOut, "今日次数已用完", textFont, {.size = 14, .color = Hex(eng, "#A01D0F")});
    runOut->SetActive(!hadChance);

    // Ten rows need 3 * 66 + 7 * 44 + 9 * 2 = 524 px in an area 286 px high, so a full list
    // scrolls.
    Object* list = RowList(eng, panel, At(TOP_CENTRE, {0, -127}, {252, 286}));
    // A player among the first ten already appears in the list, so the extra row starts at rank
    // 11.
    if (userRankIndex > 10 && rankDetailBean.sessionUserRanking) {
        Object* self = Element(eng, "selfBack", panel, At(TOP_CENTRE, {0, -411}, {281, 52}));
        Picture(*self, "Settle/bc_self");
        Object* own = SettlePlainRow(c, self, *rankDetailBean.sessionUserRanking);
        ObjLayout(*own, CENTRE, CENTRE, CENTRE, {0, 0, 0}, {238, 44});
    }
    const std::vector<RankItem>& items = Items(rankDetailBean);
    // Longer pages are cut at ten rows, shorter ones simply end earlier. Items 0 to 2 become
    // podium rows with places 1 to 3.
    for (size_t i = 0; i < items.size() && i < 10; ++i) {
        if (i < 3)
            SettlePodiumRow(c, list, items[i], static_cast<int>(i) + 1);
        else
            SettlePlainRow(c, list, items[i]);
    }

    auto self = HandleAs<SettleScript>();
    // Both buttons hang on the bottom centre, this one by its right corner and the next by its
    // left. With 126 px width they cover -130 to -4 and 4 to 130, leaving 8 px between them.
    Object* back =
        Element(eng, "backBtn", panel, {.anchor = BOTTOM_CENTRE, .pivot = BOTTOM_RIGHT, .position = {-4, 54}, .size = {126, 46}});
    Picture(*back, "Settle/btn_back");
    Object* backText = FullElement(eng, "backText", back);
    Write(*backText, "回到首页", textFont, {.size = 20, .bold = true, .color = Hex(eng, "#B71106")});
    OnClick(*back, [self] {
        if (SettleScript* s = self.Get()) s->BackAction();
    });
    Object* again =
        Element(eng, "againBtn", panel, {.anchor = BOTTOM_CENTRE, .pivot = BOTTOM_LEFT, .position = {4, 54}, .size = {126, 46}});
    Picture(*again, "Settle/btn_again");
    Object* againText = FullElement(eng, "againText", again);
    // Only the label depends on hadChance. The click runs AgainAction in both cases and passes no
    // argument, so onAgain is not told which label was shown.
    Write(*againText, hadChance ? "再玩一局" : "分享好友", textFont, {.size = 20, .bold = true, .color = Hex(eng, "#B71106")});
    OnClick(*again, [self] {
        if (SettleScript* s = self.Get()) s->AgainAction();
    });
    if (!hadChance) {
        Object* hint =
            Element(eng, "shareHint", again, {.anchor = TOP_CENTRE, .pivot = BOTTOM_CENTRE, .position = {0, -2}, .size = {112, 23}});
        Picture(*hint, "Settle/bc_share_hint");
        Object* hintText = FullElement(eng, "shareHintText", hint);
        Write(*hintText, "分享成功再来一局", textFont, {.size = 12});
    }
}

// Destroys the view with everything in it instead of hiding it, so the next opening builds it
// anew. After the reset a second call finds nothing and does nothing.
void SettleScript::HiddenSettleView() {
    if (Object* view = settleView.Get()) GetEngine().Destroy(view);
    settleView.Reset();
}

// Closes first and calls out second: if onAgain opens a new settlement, its view is not the one
// destroyed here. An unset callback only closes the panel.
void SettleScript::AgainAction() {
    HiddenSettleView();
    if (onAgain) onAgain();
}

void SettleScript::BackAction() {
    HiddenSettleView();
    if (onBack) onBack();
}

// ---- Ranking ---------------------------------------------------------------------------------------

namespace {

struct Figure {
    Vec2 framePosition, frameSize, avatarSize;
    float nameY;
    Vec2 anchor;
};

// A place of the ranking list (4 to 10, and the own row).
Object* RankPlainRow(const RowContext& c, Object* parent, const RankItem& item, bool withRule) {
    engine::Engine& eng = c.engine;
    Object* row = Element(eng, "rankItem", parent, At(TOP_LEFT, {0, 0}, {267, 60}));
    row->AddComponent<ui::Image>()->color = ui::COLOR_WHITE;
    row->AddComponent<ui::Button>();
    Object* rule = Rule(eng, row, {245, 1}, Hex(eng, "#E5F0FBFF"));
    rule->SetActive(withRule);
    Object* circle = Element(eng, "circle_blue", row, At(LEFT_MIDDLE, {11, 0}, {20, 20}));
    Picture(*circle, "circle_blue");
    Object* place = FullElement(eng, "rankText", circle);
    Write(*place, std::to_string(item.rank), c.font, {.size = 14})->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    Avatar(eng, row, At(LEFT_MIDDLE, {43, 0}, {36, 36}), {36, 36}, item);
    Object* name = Element(eng, "nameText", row, At(LEFT_MIDDLE, {87, 0}, {130, 25}));
    Write(*name, NameOf(item, c.ownPlace), c.font,
          {.size = 14, .bold = true, .alignment = ui::Alignment::MiddleLeft, .color = ui::COLOR_BLACK});
    Coins(c, row, -11, 25, item, ui::COLOR_BLACK);
    return row;
}

}  // namespace

void CoinRankScript::SetGameRankDetailInfo(const GameRankDetailBean& detail) {
    rankDetailBean = detail;
    userRankIndex = detail.sessionUserRanking ? static_cast<int>(detail.sessionUserRanking->rank) : 0;
    Build();
}

void CoinRankScript::Build() {
    engine::Engine& eng = GetEngine();
    Object* root = parentObj.Get();
    if (!root) return;
    const RowContext c{eng, textFont, userRankIndex};
    Object* view = DimLayer(eng, "coinRankView", root);
    coinRankView = view->GetHandle();
    Object* panel = Element(eng, "infoBgView", view, At(CENTRE, {0, 0}, {277, 533}));
    Picture(*panel, "game_rankInfoBg");
    AbsorbClicks(*panel);
    Object* title = Element(eng, "titleText", panel, At(TOP_LEFT, {57, -2}, {125, 36}));
    Write(*title, "金币排行榜", textFont, {.size = 22, .bold = true, .alignment = ui::Alignment::MiddleLeft});
    Object* close = Element(eng, "closeBtn", panel, At(TOP_RIGHT, {0, -2}, {30, 30}));
    Picture(*close, "game_ruleClose");
    OnClick(*close, [self = HandleAs<CoinRankScript>()] {
        if (CoinRankScript* s = self.Get()) s->HiddenCoinRankBgView();
    });

    // The podium.
    const Figure figures[3] = {
        {{0, -65}, {53, 108}, {44, 44}, -56, TOP_CENTRE},
        {{27, -78}, {48, 105}, {40, 40}, -51, TOP_LEFT},
        {{-17, -82}, {49, 105}, {40, 40}, -52, TOP_RIGHT},
    };
    const std::vector<RankItem>& items = Items(rankDetailBean);
    for (int p = 1; p <= 3; ++p) {
        const Figure& f = figures[p - 1];
        Object* figure = Element(eng, "userRank_" + std::to_string(p), panel, At(f.anchor, f.framePosition, f.frameSize));
        // With fewer than three items the figure stays an empty element; its stand is still drawn
        // further down.
        if (static_cast<size_t>(p) > items.size()) continue;
        const RankItem& item = items[static_cast<size_t>(p - 1)];
        const float side = f.frameSize.x;
        Object* frame = Element(eng, "game_rank" + std::to_string(p), figure, At(TOP_CENTRE, {0, 0}, {side, side}));
        Picture(*frame, "game_rank" + std::to_string(p));
        Avatar(eng, frame, At(BOTTOM_RIGHT, {-2, 2}, f.avatarSize), f.avatarSize, item);
        Object* name = Element(eng, "nameText", figure, At(TOP_CENTRE, {0, f.nameY}, {side, 22}));
        // The same test as in NameOf, so the underline goes under the name that was replaced by
        // OWN_NAME.
        const bool own = userRankIndex > 0 && item.rank == userRankIndex;
        Write(*name, NameOf(item, userRankIndex), textFont, {.size = 16})->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
        if (own) {
            Object* rule = Element(eng, "line", name, {.anchor = BOTTOM_CENTRE, .pivot = TOP_CENTRE, .size = {48, 1}});
            rule->AddComponent<ui::Image>()->color = ui::COLOR_WHITE;
        }
        Object* coins = Element(eng, "scoreText", figure, At(BOTTOM_CENTRE, {10, 8}, {20, 20}));
        ui::Text* text = Write(*coins, ScoreText(item.score), textFont, {.size = 14, .bold = true});
        text->resizeTextForBestFit = true;
        text->resizeTextMaxSize = 14;
        coins->AddComponent<ui::ContentSizeFitter>()->horizontalFit = ui::FitMode::PreferredSize;
        Object* coin = Element(eng, "game_coin", coins, {.anchor = LEFT_MIDDLE, .pivot = RIGHT_MIDDLE, .size = {16, 16}});
        Picture(*coin, "game_coin");
    }
    // The stands overlap the figures by 2 or 3 px, so no gap shows: figure 1 ends at 65 + 108 =
    // 173 below the panel's top and its stand begins at 171, figure 2 ends at 183 and its stand
    // begins at 180.
    const std::pair<Place, const char*> stands[3] = {
        {At(TOP_CENTRE, {0, -171}, {110, 44}), "rank_1"},
        {At(TOP_LEFT, {4, -180}, {93, 35}), "rank_2"},
        {At(TOP_RIGHT, {-4, -184}, {94, 32}), "rank_3"},
    };
    for (const auto& [place, picture] : stands) Picture(*Element(eng, picture, panel, place), picture);

    Object* list = RowList(eng, panel, At(TOP_LEFT, {5, -220}, {267, 303}));
    // Starts at 3 because the first three items stand on the podium.
    for (size_t i = 3; i < items.size() && i < 10; ++i) RankPlainRow(c, list, items[i], true);
    if (userRankIndex > 10 && rankDetailBean.sessionUserRanking) {
        // Blank last entry that lets the tenth place scroll clear of the own row. The list reaches
        // 220 + 303 = 523 px down and the own row's back begins at 533 + 10 - 90 = 453, so it
        // hides 70 px: the spacer's 68 plus the 2 px gap.
        Object* spacer = Element(eng, "spacer", list, At(TOP_LEFT, {0, 0}, {267, 68}));
        spacer->AddComponent<ui::Image>()->color = ui::COLOR_WHITE;
        Object* self = Element(eng, "selfBack", panel, At(BOTTOM_CENTRE, {0, -10}, {285, 90}));
        Picture(*self, "Settle/bc_self");
        Object* own = RankPlainRow(c, self, *rankDetailBean.sessionUserRanking, false);
        ObjLayout(*own, CENTRE, CENTRE, CENTRE, {0, 0, 0}, {267, 60});
    }
}

void CoinRankScript::HiddenCoinRankBgView() {
    if (Object* view = coinRankView.Get()) GetEngine().Destroy(view);
    coinRankView.Reset();
}

}  // namespace orvex
