// Horizontal and vertical list layouts and content-size fitting.

#include "UiTestSupport.h"

namespace engine::ui::test {
namespace {

class ListLayoutTest : public UiTest {
protected:
    // Child rectangles relative to the list's top-left corner: (left, top-down offset, w, h).
    static Rect FromTopLeft(const Object& list, const Object& child) {
        const Rect l = EnsureRect(const_cast<Object&>(list)).CanvasRect();
        const Rect c = EnsureRect(const_cast<Object&>(child)).CanvasRect();
        return {c.x - l.x, (l.y + l.height) - (c.y + c.height), c.width, c.height};
    }
};

// The effect strip: a row with padding 100/100/3/3, spacing 10, entries upper-left, sized to its
// entries, stretched across its parent's top edge.
TEST_F(ListLayoutTest, RowSizedToItsEntriesPlacesThemLeftToRight) {
    Object* strip = Box("effectList", {60, 100, 250, 30});
    Object* content = Element("Content_eff", strip, {0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 30});
    auto* row = content->AddComponent<HorizontalLayoutGroup>();
    row->padding = {.left = 100, .right = 100, .top = 3, .bottom = 3};
    row->spacing = 10;
    row->childAlignment = Alignment::UpperLeft;
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    std::vector<Object*> buttons;
    for (int i = 1; i <= 3; ++i)
        buttons.push_back(Element("button" + std::to_string(i), content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 24}));
    Frame();

    EXPECT_NEAR(EnsureRect(*content).Size().x, 100 + 3 * 50 + 2 * 10 + 100, 1e-3f);
    EXPECT_NEAR(EnsureRect(*content).sizeDelta.x, 370 - 250, 1e-3f);  // on top of the anchors' span
    for (int i = 0; i < 3; ++i) ExpectRect(FromTopLeft(*content, *buttons[i]), {100.0f + 60.0f * i, 3, 50, 24});

    // An entry that is hidden, or has no rectangle yet, takes no room.
    buttons[1]->SetActive(false);
    engine.CreateObject("pending", content);
    Frame();
    ExpectRect(FromTopLeft(*content, *buttons[2]), {160, 3, 50, 24});
    EXPECT_NEAR(EnsureRect(*content).Size().x, 310, 1e-3f);
}

// A steady screen is not laid out again; whatever changes is laid out in the frame it changed:
// a resized entry, a fitted label's text, a hidden entry, an element moved by hand, the screen.
TEST_F(ListLayoutTest, ASteadyScreenIsNotLaidOutAgainAndAChangeIsLaidOutAtOnce) {
    Object* content = Box("Content", {0, 0, 200, 600});
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = 10;
    Object* first = Element("first", content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40});
    Object* label = Element("label", content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 20});
    auto* text = label->AddComponent<Text>();
    text->text = "寻宝";
    label->AddComponent<ContentSizeFitter>()->horizontalFit = FitMode::PreferredSize;
    Object* last = Element("last", content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40});
    Frame();
    Frame();
    const uint64_t settled = Ui().LayoutPasses();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Ui().LayoutPasses(), settled) << "nothing changed, nothing laid out";

    EnsureRect(*first).SetSizeDelta({EnsureRect(*first).sizeDelta.x, 60});
    Frame();
    ExpectRect(FromTopLeft(*content, *last), {0, 60 + 10 + 20 + 10, 100, 40});
    text->text = "寻宝攻略";
    Frame();
    EXPECT_NEAR(EnsureRect(*label).Size().x, 56, 1e-3f);
    label->SetActive(false);
    Frame();
    ExpectRect(FromTopLeft(*content, *last), {0, 70, 100, 40});
    last->SetLocalPosition({500, 500, 0});  // the layout owns the place of an element
    Frame();
    ExpectRect(FromTopLeft(*content, *last), {0, 70, 100, 40});
    EXPECT_NE(last->LocalPosition().x, 500.0f);
    engine.GetPlatform().SetScreenSize(1624, 750);
    Frame();
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->Size().x, 812, 1e-3f);
    EXPECT_GT(Ui().LayoutPasses(), settled);
}

// A change is laid out from where it reaches, in one pass: a label's new text in a row inside a
// column moves the row's other entry and, through the fitted row, the column's; the other panel
// is not laid out. The result is what a panel built with that text from the start gets.
TEST_F(ListLayoutTest, AChangeIsLaidOutFromTheListsItReachesAndGivesWhatAFreshLayoutGives) {
    struct Panel {
        Object* label;
        Object* icon;
        Object* after;
        Object* column;
    };
    auto build = [&](const std::string& name, float x, const std::string& words) {
        Object* column = Box(name, {x, 0, 180, 600});
        column->AddComponent<VerticalLayoutGroup>()->spacing = 5;
        Object* row = Element("row", column, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
        row->AddComponent<HorizontalLayoutGroup>()->spacing = 4;
        auto* rowFit = row->AddComponent<ContentSizeFitter>();
        rowFit->horizontalFit = rowFit->verticalFit = FitMode::PreferredSize;
        Object* label = Element("label", row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20});
        label->AddComponent<Text>()->text = words;
        label->AddComponent<ContentSizeFitter>()->horizontalFit = FitMode::PreferredSize;
        Object* icon = Element("icon", row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {24, 30});
        Object* after = Element("after", column, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40});
        return Panel{label, icon, after, column};
    };
    Panel changed = build("changed", 0, "寻宝");
    Panel other = build("other", 190, "寻宝");
    Frame();
    Frame();
    const uint64_t settled = Ui().LayoutPasses();

    changed.label->GetComponent<Text>()->text = "寻宝攻略";
    Frame();
    EXPECT_EQ(Ui().LayoutPasses(), settled + 1) << "one subtree laid out: the changed panel's column";
    for (int i = 0; i < 3; ++i) Frame();
    const uint64_t after = Ui().LayoutPasses();
    Frame();
    EXPECT_EQ(Ui().LayoutPasses(), after) << "settled again";

    Panel fresh = build("fresh", 0, "寻宝攻略");
    Frame();
    for (Object* Panel::*part : {&Panel::label, &Panel::icon, &Panel::after})
        ExpectRect(FromTopLeft(*changed.column, *(changed.*part)), FromTopLeft(*fresh.column, *(fresh.*part)));
    EXPECT_GT(FromTopLeft(*changed.column, *changed.icon).x, FromTopLeft(*other.column, *other.icon).x);
}

// The option list: a column with top padding 2, spacing 20, entries centred at the top.
TEST_F(ListLayoutTest, ColumnCentredAtTheTopKeepsEntrySizes) {
    Object* content = Box("Content", {0, 0, 151, 600});
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->padding.top = 2;
    column->spacing = 20;
    column->childAlignment = Alignment::UpperCenter;
    Object* a = Element("a", content, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-43, -530});  // stretched: 108 x 70
    Object* b = Element("b", content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {9, 9}, {108, 70});
    Frame();
    ExpectRect(FromTopLeft(*content, *a), {21.5f, 2, 108, 70});
    ExpectRect(FromTopLeft(*content, *b), {21.5f, 92, 108, 70});
    EXPECT_EQ(EnsureRect(*a).anchorMin, Vec2(0, 1));  // the list owns its children's anchors
}

struct AlignCase {
    Alignment alignment;
    Rect first;  // from the list's top-left
};

class ListAlignment : public ListLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

// A row of two 20 x 10 entries, spacing 5, padding 1/2/3/4, in a 100 x 50 list.
TEST_P(ListAlignment, RowBlockIsAlignedInTheList) {
    Object* list = Box("list", {0, 0, 100, 50});
    auto* row = list->AddComponent<HorizontalLayoutGroup>();
    row->padding = {.left = 1, .right = 2, .top = 3, .bottom = 4};
    row->spacing = 5;
    row->childAlignment = GetParam().alignment;
    Object* first = Box("first", {0, 0, 20, 10}, list);
    Object* second = Box("second", {0, 0, 20, 20}, list);
    Frame();
    const Rect f = FromTopLeft(*list, *first);
    ExpectRect(f, GetParam().first);
    EXPECT_NEAR(FromTopLeft(*list, *second).x, f.x + 25, 1e-3f);
}

// Free width 100 - 3 - 45 = 52; free height for the 10-high entry 50 - 7 - 10 = 33.
INSTANTIATE_TEST_SUITE_P(Positions, ListAlignment,
                         ::testing::Values(AlignCase{Alignment::UpperLeft, {1, 3, 20, 10}},
                                           AlignCase{Alignment::MiddleCenter, {27, 19.5f, 20, 10}},
                                           AlignCase{Alignment::LowerRight, {53, 36, 20, 10}},
                                           AlignCase{Alignment::UpperRight, {53, 3, 20, 10}}),
                         [](const auto& info) { return std::string(AlignmentName(info.param.alignment)); });

// The rule panel: texts 224 wide, each as high as its text, stacked with 2 spacing in a column
// that grows with them.
TEST_F(ListLayoutTest, TextsAsHighAsTheirTextStackInAGrowingColumn) {
    Object* content = Element("ruleContent", nullptr, {0, 1}, {0, 1}, {0, 1}, {26, -56}, {224, 0});
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = 2;
    content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    const std::vector<std::string> texts = {"一", std::string(60, 'x'), "三行\n文字\n在此"};
    std::vector<Text*> items;
    for (size_t i = 0; i < texts.size(); ++i) {
        Object* o = Element("rule" + std::to_string(i), content, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {224, 10});
        auto* t = o->AddComponent<Text>();
        t->text = texts[i];
        o->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        items.push_back(t);
    }
    Frame();

    const float line = Ui().GetResources().DefaultFont()->LineHeight(14);
    const float xWidth = Ui().GetResources().DefaultFont()->Advance(U'x', 14);
    const int perLine = static_cast<int>(224.0f / xWidth + 1e-3f);
    const int wrappedLines = (60 + perLine - 1) / perLine;
    ASSERT_GT(wrappedLines, 1);
    EXPECT_NEAR(EnsureRect(items[0]->Owner()).Size().y, line, 1e-3f);
    EXPECT_NEAR(EnsureRect(items[1]->Owner()).Size().y, wrappedLines * line, 1e-3f);
    EXPECT_NEAR(EnsureRect(items[2]->Owner()).Size().y, 3 * line, 1e-3f);
    EXPECT_NEAR(EnsureRect(*content).Size().y, (1 + wrappedLines + 3) * line + 2 * 2, 1e-3f);
    EXPECT_NEAR(FromTopLeft(*content, items[2]->Owner()).y, (1 + wrappedLines) * line + 4, 1e-3f);

    // More text: the text and the column grow in the next layout.
    items[0]->text = "一\n二";
    Frame();
    EXPECT_NEAR(EnsureRect(*content).Size().y, (2 + wrappedLines + 3) * line + 2 * 2, 1e-3f);
}

TEST_F(ListLayoutTest, FitterGivesATextItsWidthAndAPictureItsSize) {
    Object* coins = Element("coins", nullptr, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-27, 0}, {10, 20});
    auto* t = coins->AddComponent<Text>();
    t->text = "1280";
    t->fontStyle = FontStyle::Bold;
    coins->AddComponent<ContentSizeFitter>()->horizontalFit = FitMode::PreferredSize;
    Frame();
    EXPECT_NEAR(EnsureRect(*coins).Size().x, t->PreferredWidth(), 1e-3f);
    EXPECT_GT(t->PreferredWidth(), 20.0f);
    EXPECT_NEAR(EnsureRect(*coins).Size().y, 20, 1e-3f);  // the other axis is left alone

    auto picture = std::make_shared<Picture>(Picture{.name = "p", .width = 48, .height = 49, .rgba = engine::PageBytes(48 * 49 * 4)});
    Object* frame = Box("frame", {0, 0, 1, 1});
    frame->AddComponent<Image>()->picture = picture;
    auto* fit = frame->AddComponent<ContentSizeFitter>();
    fit->horizontalFit = fit->verticalFit = FitMode::PreferredSize;
    Frame();
    EXPECT_EQ(EnsureRect(*frame).Size(), Vec2(48, 49));
}

}  // namespace
}  // namespace engine::ui::test
