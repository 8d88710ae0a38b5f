// The showcase screen's elements and their places in portrait and landscape, the option row's
// slots, and the move to the other table when the device turns.

#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace engine;
using screen_test::Lists;
using screen_test::Model;
using screen_test::ScreenFixture;

namespace {

// One element's layout rectangle as the screen's tables give it.
struct Expected {
    // Path below the canvas, with slashes between parent and child names.
    std::string path;
    // Position is compared with anchoredPosition and size with sizeDelta. Where the two anchors
    // differ, size is what is added to the stretched span, so {0, 0} means as large as the parent.
    Vec2 anchorMin, anchorMax, pivot, position, size;
};

// For elements whose pivot equals their anchor. At(TOP_RIGHT, {-24, -52}) thus means that the
// element's own top-right corner lies 24 left of and 52 below the parent's.
Expected At(std::string path, Vec2 anchor, Vec2 position, Vec2 size) { return {path, anchor, anchor, anchor, position, size}; }
// For elements fixed to one point of the parent by a different point of their own, such as the 2X
// button, whose right edge hangs on the bar's centre.
Expected At(std::string path, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) { return {path, anchor, anchor, pivot, position, size}; }

// The ASSERT checks leave only this function: a missing element skips the remaining rows of the
// table, and the calling test goes on. They also require the function to return void.
void ExpectRects(ScreenFixture& f, const std::vector<Expected>& table, const char* orientation) {
    for (const Expected& e : table) {
        Object* o = f.engine.FindObject("Canvas") ? f.engine.FindObject("Canvas")->Find(e.path) : nullptr;
        ASSERT_NE(o, nullptr) << e.path;
        auto* r = o->GetComponent<ui::RectTransform>();
        ASSERT_NE(r, nullptr) << e.path;
        // The trace names orientation and element for the plain comparisons below; the null checks
        // above print the path themselves.
        SCOPED_TRACE(std::string(orientation) + " " + e.path);
        EXPECT_EQ(r->anchorMin, e.anchorMin);
        EXPECT_EQ(r->anchorMax, e.anchorMax);
        EXPECT_EQ(r->pivot, e.pivot);
        EXPECT_EQ(Vec2(r->anchoredPosition), e.position);
        EXPECT_EQ(r->sizeDelta, e.size);
    }
}

const Vec2 TOP_RIGHT{1, 1};

// The option buttons are 36 wide and 60 apart, so the gap between two is 24. On the scale bar of
// 163, the circles of 31 span 8 to 39, 46.5 to 77.5, 85.5 to 116.5 and 124 to 155, which leaves
// nearly equal gaps.
std::vector<Expected> PortraitTable() {
    std::vector<Expected> t = {
        At("imageBtn", TOP_RIGHT, {-24, -52}, {36, 56}),
        At("baseBtn", TOP_RIGHT, {-84, -52}, {36, 56}),
        At("actionBtn", TOP_RIGHT, {-144, -52}, {36, 56}),
        At("wishBtn", TOP_RIGHT, {-204, -52}, {36, 56}),
        At("backBtn", {0, 1}, {20, -52}, {32, 32}),
        At("photoBtn", {0, 0}, {46, 58}, {36, 56}),
        At("resetBtn", {1, 0}, {-46, 58}, {36, 56}),
        At("mutiplyLine", {0.5f, 0}, {0, 62}, {163, 47}),
        At("mutiplyLine/mutiply_1x", {0, 0.5f}, {8, 0}, {31, 31}),
        At("mutiplyLine/mutiply_2x", {0.5f, 0.5f}, {1, 0.5f}, {-4, 0}, {31, 31}),
        At("mutiplyLine/mutiply_3x", {0.5f, 0.5f}, {0, 0.5f}, {4, 0}, {31, 31}),
        At("mutiplyLine/mutiply_4x", {1, 0.5f}, {-8, 0}, {31, 31}),
        At("effectList", {0.5f, 0}, {0.5f, 0.5f}, {0, 140}, {250, 30}),
    };
    // Each row holds a button, its icon and its label; the names inside do not all follow the
    // button's, as with the text_image of wishBtn.
    const char* icons[][3] = {{"imageBtn", "image_image", "image_text"},    {"baseBtn", "base_image", "base_text"},
                              {"actionBtn", "action_image", "action_text"}, {"wishBtn", "text_image", "text_text"},
                              {"photoBtn", "photo_image", "photo_text"},    {"resetBtn", "reset_image", "reset_text"}};
    for (auto& row : icons) {
        // The icon hangs from the button's top and the label stands on its bottom: 36 + 20 fills
        // the height of 56 exactly.
        t.push_back(At(std::string(row[0]) + "/" + row[1], {0.5f, 1}, {0, 0}, {36, 36}));
        t.push_back(At(std::string(row[0]) + "/" + row[2], {0.5f, 0}, {0, 0}, {36, 20}));
    }
    return t;
}

// Here the option buttons are 66 wide and 106 apart, a gap of 40. The reset button moves from the
// right corner to the left, beside the photo button, because the upright scale bar takes the right
// edge. That bar keeps the portrait measures with the axes swapped, 1X at the top and 4X at the
// bottom.
std::vector<Expected> LandscapeTable() {
    std::vector<Expected> t = {
        At("imageBtn", TOP_RIGHT, {-40, -36}, {66, 36}),
        At("baseBtn", TOP_RIGHT, {-146, -36}, {66, 36}),
        At("actionBtn", TOP_RIGHT, {-252, -36}, {66, 36}),
        At("wishBtn", TOP_RIGHT, {-358, -36}, {66, 36}),
        At("backBtn", {0, 1}, {20, -40}, {32, 32}),
        At("photoBtn", {0, 0}, {24, 28}, {66, 36}),
        At("resetBtn", {0, 0}, {124, 28}, {66, 36}),
        At("mutiplyLine", {1, 0}, {-40, 28}, {47, 163}),
        At("mutiplyLine/mutiply_1x", {0.5f, 1}, {0, -8}, {31, 31}),
        At("mutiplyLine/mutiply_2x", {0.5f, 0.5f}, {0.5f, 0}, {0, 4}, {31, 31}),
        At("mutiplyLine/mutiply_3x", {0.5f, 0.5f}, {0.5f, 1}, {0, -4}, {31, 31}),
        At("mutiplyLine/mutiply_4x", {0.5f, 0}, {0, 8}, {31, 31}),
        At("effectList", {0.5f, 0}, {0.5f, 0}, {0, 30}, {250, 30}),
    };
    const char* icons[][3] = {{"imageBtn", "image_image", "image_text"},    {"baseBtn", "base_image", "base_text"},
                              {"actionBtn", "action_image", "action_text"}, {"wishBtn", "text_image", "text_text"},
                              {"photoBtn", "photo_image", "photo_text"},    {"resetBtn", "reset_image", "reset_text"}};
    for (auto& row : icons) {
        // Icon and label now stand side by side: 36 from the left and 28 from the right leave 2
        // free in the width of 66.
        t.push_back(At(std::string(row[0]) + "/" + row[1], {0, 0}, {0, 0}, {36, 36}));
        t.push_back(At(std::string(row[0]) + "/" + row[2], {1, 0}, {0, 0}, {28, 36}));
    }
    return t;
}

// Elements that keep one place in both orientations.
std::vector<Expected> FixedTable() {
    // The stretched elements are written out in full, since At gives both anchors the same value.
    // The cover, for example, spans the screen's width and is 140 high from the bottom edge, and
    // the slider is placed 60 below the cover's top.
    return {
        {"loadScreen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
        At("loadScreen/earth", {0.5f, 0.5f}, {0, 50}, {351, 300}),
        {"loadScreen/cover", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 140}},
        At("loadScreen/cover/slider", {0.5f, 1}, {0, -60}, {328, 6}),
        At("loadScreen/cover/waitText", {0, 1}, {24, -29}, {70, 20}),
        At("loadScreen/cover/sliderText", {1, 1}, {-24, -24}, {100, 25}),
        {"effectList/viewport_eff", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
    };
}

// A missing object or image gives a text that matches no picture name, so the comparison fails
// with a readable message instead of a null access. The canvas itself has to exist.
std::string Picture(ScreenFixture& f, const std::string& path) {
    Object* o = f.engine.FindObject("Canvas")->Find(path);
    auto* image = o ? o->GetComponent<ui::Image>() : nullptr;
    return image ? image->PictureName() : "<no image>";
}

}  // namespace

TEST(ShowcaseScreenLayout, EveryElementSitsWhereThePortraitTableSays) {
    // The fixture starts in portrait unless told otherwise.
    ScreenFixture f;
    ExpectRects(f, PortraitTable(), "portrait");
    ExpectRects(f, FixedTable(), "portrait");
    EXPECT_EQ(Picture(f, "mutiplyLine"), "bc_square_v");

    // The rectangles on the canvas: the first slot touches the top-right margins.
    const ui::Rect first = f.Rect("imageBtn")->CanvasRect();
    // The right edge is at 351 and the top edge at 760, since canvas y grows upwards. This checks
    // the computed rectangle, not just the stored anchors and offsets.
    EXPECT_FLOAT_EQ(first.x + first.width, 375 - 24);
    EXPECT_FLOAT_EQ(first.y + first.height, 812 - 52);
}

TEST(ShowcaseScreenLayout, EveryElementSitsWhereTheLandscapeTableSays) {
    // The screen is built in landscape and never turned, so this covers the first layout and not
    // the change of tables.
    ScreenFixture f(PlatformKind::Other, ScreenOrientation::LandscapeLeft);
    ExpectRects(f, LandscapeTable(), "landscape");
    ExpectRects(f, FixedTable(), "landscape");
    EXPECT_EQ(Picture(f, "mutiplyLine"), "bc_square_h");
    const ui::Rect bar = f.Rect("mutiplyLine")->CanvasRect();
    // The canvas is now 812 wide, and the bar ends 40 before its right edge.
    EXPECT_FLOAT_EQ(bar.x + bar.width, 812 - 40);
    EXPECT_FLOAT_EQ(bar.height, 163) << "the scale bar stands upright in landscape";
}

TEST(ShowcaseScreenLayout, TurningTheDeviceMovesEveryElementInTheNextFrame) {
    ScreenFixture f;
    // Starting from portrait, each turn crosses between the two tables, and both variants of each
    // are visited. A turn that did nothing would leave the wrong table in place and fail.
    const ScreenOrientation turns[] = {ScreenOrientation::LandscapeRight, ScreenOrientation::PortraitUpsideDown,
                                       ScreenOrientation::LandscapeLeft, ScreenOrientation::Portrait};
    for (ScreenOrientation o : turns) {
        f.Turn(o);
        // Exactly one frame: a layout that arrived later would fail here.
        f.Frame();
        const bool landscape = o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
        ExpectRects(f, landscape ? LandscapeTable() : PortraitTable(), ScreenOrientationName(o));
        EXPECT_EQ(Picture(f, "mutiplyLine"), landscape ? "bc_square_h" : "bc_square_v");
    }
}

TEST(ShowcaseScreenLayout, AnUnknownOrFlatOrientationKeepsTheLastLayout) {
    // Starts in landscape on purpose: with portrait, a screen that fell back to its default layout
    // would pass unnoticed.
    ScreenFixture f(PlatformKind::Other, ScreenOrientation::LandscapeLeft);
    for (ScreenOrientation o : {ScreenOrientation::FaceUp, ScreenOrientation::FaceDown, ScreenOrientation::Unknown}) {
        f.engine.GetPlatform().SetOrientation(o);
        f.Frame();
        ExpectRects(f, LandscapeTable(), ScreenOrientationName(o));
    }
}

TEST(ShowcaseScreenLayout, ElementsInDrawingOrderWithTheirPicturesTextsAndLayers) {
    ScreenFixture f;
    // Later ones are drawn over earlier ones: the loading screen over the buttons, the back button
    // over the loading screen.
    const std::vector<std::string> order = {"imageBtn", "photoBtn",    "resetBtn",   "baseBtn",    "actionBtn",
                                            "wishBtn",  "mutiplyLine", "effectList", "loadScreen", "backBtn"};
    Object* canvas = f.engine.FindObject("Canvas");
    // The exact count also catches an extra element, and it keeps the GetChild calls below within
    // range.
    ASSERT_EQ(canvas->ChildCount(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(canvas->GetChild(i)->Name(), order[i]);

    // A null picture or text means that this aspect is not checked for the element, not that it
    // has to be absent.
    struct Look {
        const char* path;
        const char* picture;
        const char* text;
    };
    const Look looks[] = {
        {"imageBtn/image_image", "icon_image", nullptr},
        {"imageBtn/image_text", nullptr, "视角"},
        {"photoBtn/photo_image", "icon_photo", nullptr},
        {"photoBtn/photo_text", nullptr, "拍照"},
        {"resetBtn/reset_image", "icon_reset", nullptr},
        {"resetBtn/reset_text", nullptr, "重置"},
        {"baseBtn/base_image", "icon_effect", nullptr},
        {"baseBtn/base_text", nullptr, "底盘"},
        {"actionBtn/action_image", "icon_action", nullptr},
        {"actionBtn/action_text", nullptr, "动作"},
        {"wishBtn/text_image", "icon_effect", nullptr},
        {"wishBtn/text_text", nullptr, "祝福"},
        {"backBtn", "icon_back", nullptr},
        {"loadScreen", "background_screen", nullptr},
        {"loadScreen/earth", "image_screen", nullptr},
        {"loadScreen/cover", "cover", nullptr},
        {"loadScreen/cover/slider/Background", "slider_background", nullptr},
        {"loadScreen/cover/slider/Fill Area/Fill", "slider_fill", nullptr},
        {"loadScreen/cover/waitText", nullptr, "正在加载..."},
    };
    for (const Look& look : looks) {
        Object* o = canvas->Find(look.path);
        ASSERT_NE(o, nullptr) << look.path;
        if (look.picture) {
            EXPECT_EQ(Picture(f, look.path), look.picture) << look.path;
        }
        if (look.text) {
            auto* text = o->GetComponent<ui::Text>();
            ASSERT_NE(text, nullptr) << look.path;
            EXPECT_EQ(text->text, look.text);
            EXPECT_EQ(text->fontSize, 14) << look.path;
        }
    }
    // The scale labels differ from the other texts: size 12 and bold instead of 14.
    for (int i = 1; i <= 4; ++i) {
        const std::string button = "mutiplyLine/mutiply_" + std::to_string(i) + "x";
        EXPECT_EQ(Picture(f, button), "bc_circle");
        auto* label = canvas->Find(button + "/mutiply_" + std::to_string(i) + "x_text")->GetComponent<ui::Text>();
        EXPECT_EQ(label->text, std::to_string(i) + "X");
        EXPECT_EQ(label->fontSize, 12);
        EXPECT_EQ(label->fontStyle, ui::FontStyle::Bold);
    }
    auto* wait = canvas->Find("loadScreen/cover/waitText")->GetComponent<ui::Text>();
    EXPECT_EQ(wait->alignment, ui::Alignment::MiddleLeft);
    EXPECT_EQ(wait->fontStyle, ui::FontStyle::Normal);
    auto* percent = canvas->Find("loadScreen/cover/sliderText")->GetComponent<ui::Text>();
    EXPECT_EQ(percent->alignment, ui::Alignment::MiddleRight);
    EXPECT_EQ(percent->fontSize, 18);
    // With its handle hidden, the slider shows only its background and fill, as a progress bar.
    EXPECT_FALSE(canvas->Find("loadScreen/cover/slider/Handle Slide Area/Handle")->ActiveInHierarchy());

    for (const char* top : {"imageBtn", "photoBtn", "resetBtn", "baseBtn", "actionBtn", "wishBtn", "mutiplyLine", "backBtn"})
        EXPECT_EQ(canvas->Find(top)->layer, ui::UI_LAYER) << top;

    // The effect strip scrolls sideways only, over a mask that is not drawn.
    auto* scroll = canvas->Find("effectList")->GetComponent<ui::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
    // The mask needs an image to cut the buttons to the strip's area; its black must not appear,
    // hence showMaskGraphic is false.
    Object* viewport = canvas->Find("effectList/viewport_eff");
    EXPECT_FALSE(viewport->GetComponent<ui::Mask>()->showMaskGraphic);
    EXPECT_EQ(viewport->GetComponent<ui::Image>()->color, ui::COLOR_BLACK);
    auto* row = canvas->Find("effectList/viewport_eff/Content_eff")->GetComponent<ui::HorizontalLayoutGroup>();
    ASSERT_NE(row, nullptr);
    // The paddings of 3 above and below fit the strip's height of 30 around buttons 24 high. The
    // wide side paddings make even a short row wider than the strip of 250: three buttons already
    // take 370.
    EXPECT_EQ(row->padding.left, 100);
    EXPECT_EQ(row->padding.right, 100);
    EXPECT_EQ(row->padding.top, 3);
    EXPECT_EQ(row->padding.bottom, 3);
    EXPECT_EQ(row->spacing, 10);
    EXPECT_EQ(row->childAlignment, ui::Alignment::UpperLeft);
}

// ---- The option row ---------------------------------------------------------------------------

namespace {

struct RowCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // The model's option lists, from which the test also works out which buttons are to be
    // visible.
    Lists lists;
    // Slot of camera, tray, action and wish; -1: hidden, at (0, 0).
    int slots[4];
};

// A missing kind leaves no gap: without trays the action button moves up from slot 2 to 1 and the
// wish button from 3 to 2.
const RowCase ROW_CASES[] = {
    {"AllFourKinds", {.camera = {"c"}, .tray = {"t"}, .action = {"a"}, .wish = {"w"}}, {0, 1, 2, 3}},
    {"NoTrays", {.camera = {"c"}, .action = {"a"}, .wish = {"w"}}, {0, -1, 1, 2}},
    {"ActionsAndWishesOnly", {.action = {"a", "b"}, .wish = {"w"}}, {-1, -1, 0, 1}},
    {"OnlyWishes", {.wish = {"w"}}, {-1, -1, -1, 0}},
    {"EmptyListsCountAsAbsent", {.camera = {"c"}, .trayEmpty = true, .actionEmpty = true, .wish = {"w"}}, {0, -1, -1, 1}},
    // The wish button always takes the slot after the others; without wishes it is hidden there.
    {"NoWishes", {.camera = {"c"}, .tray = {"t"}, .action = {"a"}}, {0, 1, 2, 3}},
};

// Holds no screen of its own, because the test builds a new one for each orientation.
class OptionRow : public testing::TestWithParam<RowCase> {};

}  // namespace

TEST_P(OptionRow, ButtonsTakeTheirSlotsAfterLoading) {
    const RowCase& c = GetParam();
    const char* buttons[] = {"imageBtn", "baseBtn", "actionBtn", "wishBtn"};
    const Lists& l = c.lists;
    // Visibility follows the lists and not the slots. The two differ in NoWishes, where the wish
    // button has slot 3 but is hidden. The trayEmpty and actionEmpty flags leave the vectors here
    // empty, so those kinds count as absent too.
    const bool present[] = {!l.camera.empty(), !l.tray.empty(), !l.action.empty(), !l.wish.empty()};
    for (ScreenOrientation o : {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft}) {
        // A new screen per orientation, since a button once removed does not come back on the same
        // screen.
        ScreenFixture f(PlatformKind::Other, o);
        // The bean has to be in place before HiddenLoadScreen, which arranges the row from its
        // lists.
        f.Consts().modelDetailBean = Model(c.lists);
        f.Screen().HiddenLoadScreen();
        f.Frame();
        const bool landscape = o == ScreenOrientation::LandscapeLeft;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(buttons[i]) + (landscape ? " landscape" : " portrait"));
            Object* button = f.engine.FindObject("Canvas")->Find(buttons[i]);
            auto* r = button->GetComponent<ui::RectTransform>();
            EXPECT_EQ(button->ActiveSelf(), present[i]);
            const int slot = c.slots[i];
            // Slot 2 gives x = -24 - 120 = -144 in portrait and -40 - 212 = -252 in landscape, the
            // same places as actionBtn has in the full tables.
            const Vec2 expected = slot < 0 ? Vec2(0, 0) : landscape ? Vec2(-40 - 106 * slot, -36) : Vec2(-24 - 60 * slot, -52);
            EXPECT_EQ(Vec2(r->anchoredPosition), expected);
        }
        const orvex::CanvasScript& s = f.Screen();
        // The screen's own flags must agree with what is visible.
        EXPECT_EQ(s.buttons.haveImage, present[0]);
        EXPECT_EQ(s.buttons.haveTray, present[1]);
        EXPECT_EQ(s.buttons.haveAction, present[2]);
        EXPECT_EQ(s.buttons.haveWish, present[3]);
    }
}

// The generator puts the case's name into the test's name in place of a running number, so a
// failure shows which set of lists it concerns.
INSTANTIATE_TEST_SUITE_P(ShowcaseScreen, OptionRow, testing::ValuesIn(ROW_CASES),
                         [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(ShowcaseScreenLayout, AButtonOnceRemovedStaysRemovedWhenListsAppearLater) {
    ScreenFixture f;
    // Without camera and tray lists, the first call removes their buttons and gives the action
    // button slot 0.
    f.Consts().modelDetailBean = Model({.action = {"a"}, .wish = {"w"}});
    f.Screen().HiddenLoadScreen();
    f.Consts().modelDetailBean = Model({.camera = {"c"}, .tray = {"t"}, .action = {"a"}, .wish = {"w"}});
    // The second call sees all four lists, but the removal made by the first one has to hold.
    f.Screen().HiddenLoadScreen();
    f.Frame();
    EXPECT_FALSE(f.engine.FindObject("Canvas")->Find("imageBtn")->ActiveSelf());
    EXPECT_FALSE(f.Screen().buttons.haveImage);
    // Still slot 0. Had the camera and tray buttons come back, the action button would stand in
    // slot 2, at x = -144.
    EXPECT_EQ(Vec2(f.Rect("actionBtn")->anchoredPosition), Vec2(-24, -52));
}
