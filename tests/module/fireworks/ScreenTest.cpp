// The fireworks screen: the show list window and its selection, the wish button and popup, the
// scale buttons, and the controls' places in both orientations.

#include "FireworksFixture.h"

using namespace fireworks_test;

namespace {

TEST(FireworksScreen, TheListWindowHoldsOneItemPerShowAndABackButtonOnTop) {
    FireworksFixture f;
    EXPECT_EQ(f.Find("FireworksWindow"), nullptr) << "no window before the list has come";
    EXPECT_FALSE(f.screen->textBtn->ActiveSelf());
    f.HandOver();
    Object* window = f.screen->shows.FireworksWindow.Get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(f.screen->backBtn->Parent(), window);
    // Being the last child of the window is what counts as lying on top here, so anything added to
    // the window later must go in before the back button.
    EXPECT_EQ(window->GetChild(window->ChildCount() - 1), f.screen->backBtn.Get());
    std::vector<std::string> items;
    for (const auto& item : f.Row()->Children()) items.push_back(item->Name());
    // The row has to keep the order of the list, and each item carries its show's model id as its
    // name. The other tests tap shows by that name.
    EXPECT_EQ(items, (std::vector<std::string>{"fw001", "fw002", "fw003"}));
    Object* first = f.Row()->GetChild(0);
    EXPECT_EQ(first->Find("title")->GetComponent<ui::Text>()->text, f.controller->fireworksList[0].name.value());
    EXPECT_FALSE(first->Find("option")->ActiveSelf());
    EXPECT_TRUE(f.RunUntil([&] { return first->Find("itemImage")->GetComponent<ui::RawImage>() != nullptr; }))
        << "the cover arrives through the image loader";

    // A second answer replaces the window; the back button stays in sight.
    f.HandOver();
    f.Frame();
    // The window is looked up again because the second answer builds a new one; the earlier window
    // pointer and the first item must not be used from here on.
    Object* again = f.screen->shows.FireworksWindow.Get();
    ASSERT_NE(again, nullptr);
    int windows = 0;
    // Each comparison adds 1 or 0, so a window left over from the first answer would make the
    // count 2.
    for (const auto& child : f.engine.FindObject("Canvas")->Children()) windows += child->Name() == "FireworksWindow";
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(f.screen->backBtn->Parent(), again);
    EXPECT_TRUE(f.screen->backBtn->ActiveInHierarchy());
}

TEST(FireworksScreen, ATapSelectsAShowASecondTapDeselectsItAndStartWithoutOneAsksForOne) {
    FireworksFixture f;
    f.HandOver();
    ASSERT_TRUE(f.Click("fw002"));
    EXPECT_TRUE(f.Row()->Find("fw002/option")->ActiveSelf());
    EXPECT_EQ(f.screen->shows.nowFirework->modelId, "fw002");
    ASSERT_TRUE(f.Click("fw001"));
    // Selecting another show moves the mark, so at most one item is marked at a time.
    EXPECT_FALSE(f.Row()->Find("fw002/option")->ActiveSelf());
    EXPECT_TRUE(f.Row()->Find("fw001/option")->ActiveSelf());
    ASSERT_TRUE(f.Click("fw001"));
    EXPECT_FALSE(f.Row()->Find("fw001/option")->ActiveSelf());
    // Deselecting empties the optional altogether, which is how the start button can tell that
    // there is nothing to load.
    EXPECT_FALSE(f.screen->shows.nowFirework.has_value());
    ASSERT_TRUE(f.Click("startBtn"));
    EXPECT_TRUE(f.Toasting("请选择烟花"));
    // Half a second, 30 frames at the fixed step, gives a load started by mistake the time to show
    // itself.
    f.Run(0.5);
    EXPECT_FALSE(f.Consts().modelDetailBean.has_value()) << "nothing was started";
}

TEST(FireworksScreen, AnEmptyListLeavesAnEmptyWindowWithAToast) {
    FireworksFixture f;
    // The list goes straight to the screen without a session, so no answer from the gateway can
    // fill the row in the meantime.
    f.screen->SetFireworksList(std::vector<orvex::ModelDetailBean>{});
    EXPECT_TRUE(f.Toasting("数据异常"));
    ASSERT_NE(f.Row(), nullptr);
    EXPECT_EQ(f.Row()->ChildCount(), 0);
    // No list at all is handled like an empty one: the window and its row are still there, with no
    // items in them.
    f.screen->SetFireworksList(std::nullopt);
    f.Frame();
    EXPECT_EQ(f.Row()->ChildCount(), 0);
}

TEST(FireworksScreen, AShowWithWishesGetsTheWishButtonAndAWishFollowsTheShowsScale) {
    FireworksFixture f;
    f.HandOver();
    f.StartAndPlace("fw002");
    // The overlay goes 3 s after the host's holding page on Android.
    ASSERT_TRUE(f.RunUntil([&] { return !f.screen->loadScreen->ActiveSelf(); }));
    // The button is hidden until a show with wishes has loaded. The wait above comes first because
    // the tap on it should not meet the loading overlay.
    ASSERT_TRUE(f.screen->textBtn->ActiveSelf());
    ASSERT_TRUE(f.Click("textBtn"));
    EXPECT_TRUE(f.Consts().popupIsShowing);
    EXPECT_EQ(f.Find("Canvas/PopInfo/popTitle/title")->GetComponent<ui::Text>()->text, "祝福语");
    // An item can be found before it can be tapped, so the wait is for its Button too. The first
    // half of the condition keeps the second from dereferencing null while the item is missing.
    ASSERT_TRUE(f.RunUntil([&] { return f.Find("wish_xinchun") && f.Find("wish_xinchun")->GetComponent<ui::Button>(); }));
    ASSERT_TRUE(f.Click("wish_xinchun"));
    ASSERT_TRUE(f.RunUntil([&] { return f.controller->placed.newWish.Get() != nullptr; }));
    EXPECT_EQ(f.Consts().nowWish, "wish_xinchun");
    EXPECT_FALSE(f.Consts().popupIsShowing);

    // Scale buttons act at once, on the show and its wish.
    const Vec3 showScale = f.controller->placed.placedPose.InitObjLocalScale;
    // The show and its wish each have a starting scale of their own, and the factor applies to
    // both: a starting scale of 0.1 becomes 0.3 at 3x.
    const Vec3 wishScale = f.controller->placed.InitTrayScale;
    ASSERT_TRUE(f.Click("mutiply_3x"));
    EXPECT_EQ(f.Show()->LocalScale(), showScale * 3.0f);
    EXPECT_EQ(f.controller->placed.newWish->LocalScale(), wishScale * 3.0f);
    EXPECT_EQ(f.LabelColour(3), f.Hex("#006EE0"));
    // Only the chosen factor's label is coloured; the other three must be white.
    for (int other : {1, 2, 4}) EXPECT_EQ(f.LabelColour(other), f.Hex("#FFFFFF")) << other;

    ASSERT_TRUE(f.Click("resetBtn"));
    // After a reset no factor is highlighted, not even 1x, and the wish goes together with the
    // show.
    for (int factor : {1, 2, 3, 4}) EXPECT_EQ(f.LabelColour(factor), f.Hex("#FFFFFF")) << factor;
    EXPECT_EQ(f.Consts().nowWish, "");
    EXPECT_EQ(f.controller->placed.newWish.Get(), nullptr);
}

TEST(FireworksScreen, AShowWithoutWishesHasNoWishButton) {
    FireworksFixture f;
    f.HandOver();
    f.StartAndPlace("fw003");
    // The show has been loaded and placed by now, so the button is hidden for want of wishes and
    // not because it is too early.
    EXPECT_FALSE(f.screen->textBtn->ActiveSelf());
}

// One element's layout rectangle.
struct Expected {
    std::string path;
    // With equal anchors the element hangs from one point of its parent; with different ones it
    // stretches between them. The size is compared with sizeDelta, so a stretched axis can hold 0,
    // as both axes of FireworksWindow do.
    Vec2 anchorMin, anchorMax, pivot, position, size;
};
// Uses the anchor as the pivot too, which fits elements set in from a corner or an edge. In
// portrait backBtn has {0, 1} for both: its top left corner lies 20 to the right of and 52 below
// its parent's top left corner.
Expected At(std::string path, Vec2 anchor, Vec2 position, Vec2 size) { return {path, anchor, anchor, anchor, position, size}; }
// For elements whose pivot is not their anchor; the extra argument selects this overload. In
// portrait mutiply_2x hangs from the centre by its right edge, 4 to the left, and mutiply_3x by
// its left edge, 4 to the right, which leaves 8 between them.
Expected At(std::string path, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) { return {path, anchor, anchor, pivot, position, size}; }
// For elements spanning part of their parent: the fireworks panel runs from {0, 0} to {1, 0}, so
// it takes the full width along the bottom and its 193 is a plain height.
Expected Stretched(std::string path, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    return {path, anchorMin, anchorMax, pivot, position, size};
}

// Checks each row of the table by exact equality. An element that is not found ends the whole
// call, so the rows after it stay unchecked.
void ExpectRects(FireworksFixture& f, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        SCOPED_TRACE(e.path);
        // Hidden elements (the wish button before a show has loaded) by their path.
        Object* o = f.Find(e.path);
        if (!o) o = f.engine.FindObject("Canvas")->Find(e.path);
        ASSERT_NE(o, nullptr);
        auto* r = o->GetComponent<ui::RectTransform>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->anchorMin, e.anchorMin);
        EXPECT_EQ(r->anchorMax, e.anchorMax);
        EXPECT_EQ(r->pivot, e.pivot);
        // Only x and y are compared; the position's depth plays no part in the tables.
        EXPECT_EQ(Vec2(r->anchoredPosition), e.position);
        EXPECT_EQ(r->sizeDelta, e.size);
    }
}

TEST(FireworksScreen, ControlsFollowTheOrientationAndAFaceUpDeviceKeepsTheLastLayout) {
    FireworksFixture f;
    // The scale bar is 163 wide and its buttons 31 each. 1x covers 8 to 39, 2x 46.5 to 77.5, 3x
    // 85.5 to 116.5 and 4x 124 to 155, so a new width for the bar or its buttons changes the gaps.
    const std::vector<Expected> portrait = {
        At("backBtn", {0, 1}, {20, -52}, {32, 32}),
        At("textBtn", {1, 1}, {-24, -52}, {36, 56}),
        At("textBtn/text_image", {0.5f, 1}, {0, 0}, {36, 36}),
        At("textBtn/text_text", {0.5f, 0}, {0, 0}, {36, 20}),
        At("photoBtn", {0, 0}, {46, 58}, {36, 56}),
        At("resetBtn", {1, 0}, {-46, 58}, {36, 56}),
        At("mutiplyLine", {0.5f, 0}, {0, 62}, {163, 47}),
        At("mutiply_1x", {0, 0.5f}, {8, 0}, {31, 31}),
        At("mutiply_2x", {0.5f, 0.5f}, {1, 0.5f}, {-4, 0}, {31, 31}),
        At("mutiply_3x", {0.5f, 0.5f}, {0, 0.5f}, {4, 0}, {31, 31}),
        At("mutiply_4x", {1, 0.5f}, {-8, 0}, {31, 31}),
    };
    // The bar's width and height change places, and its buttons run from 1x at the top to 4x at
    // the bottom. The reset button leaves the right corner for a place beside the photo button,
    // which ends at 24 + 66 = 90, while reset begins at 124.
    const std::vector<Expected> landscape = {
        At("backBtn", {0, 1}, {20, -40}, {32, 32}),
        At("textBtn", {1, 1}, {-40, -36}, {66, 36}),
        At("textBtn/text_image", {0, 0}, {0, 0}, {36, 36}),
        At("textBtn/text_text", {1, 0}, {0, 0}, {28, 36}),
        At("photoBtn", {0, 0}, {24, 28}, {66, 36}),
        At("resetBtn", {0, 0}, {124, 28}, {66, 36}),
        At("mutiplyLine", {1, 0}, {-40, 28}, {47, 163}),
        At("mutiply_1x", {0.5f, 1}, {0, -8}, {31, 31}),
        At("mutiply_2x", {0.5f, 0.5f}, {0.5f, 0}, {0, 4}, {31, 31}),
        At("mutiply_3x", {0.5f, 0.5f}, {0.5f, 1}, {0, -4}, {31, 31}),
        At("mutiply_4x", {0.5f, 0}, {0, 8}, {31, 31}),
    };
    f.Frame();
    {
        SCOPED_TRACE("portrait");
        ExpectRects(f, portrait);
    }
    f.engine.GetPlatform().SetOrientation(ScreenOrientation::LandscapeLeft);
    // The new orientation takes effect in the frame loop, so a frame has to pass before the
    // rectangles are read.
    f.Frame();
    {
        SCOPED_TRACE("landscape");
        ExpectRects(f, landscape);
        // The bar's picture changes along with its shape.
        EXPECT_EQ(f.Find("mutiplyLine")->GetComponent<ui::Image>()->PictureName(), "bc_square_h");
    }
    // Face up is neither portrait nor landscape. Coming from landscape makes the check count: a
    // fall back to the portrait layout would show up at once.
    f.engine.GetPlatform().SetOrientation(ScreenOrientation::FaceUp);
    f.Frame();
    {
        SCOPED_TRACE("face up");
        ExpectRects(f, landscape);
    }
}

TEST(FireworksScreen, TheListWindowAndItsItemsHaveTheirPlaces) {
    FireworksFixture f;
    f.HandOver();
    // The parts of an item are given by their full path because each item has an itemImage, a
    // title and an option of its own, so the bare name would not say whose is meant.
    ExpectRects(f, {
                       Stretched("FireworksWindow", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                       At("Hint", {0.5f, 0}, {0, 205}, {200, 20}),
                       At("FireworksWindow/Hint/HintImage", {0, 0.5f}, {12, 0}, {16, 16}),
                       At("FireworksWindow/Hint/HintText", {0, 0.5f}, {28, 0}, {170, 16}),
                       Stretched("FireworksWindow/fireworks", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 193}),
                       Stretched("fireworksList", {0, 1}, {1, 1}, {0.5f, 1}, {0, -8.5f}, {0, 100}),
                       At("startBtn", {0.5f, 0}, {0, 20}, {180, 60}),
                       At("FireworksWindow/fireworks/fireworksList/viewport_eff/Content_eff/fw001/itemImage", {0.5f, 1}, {0, 0}, {56, 56}),
                       At("FireworksWindow/fireworks/fireworksList/viewport_eff/Content_eff/fw001/title", {0.5f, 1}, {0, -56}, {56, 17}),
                       At("FireworksWindow/fireworks/fireworksList/viewport_eff/Content_eff/fw001/option", {0.5f, 0.5f}, {0, 0}, {56, 93}),
                   });
    // The item is as large as its selection mark, 56 by 93. The cover takes the upper 56 and the
    // title the next 17, which leaves 20 free below.
    EXPECT_EQ(f.Find("fw001")->GetComponent<ui::RectTransform>()->sizeDelta, Vec2(56, 93));
    auto* row = f.Find("Content_eff")->GetComponent<ui::HorizontalLayoutGroup>();
    EXPECT_EQ(row->spacing, 12);
    EXPECT_EQ(row->padding.left, 20);
    EXPECT_EQ(row->padding.right, 20);
    EXPECT_EQ(row->padding.top, 3);
    EXPECT_EQ(row->padding.bottom, 3);
    // Three items of 56 with two gaps of 12 between margins of 20.
    f.Frame();
    // The sum is 232. It holds only once the layout group has sized the row, hence the frame
    // before it, and it grows by 68 with each further show.
    EXPECT_EQ(f.Find("Content_eff")->GetComponent<ui::RectTransform>()->sizeDelta.x, 20 + 3 * 56 + 2 * 12 + 20);
    auto* scroll = f.Find("fireworksList")->GetComponent<ui::ScrollRect>();
    // The row grows sideways with the number of shows, so the list scrolls along that axis only.
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
    EXPECT_FALSE(f.Find("viewport_eff")->GetComponent<ui::Mask>()->showMaskGraphic);
}

}  // namespace
