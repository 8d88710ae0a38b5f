// The showcase screen's buttons: the option buttons and their popup, the scale buttons and their
// colours, the effect strip with its switch, and the fire button.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "module/host/ColorUtil.h"

using namespace engine;
using screen_test::Lists;
using screen_test::Loaded;
using screen_test::Model;
using screen_test::ScreenFixture;

namespace {

// White at zero alpha: the colour expected of an unselected strip button and of the popup's
// full-screen background.
const ui::Color CLEAR{1, 1, 1, 0};
// The channels are written as n/255 (110/255 is about 0.431) and compared with EXPECT_EQ, so there
// is no tolerance for a rounded constant on the screen's side.
const ui::Color BLUE{0.0f, 110.0f / 255.0f, 224.0f / 255.0f, 1.0f};

Object* Canvas(ScreenFixture& f) { return f.engine.FindObject("Canvas"); }

// Looks at direct children only and does not ask whether they are active, so closed popups that
// are still under the canvas are counted too.
std::vector<Object*> Named(Object* parent, const std::string& name) {
    std::vector<Object*> out;
    for (const auto& child : parent->Children())
        if (child->Name() == name) out.push_back(child.get());
    return out;
}

}  // namespace

// ---- Option buttons and the popup --------------------------------------------------------------

TEST(ShowcaseButtons, AnOptionButtonOpensThePopupWithItsTitleOrSaysThereIsNoData) {
    // The title is the popup's and not the label on the button: the tray button reads 底盘 but its
    // popup 底座, the wish button 祝福 but its popup 祝福语. The kind is the value the popup's list must
    // carry in its type.
    struct Case {
        const char* button;
        const char* title;
        const char* icon;
        const char* kind;
    };
    const Case cases[] = {{"imageBtn", "视角", "icon_image", "camera"},
                          {"baseBtn", "底座", "icon_effect", "tray"},
                          {"actionBtn", "动作", "icon_action", "action"},
                          {"wishBtn", "祝福语", "icon_effect", "wish"}};
    // Every case builds its own screens. A popup left from an earlier case would stay under the
    // canvas, and the lookups of PopInfo and of the list by type could then find the wrong one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ScreenFixture f;
        // All four lists are filled because a button whose list is absent is hidden after loading
        // and could not be tapped.
        Loaded(f, {.camera = {"c"}, .tray = {"t"}, .action = {"a"}, .wish = {"w"}});
        ASSERT_TRUE(f.Click(c.button));
        EXPECT_TRUE(f.Consts().popupIsShowing);
        Object* panel = Canvas(f)->Find("PopInfo");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_EQ(panel->Find("popTitle/title")->GetComponent<ui::Text>()->text, c.title);
        EXPECT_EQ(panel->Find("popTitle/image")->GetComponent<ui::Image>()->PictureName(), c.icon);
        EXPECT_EQ(f.engine.FindObjectOfType<orvex::GenerateSlidingList>()->type, c.kind);

        // A list emptied since loading gives the toast instead of a popup.
        ScreenFixture g;
        // The lists are full while loading, so the button is shown, and only then is the bean
        // replaced by one without lists. The tap must therefore look at the present bean and not
        // at what was there when the row was laid out.
        Loaded(g, {.camera = {"c"}, .tray = {"t"}, .action = {"a"}, .wish = {"w"}});
        g.Consts().modelDetailBean = Model({});
        ASSERT_TRUE(g.Click(c.button));
        EXPECT_FALSE(g.Consts().popupIsShowing);
        EXPECT_EQ(Canvas(g)->Find("PopInfo"), nullptr);
        // The toast is expected as the canvas's last child, which draws it over everything else.
        // The child count is asserted before its only child is read.
        Object* last = Canvas(g)->GetChild(Canvas(g)->ChildCount() - 1);
        ASSERT_EQ(last->ChildCount(), 1u);
        EXPECT_EQ(last->GetChild(0)->GetComponent<ui::Text>()->text, "暂无数据");
    }
}

TEST(ShowcaseButtons, ThePopupIsASidePanelOverAClearCatcherThatClosesIt) {
    ScreenFixture f;
    // Two kinds are enough here: the camera list for the first popup and the wish list for the one
    // opened at the end.
    Loaded(f, {.camera = {"c1", "c2"}, .wish = {"w"}});
    ASSERT_TRUE(f.Click("imageBtn"));

    // Both pointers are used again after the popup has closed, which works because closing hides
    // the objects and leaves them alive.
    Object* background = Canvas(f)->Find("PopBg");
    Object* panel = Canvas(f)->Find("PopInfo");
    ASSERT_TRUE(background && panel);
    auto* b = background->GetComponent<ui::RectTransform>();
    // Anchors in opposite corners with a zero sizeDelta stretch the background over the whole
    // canvas, whatever its size.
    EXPECT_EQ(b->anchorMin, Vec2(0, 0));
    EXPECT_EQ(b->anchorMax, Vec2(1, 1));
    EXPECT_EQ(b->sizeDelta, Vec2(0, 0));
    EXPECT_EQ(background->GetComponent<ui::Image>()->color, CLEAR);

    const ui::Rect side = panel->GetComponent<ui::RectTransform>()->CanvasRect();
    // The left edge is at 375 - 151 = 224, so a tap with a smaller x falls beside the panel.
    EXPECT_FLOAT_EQ(side.x, 375 - 151);
    EXPECT_FLOAT_EQ(side.width, 151);
    EXPECT_FLOAT_EQ(side.height, 812);
    EXPECT_EQ(panel->GetComponent<ui::Image>()->color, ui::COLOR_BLACK);

    // Canvas y grows upwards: the list runs from 0 to 712, and the 100 above it are left for the
    // title.
    const ui::Rect list = panel->Find("scrollView")->GetComponent<ui::RectTransform>()->CanvasRect();
    EXPECT_FLOAT_EQ(list.y, 0);
    EXPECT_FLOAT_EQ(list.y + list.height, 812 - 100) << "from the bottom to 100 below the top";
    auto* scroll = panel->Find("scrollView")->GetComponent<ui::ScrollRect>();
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_TRUE(scroll->vertical);
    EXPECT_NE(panel->Find("scrollView/Viewport")->GetComponent<ui::Mask>(), nullptr);
    auto* column = panel->Find("scrollView/Viewport/Content")->GetComponent<ui::VerticalLayoutGroup>();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->padding.top, 2);
    EXPECT_EQ(column->spacing, 20);
    EXPECT_EQ(column->childAlignment, ui::Alignment::UpperCenter);

    auto* title = panel->Find("popTitle")->GetComponent<ui::RectTransform>();
    EXPECT_EQ(title->anchorMin, Vec2(0, 1));
    EXPECT_EQ(title->pivot, Vec2(0, 1));
    // Anchor and pivot are both the top-left corner, so this puts the title 23 in from the panel's
    // left edge and 56 below its top.
    EXPECT_EQ(Vec2(title->anchoredPosition), Vec2(23, -56));
    EXPECT_EQ(title->sizeDelta, Vec2(56, 24));
    EXPECT_EQ(panel->Find("popTitle/image")->GetComponent<ui::RectTransform>()->sizeDelta, Vec2(24, 24));
    // The title's name stands right of the icon, as wide as its text (a longer name is not cut).
    auto* name = panel->Find("popTitle/title")->GetComponent<ui::RectTransform>();
    EXPECT_EQ(name->anchorMin, Vec2(0, 0));
    EXPECT_EQ(Vec2(name->anchoredPosition), Vec2(28, 0));
    // The width comes from the text component itself, so the check holds for any title and font;
    // only the height of 24 is fixed.
    EXPECT_NEAR(name->sizeDelta.x, name->Owner().GetComponent<ui::Text>()->PreferredWidth(), 1e-3f);
    EXPECT_EQ(name->sizeDelta.y, 24);

    // A tap beside the panel closes it; the panel is hidden, not destroyed.
    const Vec2 beside{100, 800};
    // x = 100 is well left of the panel's edge at 224. Press and release go into separate frames
    // so that the screen sees a complete tap.
    f.engine.GetInput().QueueTouch(0, TouchPhase::Began, beside);
    f.Frame();
    f.engine.GetInput().QueueTouch(0, TouchPhase::Ended, beside);
    f.Frame();
    EXPECT_FALSE(f.Consts().popupIsShowing);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(background->ActiveSelf());

    // Each opening builds a new panel.
    ASSERT_TRUE(f.Click("wishBtn"));
    // The closed panel still counts, so the second opening gives two. A Find by name could return
    // the hidden one, hence the helper that collects them all.
    EXPECT_EQ(Named(Canvas(f), "PopInfo").size(), 2u);
    EXPECT_TRUE(f.Consts().popupIsShowing);
}

// ---- Scale buttons ----------------------------------------------------------------------------

TEST(ShowcaseButtons, TheTappedScaleLabelTurnsBlueAndResetTurnsAllWhite) {
    ScreenFixture f;
    Loaded(f, {.wish = {"w"}});
    // Builds paths such as mutiplyLine/mutiply_2x/mutiply_2x_text; the spelling has to match the
    // object names exactly.
    auto label = [&](int i) {
        const std::string b = "mutiplyLine/mutiply_" + std::to_string(i) + "x";
        return Canvas(f)->Find(b + "/mutiply_" + std::to_string(i) + "x_text")->GetComponent<ui::Text>()->color;
    };
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(label(i), ui::COLOR_WHITE);
    // The order goes up and then back down, and all four labels are checked after each tap, so a
    // label that fails to turn white again is caught. The last tap leaves 1X blue, which gives the
    // reset something to undo.
    for (int tapped : {2, 4, 1}) {
        ASSERT_TRUE(f.Click("mutiply_" + std::to_string(tapped) + "x"));
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(label(i), i == tapped ? BLUE : ui::COLOR_WHITE) << tapped << " " << i;
    }
    ASSERT_TRUE(f.Click("resetBtn"));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(label(i), ui::COLOR_WHITE);
}

// ---- Effect strip -----------------------------------------------------------------------------

namespace {

// Starts from a loaded screen with three hidden effects under one model, hands them to AddButtons
// and runs a frame, so that a test begins with the strip filled and laid out.
struct EffectFixture : ScreenFixture {
    EffectFixture() {
        Loaded(*this, {.wish = {"w"}});
        Object* model = engine.CreateObject("model");
        for (int i = 0; i < 3; ++i) {
            Object* effect = engine.CreateObject("Effect" + std::to_string(i), model);
            // All effects start hidden, so whatever Shown reports as true was switched on by a
            // tap.
            effect->SetActive(false);
            effects.push_back(effect->GetHandle());
        }
        Screen().AddButtons(effects);
        Frame();
    }
    Object* Content() { return Canvas(*this)->Find("effectList/viewport_eff/Content_eff"); }
    // Positions count from 0 while button names count from 1: button2 shows up here as the second
    // entry, index 1.
    std::vector<bool> Shown() {
        std::vector<bool> out;
        for (auto& e : effects) out.push_back(e->ActiveSelf());
        return out;
    }
    // Takes the number in the button's name, from 1. Background and text must change together:
    // white with black text, or clear with white text. Any other mix records a failure, and the
    // answer then follows the background alone.
    bool Selected(int i) {
        Object* button = Content()->Find("button" + std::to_string(i));
        const ui::Color bg = button->GetComponent<ui::Image>()->color;
        const ui::Color fg = button->Find("Text" + std::to_string(i))->GetComponent<ui::Text>()->color;
        EXPECT_TRUE((bg == ui::COLOR_WHITE && fg == ui::COLOR_BLACK) || (bg == CLEAR && fg == ui::COLOR_WHITE))
            << "button" << i << " is drawn half selected";
        return bg == ui::COLOR_WHITE;
    }
    // Kept in the order given to AddButtons, so button n switches effects[n - 1].
    std::vector<Handle<Object>> effects;
};

}  // namespace

TEST(ShowcaseEffects, OneClearButtonPerEffectInOrder) {
    EffectFixture f;
    Object* content = f.Content();
    ASSERT_EQ(content->ChildCount(), 3u);
    for (int i = 1; i <= 3; ++i) {
        Object* button = content->GetChild(static_cast<size_t>(i - 1));
        EXPECT_EQ(button->Name(), "button" + std::to_string(i));
        EXPECT_EQ(button->GetComponent<ui::Image>()->PictureName(), "bc_white");
        EXPECT_EQ(button->GetComponent<ui::Image>()->color, CLEAR);
        EXPECT_EQ(button->GetComponent<ui::RectTransform>()->Size(), Vec2(50, 24));
        auto* text = button->Find("Text" + std::to_string(i))->GetComponent<ui::Text>();
        EXPECT_EQ(text->text, "特效" + std::to_string(i));
        EXPECT_EQ(text->color, ui::COLOR_WHITE);
        EXPECT_EQ(text->fontStyle, ui::FontStyle::Bold);
        EXPECT_EQ(button->Find("Text" + std::to_string(i))->GetComponent<ui::RectTransform>()->Size(), Vec2(50, 24));
    }
    // Padding 100 on each side, spacing 10: the row is wider than the strip and can be scrolled.
    EXPECT_FLOAT_EQ(content->GetComponent<ui::RectTransform>()->Size().x, 100 + 3 * 50 + 2 * 10 + 100);
    // One step is the button width of 50 plus the spacing of 10.
    EXPECT_FLOAT_EQ(content->Find("button2")->GetComponent<ui::RectTransform>()->CanvasRect().x -
                        content->Find("button1")->GetComponent<ui::RectTransform>()->CanvasRect().x,
                    60);
}

TEST(ShowcaseEffects, ATapShowsOneEffectAndASecondTapOnItHidesIt) {
    EffectFixture f;
    ASSERT_TRUE(f.Click("button2"));
    EXPECT_EQ(f.Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(f.Selected(1));
    EXPECT_TRUE(f.Selected(2));
    // button2 begins one step of 60 to the right of button1, and the content moves left by just
    // that much.
    EXPECT_FLOAT_EQ(f.Content()->GetComponent<ui::RectTransform>()->anchoredPosition.x, -60)
        << "the strip brings the chosen button forward";

    // The same button again: the tap works as a switch, and no effect has to be shown.
    ASSERT_TRUE(f.Click("button2"));
    EXPECT_EQ(f.Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(f.Selected(2));

    // The second tap must hide the effect of the first and also clear its button, not just show
    // its own.
    ASSERT_TRUE(f.Click("button1"));
    ASSERT_TRUE(f.Click("button3"));
    EXPECT_EQ(f.Shown(), (std::vector<bool>{false, false, true})) << "at most one effect at a time";
    EXPECT_FALSE(f.Selected(1));
    EXPECT_TRUE(f.Selected(3));

    // The taps above also have to leave the click sound in the audio source. Source and clip are
    // asserted first because the name is read through both.
    auto* source = f.engine.FindObjectOfType<orvex::OnlineAudioPlayer>()->audioSource.Get();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name, "Sound/click");
}

TEST(ShowcaseEffects, RemovingTheButtonsEmptiesTheStripAndPlacingAgainAddsThemAnew) {
    EffectFixture f;
    // With the fire button added as well, the zero child count below proves that removal clears it
    // along with the effect buttons.
    f.Screen().AddFireworksButton();
    f.Screen().RemoveEffectButtons();
    f.Frame();
    EXPECT_EQ(f.Content()->ChildCount(), 0u);
    EXPECT_TRUE(f.Screen().strip.buttonList.empty());

    // Numbering starts again at button1, and the new button must work on the effect handed over
    // now.
    f.Screen().AddButtons({f.effects[0]});
    f.Frame();
    ASSERT_EQ(f.Content()->ChildCount(), 1u);
    EXPECT_EQ(f.Content()->GetChild(0)->Name(), "button1");
    ASSERT_TRUE(f.Click("button1"));
    EXPECT_TRUE(f.effects[0]->ActiveSelf());
}

TEST(ShowcaseEffects, TheFireButtonJoinsTheStripAndIsDrawnSelectedWhenTapped) {
    EffectFixture f;
    f.Screen().AddFireworksButton();
    f.Frame();
    Object* fire = f.Content()->Find("fireworkbutton");
    ASSERT_NE(fire, nullptr);
    // The three effect buttons hold indexes 0 to 2, so the fire button comes last.
    EXPECT_EQ(fire->SiblingIndex(), 3);
    auto* text = fire->Find("fireworktext")->GetComponent<ui::Text>();
    EXPECT_EQ(text->text, "点火");
    EXPECT_EQ(fire->GetComponent<ui::Image>()->color, CLEAR);
    // It lies beyond the strip's right edge until the strip is scrolled to its end.
    Canvas(f)->Find("effectList")->GetComponent<ui::ScrollRect>()->SetHorizontalNormalizedPosition(1);
    f.Frame();
    ASSERT_TRUE(f.Click("fireworkbutton"));
    // Same colours as a selected effect button, checked directly because Selected builds names of
    // the form button1 and Text1.
    EXPECT_EQ(fire->GetComponent<ui::Image>()->color, ui::COLOR_WHITE);
    EXPECT_EQ(text->color, ui::COLOR_BLACK);
}
