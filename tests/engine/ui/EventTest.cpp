// The event system: pointer-over tests, clicks, drags, and the controls driven by them.

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"

namespace engine::ui::test {
namespace {

// Writes down every finger event it receives.
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
public:
    // With threshold false, UseDragThreshold() lets a drag begin at the first movement; with the
    // default, a short movement is held back and logs nothing.
    explicit Recorder(std::vector<std::string>& log, bool threshold = true) : log(log), threshold(threshold) {}
    void OnPointerDown(const PointerEventData& e) override { Write("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Write("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Write("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Write("begin", e); }
    void OnDrag(const PointerEventData& e) override { Write("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Write("end", e); }
    bool UseDragThreshold() const override { return threshold; }

private:
    // Positions and movements in canvas units (the screen is twice as large).
    void Write(const char* what, const PointerEventData& e) {
        // Event positions arrive in pixels: a finger that goes from (52, 50) to (70, 60) in canvas
        // units gives position (140, 120) and delta (36, 20), logged as "70,60 d18,10". The cast
        // drops fractions toward zero, so touch points in whole canvas units keep the lines exact.
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(e.position.x / 2)) + "," +
                      std::to_string(static_cast<int>(e.position.y / 2)) + " d" + std::to_string(static_cast<int>(e.delta.x / 2)) + "," +
                      std::to_string(static_cast<int>(e.delta.y / 2)));
    }
    // Held by reference and owned by the test, so the vector must outlive any frame in which this
    // component can still receive events.
    std::vector<std::string>& log;
    bool threshold;
};

// ---- Pointer over UI --------------------------------------------------------------------------

TEST_F(UiTest, PointerOverUiRespectsTargetsMasksGroupsAndActiveFlags) {
    // The boxes lie apart from one another, so a point in the table meets one rule at a time and a
    // wrong answer names the rule that broke.
    Box("plain", {0, 0, 50, 50})->AddComponent<Image>();
    Box("noTarget", {100, 0, 50, 50})->AddComponent<Image>()->raycastTarget = false;
    Object* hidden = Box("hidden", {200, 0, 50, 50});
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    Object* passThrough = Box("passThrough", {300, 0, 50, 50});
    passThrough->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Box("inside", {0, 0, 50, 50}, passThrough)->AddComponent<Image>();
    Object* viewport = Box("viewport", {0, 100, 100, 100});
    // The viewport's own image is no target, so a hit inside the mask can come only from the
    // entry.
    viewport->AddComponent<Image>()->raycastTarget = false;
    viewport->AddComponent<Mask>()->showMaskGraphic = false;
    // In canvas units the entry spans x 50 to 200 and y 100 to 150, while the mask ends at x =
    // 100. So (75, 125) hits it, and (150, 125) lies on the entry but is cut off.
    Box("entry", {50, 0, 150, 50}, viewport)->AddComponent<Image>();  // half outside the mask

    struct Case {
        const char* where;
        Vec2 point;
        bool over;
    };
    const std::vector<Case> cases = {
        {"a plain image", {25, 25}, true},
        {"an image that is no target", {125, 25}, false},
        {"an inactive image", {225, 25}, false},
        {"under a pass-through group", {325, 25}, false},
        {"an entry inside its mask", {75, 125}, true},
        {"the entry outside its mask", {150, 125}, false},
        {"nothing", {25, 400}, false},
    };
    // Each case gets its own finger, with the case's index as finger id, so one frame answers the
    // whole table.
    for (size_t i = 0; i < cases.size(); ++i) Touch(static_cast<int>(i), TouchPhase::Began, cases[i].point);
    Frame();
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(Ui().IsPointerOverUI(static_cast<int>(i)), cases[i].over) << cases[i].where;
    EXPECT_FALSE(Ui().IsPointerOverUI(99)) << "a finger that is not down";
}

TEST_F(UiTest, TapThatClosesAPanelStillCountsAsOverTheUi) {
    Object* catcher = Box("PopBg", {0, 0, 375, 812});
    // Alpha 0 makes the catcher invisible, yet it must still take the tap: the colour plays no
    // part in being a target.
    catcher->AddComponent<Image>()->color = {1, 1, 1, 0};
    catcher->AddComponent<Button>()->onClick.AddListener([catcher] { catcher->SetActive(false); });

    // A component that asks during Update, as a scene controller does.
    struct Asker : Component {
        // Points to the test's vector and has no default; the test sets it right after adding the
        // component, before a frame can call Update.
        std::vector<bool>* answers;
        void Update() override {
            for (const auto& t : GetEngine().GetInput().Touches())
                answers->push_back(GetEngine().System<UiSystem>().IsPointerOverUI(t.fingerId));
        }
    };
    std::vector<bool> answers;
    engine.CreateObject("controller")->AddComponent<Asker>()->answers = &answers;
    // No finger is down in this frame, so the loop over the touches adds no answer and the list is
    // still empty when the tap starts.
    Frame();
    Tap({100, 100});
    EXPECT_FALSE(catcher->ActiveSelf());
    // A tap takes two frames and so leaves two answers. The second comes from the frame whose
    // release hides the catcher. It must still be true, or a controller would take the closing tap
    // for one on the scene behind the panel.
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    Tap({100, 100});
    // The catcher is inactive by now, so the same tap meets no UI and adds false for both of its
    // frames.
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, false}));
}

// ---- Clicks -----------------------------------------------------------------------------------

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    int clicksA = 0, clicksB = 0;
    ClickableBox("a", {0, 0, 100, 100}, clicksA);
    ClickableBox("b", {200, 0, 100, 100}, clicksB);
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // press, moves..., release
        int a, b;
    };
    const std::vector<Case> cases = {
        {"press and release on a", {{50, 50}, {60, 60}}, 1, 0},
        {"press on a, release on b", {{50, 50}, {250, 50}}, 0, 0},
        {"press beside, release on a", {{150, 300}, {50, 50}}, 0, 0},
        {"leave a and come back before release", {{50, 50}, {150, 300}, {40, 40}}, 1, 0},
    };
    for (const Case& c : cases) {
        // The counters are shared by all rows, so they restart here and the expected numbers hold
        // for one row alone.
        clicksA = clicksB = 0;
        Touch(0, TouchPhase::Began, c.path.front());
        Frame();
        // Visits only the points between press and release. A path of two points skips the loop;
        // one of three runs it once, for i = 1.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            Touch(0, TouchPhase::Moved, c.path[i]);
            Frame();
        }
        Touch(0, TouchPhase::Ended, c.path.back());
        Frame();
        EXPECT_EQ(clicksA, c.a) << c.what;
        EXPECT_EQ(clicksB, c.b) << c.what;
    }
}

TEST_F(UiTest, ClickRunsInTheFrameTheFingerLiftsAndAlsoForATapWithinOneFrame) {
    int clicks = 0;
    ClickableBox("photoBtn", {0, 0, 100, 100}, clicks);
    Touch(0, TouchPhase::Began, {50, 50});
    Frame();
    EXPECT_EQ(clicks, 0);
    Touch(0, TouchPhase::Ended, {50, 50});
    Frame();
    EXPECT_EQ(clicks, 1);
    // Press and release are both queued before a single frame, as when a quick tap falls between
    // two frames. That frame has to handle both, in this order, or the click is lost.
    Touch(1, TouchPhase::Began, {50, 50});
    Touch(1, TouchPhase::Ended, {50, 50});
    Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ButtonTakesNoClickWhenItOrItsGroupIsNotInteractable) {
    int clicks = 0;
    Button* button = ClickableBox("btn", {0, 0, 100, 100}, clicks);
    button->interactable = false;
    Tap({50, 50});
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    // The group sits on the canvas, above the button. The button's own flag is true again, so the
    // missing click comes from the group alone.
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    Tap({50, 50});
    EXPECT_EQ(clicks, 0);
    canvas->GetComponent<CanvasGroup>()->interactable = true;
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TopmostElementTakesTheTapAndAnIconPassesItToItsButton) {
    int under = 0, over = 0;
    ClickableBox("under", {0, 0, 100, 100}, under);
    // Both boxes cover the same area; the one created later lies on top.
    Button* top = ClickableBox("over", {0, 0, 100, 100}, over);
    // The icon covers 10 to 30 on both axes, so a tap at (15, 15) meets its image first. It has no
    // click handler, and the click goes up to its parent button instead of down to the box
    // beneath.
    Box("icon", {10, 10, 20, 20}, &top->Owner())->AddComponent<Image>();
    Tap({15, 15});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    top->Owner().SetActive(false);
    Tap({15, 15});
    EXPECT_EQ(under, 1);
}

TEST_F(UiTest, ThrowingClickHandlerIsLoggedAndTheFrameGoesOn) {
    int later = 0;
    Button* b = ClickableBox("btn", {0, 0, 100, 100}, later);
    // Removes the counting listener that came with the box, so the throwing one is the only one to
    // run.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([] { throw std::runtime_error("broken handler"); });
    Tap({50, 50});
    EXPECT_TRUE(engine.GetLog().Contains("broken handler"));
    // A tap runs two frames. A count of 2 shows that the frame with the exception was completed
    // and not cut short.
    EXPECT_EQ(engine.FrameCount(), 2);
}

// ---- Drags ------------------------------------------------------------------------------------

TEST_F(UiTest, DragEventsComeInOrderWithPositionAndMovement) {
    std::vector<std::string> log;
    Object* area = Box("touchArea", {0, 0, 200, 200});
    area->AddComponent<Image>();
    area->AddComponent<Recorder>(log);

    Touch(0, TouchPhase::Began, {50, 50});
    Frame();
    Touch(0, TouchPhase::Moved, {52, 50});  // within the threshold: no drag yet
    Frame();
    // Movement is measured from the previous position, not from the press: 70 - 52 = 18. Begin and
    // the first drag come in the same frame with the same numbers, so a handler that only adds up
    // drag deltas misses the 2 units held back before.
    Touch(0, TouchPhase::Moved, {70, 60});
    Frame();
    Frame();  // resting finger: nothing
    Touch(0, TouchPhase::Moved, {80, 55});
    Frame();
    Touch(0, TouchPhase::Ended, {80, 55});
    Frame();
    // The release gives up, click and end in that order. The click comes although the finger has
    // dragged; here one object handles both the press and the drag.
    EXPECT_EQ(log, (std::vector<std::string>{"down 50,50 d0,0", "begin 70,60 d18,10", "drag 70,60 d18,10", "drag 80,55 d10,-5",
                                             "up 80,55 d0,0", "click 80,55 d0,0", "end 80,55 d0,0"}));
}

TEST_F(UiTest, DragWithoutThresholdBeginsAtTheFirstMovement) {
    std::vector<std::string> log;
    Object* area = Box("joystick", {0, 0, 200, 200});
    area->AddComponent<Image>();
    area->AddComponent<Recorder>(log, false);
    Touch(0, TouchPhase::Began, {50, 50});
    Frame();
    // One canvas unit is less than the 2 units that count as within the threshold in the test
    // above, so only the component's own setting can start this drag.
    Touch(0, TouchPhase::Moved, {51, 50});
    Frame();
    // A cancelled touch closes the gesture with up and end but gives no click, though the finger
    // is still over the area.
    Touch(0, TouchPhase::Canceled, {51, 50});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down 50,50 d0,0", "begin 51,50 d1,0", "drag 51,50 d1,0", "up 51,50 d0,0", "end 51,50 d0,0"}));
}

class ScrollTest : public UiTest {
protected:
    // The effect strip: a 250-wide viewport with a 370-wide row of three buttons.
    void SetUp() override {
        Object* strip = Box("effectList", {50, 100, 250, 30});
        scroll = strip->AddComponent<ScrollRect>();
        // Only x scrolls, so the small changes of y in the drags below have no effect on the
        // content.
        scroll->vertical = false;
        Object* viewport = Element("viewport_eff", strip, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        viewport->AddComponent<Image>()->color = COLOR_BLACK;
        viewport->AddComponent<Mask>()->showMaskGraphic = false;
        // Stretched along the viewport's top edge with no extra width, the content starts 250
        // wide. The row and the fitter make it 100 + 3 * 50 + 2 * 10 + 100 = 370, which leaves 370
        // - 250 = 120 units to scroll.
        content = Element("Content_eff", viewport, {0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 30});
        auto* row = content->AddComponent<HorizontalLayoutGroup>();
        row->padding = {.left = 100, .right = 100, .top = 3, .bottom = 3};
        row->spacing = 10;
        content->AddComponent<ContentSizeFitter>()->horizontalFit = FitMode::PreferredSize;
        for (int i = 1; i <= 3; ++i) {
            Object* b = Element("button" + std::to_string(i), content, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {50, 24});
            b->AddComponent<Image>()->color = {1, 1, 1, 0};
            // The three buttons share one counter: the tests check whether a click came, not which
            // button took it.
            b->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        }
        scroll->content = EnsureRect(*content).HandleAs<RectTransform>();
        scroll->viewport = EnsureRect(*viewport).HandleAs<RectTransform>();
        // Lays out the strip once, so the tests start from the fitted width.
        Frame();
    }
    // In canvas units: 50 when scrolled fully to the left, 50 - 120 = -70 when scrolled fully to
    // the right.
    float ContentLeft() { return EnsureRect(*content).CanvasRect().x; }

    ScrollRect* scroll = nullptr;
    Object* content = nullptr;
    int clicks = 0;
};

TEST_F(ScrollTest, DraggingScrollsTheContentClampedAndTakesTheClickAway) {
    EXPECT_NEAR(ContentLeft(), 50, 1e-3f);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0, 1e-4f);

    // Press on the first button (100..150 into the content), drag 60 to the left.
    Touch(0, TouchPhase::Began, {50 + 125, 115});
    Frame();
    Touch(0, TouchPhase::Moved, {50 + 65, 118});
    Frame();
    // The finger went from 175 to 115, and the content follows by the full 60: 50 - 60 = -10. That
    // is half of the 120 units of scroll room.
    EXPECT_NEAR(ContentLeft(), -10, 1e-3f);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 60.0f / 120.0f, 1e-4f);
    EXPECT_TRUE(scroll->IsDragging());
    // Far past the end: clamped at the right edge of the content.
    Touch(0, TouchPhase::Moved, {-200, 118});
    Frame();
    // From the press to x = -200 the finger has moved 375 units, but the content stops after 120.
    EXPECT_NEAR(ContentLeft(), 50 - 120, 1e-3f);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 1, 1e-4f);
    Touch(0, TouchPhase::Ended, {-200, 118});
    Frame();
    EXPECT_FALSE(scroll->IsDragging());
    EXPECT_EQ(clicks, 0);

    // A tap without dragging still clicks a button of the strip (the third is now at 150..200).
    Tap({195, 115});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, NormalizedPositionMovesTheContentAndIsClampedByLayout) {
    std::vector<float> seen;
    scroll->onValueChanged.AddListener([&](Vec2 p) { seen.push_back(p.x); });
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(ContentLeft(), 50 - 60, 1e-3f);
    // Setting the position from code reports the change as well, and just once.
    EXPECT_EQ(seen.size(), 1u);
    const nlohmann::ordered_json dump = DumpUi(engine);
    std::string scrollDump;
    for (const auto& e : dump["elements"])
        if (e["name"] == "effectList") scrollDump = e["scroll"].dump();
    EXPECT_EQ(scrollDump, R"({"x":0.5,"y":0.0})");
    // A position set outside the range comes back inside at the next layout.
    EnsureRect(*content).SetAnchoredPosition(Vec2(500, EnsureRect(*content).anchoredPosition.y));
    Frame();
    EXPECT_NEAR(ContentLeft(), 50, 1e-3f);
    // Content that shrinks below the viewport rests at its pivot's side.
    for (size_t i = content->ChildCount(); i-- > 1;) content->GetChild(i)->SetActive(false);
    scroll->SetHorizontalNormalizedPosition(1);
    Frame();
    // One active button leaves 100 + 50 + 100 = 250, exactly the viewport's width. With no room to
    // scroll, the requested position 1 has no effect: the content stays at 50 and the position
    // reads 0.
    EXPECT_NEAR(EnsureRect(*content).Size().x, 250, 1e-3f);
    EXPECT_NEAR(ContentLeft(), 50, 1e-3f);
    EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 0.0f);
}

TEST_F(UiTest, SliderFollowsTheFingerAndPlacesItsFill) {
    Slider* slider = CreateSlider(engine, "slider", canvas);
    EnsureRect(slider->Owner()).Set({0, 0}, {0, 0}, {0, 0}, {20, 100, 0}, {220, 20});
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Frame();
    // The handle slides over 200 units from x = 30 to 230.
    Touch(0, TouchPhase::Began, {80, 110});
    Frame();
    // The press alone sets the value, without a drag: (80 - 30) / 200 = 0.25.
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-4f);
    // The finger is now outside the slider on both axes, yet the slider goes on following it. (500
    // - 30) / 200 = 2.35 is clamped to 1.
    Touch(0, TouchPhase::Moved, {500, 300});
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    Touch(0, TouchPhase::Ended, {500, 300});
    Frame();
    // One entry per change: lifting the finger where it already was reports nothing.
    EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));

    slider->SetValueWithoutNotify(0.5f);
    Frame();
    EXPECT_EQ(values.size(), 2u);
    // The value is turned into anchors: at 0.5 the fill ends, and the handle begins, at half the
    // width of its parent.
    EXPECT_EQ(slider->fillRect->anchorMax, Vec2(0.5f, 1.0f));
    EXPECT_EQ(slider->handleRect->anchorMin, Vec2(0.5f, 0.0f));
    slider->SetValue(7);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
}

TEST_F(UiTest, FingerStateIsDroppedWithTheScene) {
    std::vector<std::string> log;
    engine.RegisterScene("next", [](Engine&) {});
    Object* area = Box("touchArea", {0, 0, 200, 200});
    area->AddComponent<Image>();
    area->AddComponent<Recorder>(log);
    Touch(0, TouchPhase::Began, {50, 50});
    Frame();
    // The scene goes while finger 0 is still down on the area. The later move and release must not
    // reach the destroyed Recorder, so the log keeps only the press.
    engine.LoadSceneNow("next");
    Touch(0, TouchPhase::Moved, {150, 150});
    Frame();
    Touch(0, TouchPhase::Ended, {150, 150});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down 50,50 d0,0"}));
}

}  // namespace
}  // namespace engine::ui::test
