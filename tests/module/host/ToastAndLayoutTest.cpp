/*
 * Checks small UI helpers: a toast's look, stacking and lifetime, a delayed step on a hidden
 * element, and the choice of layout table by orientation. Time passes just when a test runs
 * frames, so lifetimes are measured by the seconds each test adds up. Objects that are expected to
 * vanish are watched through handles, which turn false once the object is gone.
 */
#include <gtest/gtest.h>

#include "support/ModuleFixture.h"
#include "module/host/UiHelpers.h"

using namespace engine;
using testing_support::ModuleFixture;

namespace {
// An empty component that gives ShowToast and Invoke something to run on, standing in for a real
// screen.
struct Screen : Component {};
}  // namespace

TEST(Toast, BoxAndTextAsTheScreensShowThemAndGoneAfterTwoSeconds) {
    ModuleFixture f;
    Object* canvas = ui::CreateCanvas(f.engine, "Canvas");
    auto* screen = f.engine.CreateObject("screen")->AddComponent<Screen>();
    Object* first = orvex::ShowToast(*screen, *canvas, nullptr, "暂无数据");
    // The handle is taken while the toast exists, because the raw pointer must not be used once
    // the toast has been destroyed.
    Handle<Object> firstHandle = first->GetHandle();
    f.engine.Frame(1.0 / 60);

    auto* rect = first->GetComponent<ui::RectTransform>();
    EXPECT_EQ(rect->sizeDelta, Vec2(144, 44));
    EXPECT_EQ(rect->anchorMin, Vec2(0.5f, 0.5f));
    EXPECT_EQ(first->GetComponent<ui::Image>()->PictureName(), "bc_square_v");
    ASSERT_EQ(first->ChildCount(), 1u);
    auto* text = first->GetChild(0)->GetComponent<ui::Text>();
    EXPECT_EQ(text->text, "暂无数据");
    EXPECT_EQ(text->fontSize, 14);
    EXPECT_EQ(text->color, ui::COLOR_WHITE);
    EXPECT_EQ(text->alignment, ui::Alignment::MiddleCenter);

    f.Run(1.0);
    Object* second = orvex::ShowToast(*screen, *canvas, nullptr, "数据异常");
    Handle<Object> secondHandle = second->GetHandle();
    f.engine.Frame(1.0 / 60);
    // Both toasts lie at the same place, so the sibling order decides which one is seen.
    const ui::Rect a = first->GetComponent<ui::RectTransform>()->CanvasRect();
    const ui::Rect b = second->GetComponent<ui::RectTransform>()->CanvasRect();
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_GT(second->SiblingIndex(), first->SiblingIndex()) << "the newest lies on top";

    f.Run(1.0);
    // The first toast is now about 2.03 s old (two single frames and two runs of 1 s), the second
    // about 1.02 s. The last run of 1.1 s takes the second to about 2.12 s, past its own limit.
    EXPECT_FALSE(firstHandle) << "the first goes 2 s after it was shown";
    EXPECT_TRUE(secondHandle);
    f.Run(1.1);
    EXPECT_FALSE(secondHandle);
}

TEST(DelayedStep, StillRunsOnAnElementHiddenMeanwhile) {
    ModuleFixture f;
    Object* canvas = ui::CreateCanvas(f.engine, "Canvas");
    Object* label = orvex::MakeElement(f.engine, "photo_text", canvas);
    auto* screen = f.engine.CreateObject("screen")->AddComponent<Screen>();
    Handle<Object> target = label->GetHandle();
    // The delay belongs to the screen, which stays active, and not to the label. The lambda holds
    // a handle, so it does nothing if the label has been destroyed by then.
    screen->Invoke(1.0, [target] {
        if (Object* o = target.Get()) o->SetLocalScale(Vec3(2.0f));
    });
    // Hidden after the step was scheduled and before its 1 s is over. The step must still change
    // the scale, and must not make the label visible again.
    label->SetActive(false);
    f.Run(1.1);
    EXPECT_EQ(label->LocalScale(), Vec3(2.0f));
    EXPECT_FALSE(label->ActiveSelf());
}

TEST(LayoutTable, PortraitAndLandscapeTablesAndNoneForOtherStates) {
    using orvex::LayoutTable;
    using orvex::LayoutTableFor;
    EXPECT_EQ(LayoutTableFor(ScreenOrientation::Portrait), LayoutTable::Portrait);
    EXPECT_EQ(LayoutTableFor(ScreenOrientation::PortraitUpsideDown), LayoutTable::Portrait);
    EXPECT_EQ(LayoutTableFor(ScreenOrientation::LandscapeLeft), LayoutTable::Landscape);
    EXPECT_EQ(LayoutTableFor(ScreenOrientation::LandscapeRight), LayoutTable::Landscape);
    // These states name neither portrait nor landscape, so the result is empty and a caller has to
    // check it before using a table.
    for (auto o : {ScreenOrientation::Unknown, ScreenOrientation::FaceUp, ScreenOrientation::FaceDown})
        EXPECT_FALSE(LayoutTableFor(o).has_value());
}
