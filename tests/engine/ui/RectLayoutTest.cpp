// Layout rectangles and canvas scaling.

#include <cmath>

#include "UiTestSupport.h"

namespace engine::ui::test {
namespace {

struct RectCase {
    const char* name;
    // Size is added to the span between the anchors, so it is the full size only where both
    // anchors meet. Position moves the pivot away from its place within that span.
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;  // canvas units; the parent is (10, 20, 200, 100)
};

class RectCases : public UiTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectCases, ElementLiesWhereItsRectangleSays) {
    const RectCase& c = GetParam();
    Object* parent = Box("parent", {10, 20, 200, 100});
    Object* child = Element("child", parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
    // No frame runs before the rectangle is read, so it has to be right as soon as the values are
    // set.
    const RectTransform& r = EnsureRect(*child);
    ExpectRect(r.CanvasRect(), c.expected);
    ExpectRect(r.ScreenRect(), {c.expected.x * 2, c.expected.y * 2, c.expected.width * 2, c.expected.height * 2});
    EXPECT_NEAR(r.Size().x, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.Size().y, c.expected.height, 1e-3f);
}

// Take TopRightCornerButton: the parent's top-right corner is (210, 120), the position moves the
// pivot to (186, 68), and the pivot is the child's own top-right corner, so its origin is (186 -
// 36, 68 - 56) = (150, 12). The case names become test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    LayoutRectangle, RectCases,
    ::testing::Values(RectCase{"PointAnchorCentred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {90, 60, 40, 20}},
                      RectCase{"StretchWithZeroSizeFillsParent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {10, 20, 200, 100}},
                      RectCase{"StretchWithNegativeSizeIsInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {20, 25, 180, 90}},
                      RectCase{"TopRightCornerButton", {1, 1}, {1, 1}, {1, 1}, {-24, -52}, {36, 56}, {150, 12, 36, 56}},
                      RectCase{"StretchedAlongBottomEdge", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 140}, {10, 20, 200, 140}},
                      RectCase{"TopLeftWithTopLeftPivot", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {30, 10}, {15, 105, 30, 10}},
                      RectCase{"SeparatePivotRightOfCentre", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {-4, 0}, {31, 31}, {75, 54.5f, 31, 31}},
                      RectCase{"StretchedOffsetByPosition", {0, 0}, {1, 1}, {0, 0}, {7, 3}, {0, 0}, {17, 23, 200, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, NewElementHasTheDefaultRectangleCentredOnItsParent) {
    Object* parent = Box("toast", {100, 100, 144, 44});
    Object* child = CreateElement(engine, "text", parent);
    // The parent's centre is (100 + 72, 100 + 22) = (172, 122). A default element is 100 x 100
    // around it, larger than this parent and not cut to fit.
    ExpectRect(EnsureRect(*child).CanvasRect(), {122, 72, 100, 100});
}

TEST_F(UiTest, ScaleOfAnElementScalesItAndItsChildrenAboutItsPivot) {
    Object* parent = Element("parent", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {40, 20});
    parent->SetLocalScale({2, 2, 1});
    Object* child = Element("child", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The pivot stays at (100, 100) while 40 x 20 doubles to 80 x 40, so the origin moves to (60,
    // 80). The child fills its parent and inherits the scale once, which gives the same rectangle.
    ExpectRect(EnsureRect(*parent).CanvasRect(), {60, 80, 80, 40});
    ExpectRect(EnsureRect(*child).CanvasRect(), {60, 80, 80, 40});
}

TEST_F(UiTest, SetScreenPositionPutsThePivotOnThatPixel) {
    Object* parent = Element("panel", nullptr, {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {151, 0});
    Object* knob = Element("knob", parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, {150, 80}, {70, 70});
    RectTransform& r = EnsureRect(*knob);
    // Gives z a value of its own, to show that SetScreenPosition changes only x and y.
    r.SetAnchoredPosition(Vec3(Vec2(r.anchoredPosition), 3));
    r.SetScreenPosition({321, 654});
    EXPECT_NEAR(r.ScreenPosition().x, 321, 1e-3f);
    EXPECT_NEAR(r.ScreenPosition().y, 654, 1e-3f);
    EXPECT_FLOAT_EQ(r.anchoredPosition.z, 3);
}

TEST_F(UiTest, LayoutWritesTheLocalPositionFromTheRectangle) {
    Object* parent = Box("parent", {10, 20, 200, 100});
    Object* child = Element("child", parent, {1, 1}, {1, 1}, {1, 1}, {-24, -52}, {36, 56});
    EnsureRect(*child).SetAnchoredPosition(Vec3(Vec2(EnsureRect(*child).anchoredPosition), 5));
    // The local position is written during layout, so a frame has to run before it is read.
    Frame();
    // Pivot of the child (its top-right corner) from the parent's pivot (its lower-left corner).
    EXPECT_EQ(child->LocalPosition(), Vec3(176, 48, 5));
}

// ---- Canvas scaling ---------------------------------------------------------------------------

struct ScreenCase {
    int width, height;
    float scale;
    // The canvas size is the screen size divided by the scale, for example 1080 / 2.60957 =
    // 413.861.
    Vec2 canvas;
};

class CanvasScaling : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CanvasScaling, ScaleIsTheSquareRootOfScreenAreaOverReferenceArea) {
    const ScreenCase& c = GetParam();
    // Each case builds its own engine, because the screen size is part of the settings it starts
    // with.
    Engine engine(PhoneSettings(c.width, c.height));
    auto* canvas = CreateCanvas(engine, "Canvas")->GetComponent<Canvas>();
    // The reference is 375 x 812. For 1170 x 2532 the areas give 2962440 / 304500 = 9.7289, whose
    // root is 3.1191. Turning the screen keeps its area, so 1624 x 750 has the same scale as 750 x
    // 1624.
    EXPECT_NEAR(canvas->Scale(), c.scale, 1e-3f);
    EXPECT_NEAR(canvas->Size().x, c.canvas.x, 0.05f);
    EXPECT_NEAR(canvas->Size().y, c.canvas.y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling,
                         ::testing::Values(ScreenCase{750, 1624, 2.0f, {375, 812}}, ScreenCase{1624, 750, 2.0f, {812, 375}},
                                           ScreenCase{1170, 2532, 3.11911f, {375.107f, 811.769f}},
                                           ScreenCase{1080, 1920, 2.60957f, {413.861f, 735.754f}}));

TEST_F(UiTest, CanvasFollowsTheScreenAfterAnOrientationChange) {
    Object* corner = Element("backBtn", nullptr, {0, 1}, {0, 1}, {0, 1}, {20, -52}, {32, 32});
    Frame();
    // From the top edge in pixels: 52 * 2 = 104 down to the button and 32 * 2 = 64 for its height.
    ExpectRect(EnsureRect(*corner).ScreenRect(), {40, 1624 - 104 - 64, 64, 64});

    engine.GetPlatform().SetScreenSize(1624, 750);
    engine.GetPlatform().SetOrientation(ScreenOrientation::LandscapeLeft);
    Frame();
    const Canvas& c = *canvas->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(c.Scale(), 2.0f);
    EXPECT_NEAR(c.Size().x, 812, 1e-3f);
    EXPECT_NEAR(c.Size().y, 375, 1e-3f);
    // The button keeps its distance from the top-left corner; only the screen height in the sum
    // has changed.
    ExpectRect(EnsureRect(*corner).ScreenRect(), {40, 750 - 104 - 64, 64, 64});
    ExpectRect(EnsureRect(*canvas).CanvasRect(), {0, 0, 812, 375});
}

TEST_F(UiTest, MatchWidthAndConstantPixelSizeModes) {
    auto* c = canvas->GetComponent<Canvas>();
    engine.GetPlatform().SetScreenSize(1170, 2532);
    // At 0 only the width sets the scale, and at 1 only the height, so that side of the canvas
    // matches the reference exactly. The new values count at once, without a frame.
    c->matchWidthOrHeight = 0;
    EXPECT_NEAR(c->Scale(), 1170.0f / 375.0f, 1e-4f);
    EXPECT_NEAR(c->Size().x, 375, 1e-3f);
    c->matchWidthOrHeight = 1;
    EXPECT_NEAR(c->Size().y, 812, 1e-3f);
    c->scaleMode = ScaleMode::ConstantPixelSize;
    c->scaleFactor = 3;
    // In this mode the reference size plays no part: 1170 / 3 = 390.
    EXPECT_NEAR(c->Size().x, 390, 1e-3f);
}

}  // namespace
}  // namespace engine::ui::test
