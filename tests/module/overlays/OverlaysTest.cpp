/*
 * Tests the sprite animation by itself and then the loading and countdown overlays. An animation
 * is set up first and begins to work once frames are run, after which its state and the picture on
 * its image are read. For the loading overlay the lifetime of decoded pictures is checked too,
 * with weak pointers that don't keep them alive. Timings allow for the fact that an animation can
 * step only on a screen frame.
 */
#include <gtest/gtest.h>

#include "support/ModuleFixture.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/GameOverlays.h"
#include "module/overlays/UGUISpriteAnimation.h"

using namespace engine;
using orvex::UGUISpriteAnimation;
using testing_support::ModuleFixture;

namespace {

// The pictures carry just a name, numbered from 0, so a test can tell which frame is shown. With n
// of 0 the list is empty.
std::vector<ui::PicturePtr> Frames(int n) {
    std::vector<ui::PicturePtr> out;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_shared<ui::Picture>();
        p->name = "frame" + std::to_string(i);
        out.push_back(p);
    }
    return out;
}

// No frame is run here, so a caller can still set AutoPlay or the end callback before the
// animation starts.
UGUISpriteAnimation* MakeAnimation(ModuleFixture& f, int frames, float fps, bool loop) {
    Object* canvas = ui::CreateCanvas(f.engine, "Canvas");
    Object* obj = orvex::MakeElement(f.engine, "anim", canvas);
    obj->AddComponent<ui::Image>();
    auto* a = obj->AddComponent<UGUISpriteAnimation>();
    a->SpriteFrames = Frames(frames);
    a->FPS = fps;
    a->Loop = loop;
    return a;
}

// ImageSource is not set by MakeAnimation, so run at least one frame before calling this.
std::string Shown(UGUISpriteAnimation* a) { return a->ImageSource->PictureName(); }

}  // namespace

TEST(SpriteAnimation, OnceForwardCallsItsEndOnceAndKeepsTheLastFrame) {
    ModuleFixture f;
    auto* a = MakeAnimation(f, 3, 10, false);
    a->AutoPlay = true;
    int ends = 0;
    double endedAt = -1;
    a->SetFinishCallBack([&] {
        ++ends;
        endedAt = f.engine.Time();
    });
    f.Run(1.0);
    EXPECT_EQ(ends, 1);
    // Three frames at 10 a second take 0.3 s, so the end comes after the last frame has had its
    // time. Each of the three steps may come up to one screen frame late, 3/60 = 0.05 s in all,
    // which the tolerance covers. The rest of the second shows that the callback isn't repeated.
    EXPECT_NEAR(endedAt, 0.3, 0.06);
    EXPECT_EQ(Shown(a), "frame2");
    EXPECT_FALSE(a->IsPlaying);
}

TEST(SpriteAnimation, LoopingBackwardsWrapsFromTheFirstToTheLastFrame) {
    ModuleFixture f;
    auto* a = MakeAnimation(f, 4, 10, true);
    // AutoPlay is off, so this frame lets the component start without playing, and PlayReverse
    // then begins at frame 0.
    f.engine.Frame(1.0 / 60);
    a->PlayReverse();
    // Long enough for one step of 0.1 s but not for two, so the index goes from 0 to 3, the last
    // of four.
    f.Run(0.12);
    EXPECT_EQ(a->mCurFrame, 3);
    EXPECT_EQ(Shown(a), "frame3");
    EXPECT_TRUE(a->IsPlaying);
}

TEST(SpriteAnimation, WithoutFramesShowsNothingAndNeverEnds) {
    ModuleFixture f;
    auto* a = MakeAnimation(f, 0, 10, false);
    // Playing once with a callback set would normally reach an end; with an empty list there must
    // be none.
    a->AutoPlay = true;
    bool ended = false;
    a->SetFinishCallBack([&] { ended = true; });
    f.Run(1.0);
    EXPECT_FALSE(ended);
    EXPECT_EQ(Shown(a), "");
}

TEST(SpriteAnimation, StopAndRewindShowTheFirstFrame) {
    ModuleFixture f;
    auto* a = MakeAnimation(f, 5, 10, true);
    a->AutoPlay = true;
    // A full loop of five frames takes at least 0.5 s, so after 0.35 s the animation has left
    // frame 0 and not yet come round to it again.
    f.Run(0.35);
    EXPECT_NE(a->mCurFrame, 0);
    a->Stop();
    // Stop must put the first frame back on the image at once, since no engine frame is run before
    // this check. The same goes for the state after Rewind.
    EXPECT_EQ(Shown(a), "frame0");
    EXPECT_FALSE(a->IsPlaying);
    a->Rewind();
    EXPECT_TRUE(a->IsPlaying);
    EXPECT_TRUE(a->Foward);
}

// An overlay on a canvas of its own, as a scene builds it.
template <class T>
T* Overlay(ModuleFixture& f, const char* name) {
    Object* canvas = ui::CreateCanvas(f.engine, "Canvas");
    T* overlay = f.engine.CreateObject(name)->AddComponent<T>();
    // The canvas and font are set before any frame is run, so they are in place when the overlay
    // builds its view.
    overlay->parentObj = canvas->GetHandle();
    overlay->textFont = f.engine.System<ui::UiSystem>().GetResources().DefaultFont();
    return overlay;
}

TEST(Overlays, TheLoadingOverlayIsBuiltHiddenAndShowsItsProgress) {
    ModuleFixture f;
    Overlay<orvex::GameLoadScreen>(f, "GameLoadScreen");
    // The first frame builds the view, which stays inactive until it is asked for.
    f.engine.Frame(1.0 / 60);
    auto* load = f.engine.FindObjectOfType<orvex::GameLoadScreen>();
    ASSERT_NE(load, nullptr);
    Object* view = load->gameLoadScreenView.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->ActiveSelf());
    load->ShowGameLoadScreenView();
    load->SetLoadProgressValue("50%");
    f.Run(0.5);
    EXPECT_TRUE(view->ActiveSelf());
    Object* spinner = view->Find("loadView");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetComponent<ui::RectTransform>()->sizeDelta, Vec2(200, 200));
    auto* anim = spinner->GetComponent<UGUISpriteAnimation>();
    EXPECT_EQ(anim->FrameCount(), 14);
    EXPECT_TRUE(anim->Loop);
    EXPECT_TRUE(anim->IsPlaying);
    ASSERT_TRUE(anim->EncodedSpriteFrames);
    // Index 9 holds the tenth picture, so the names count from 1 while the list counts from 0.
    EXPECT_EQ((*anim->EncodedSpriteFrames)[9].name, "game_load010");
    EXPECT_FALSE((*anim->EncodedSpriteFrames)[9].file.empty());
    // The frames are decoded when shown, and a frame shown no longer is let go.
    EXPECT_EQ(Shown(anim).rfind("game_load0", 0), 0u) << Shown(anim);
    // A weak pointer doesn't own the picture, so it expires as soon as the image and the animation
    // have let go of it. A shared pointer here would keep the picture alive and defeat the check.
    std::weak_ptr<const ui::Picture> shown = anim->ImageSource->picture;
    ASSERT_FALSE(shown.expired());
    const std::string shownName = Shown(anim);
    f.Run(0.2);
    EXPECT_NE(Shown(anim), shownName);
    EXPECT_TRUE(shown.expired()) << "only the frame on the image stays decoded";
    EXPECT_EQ(view->Find("loadView/progressInfo")->GetComponent<ui::Text>()->text, "50%");
    // Hidden under the game, it keeps no decoded frame; shown again, the frame it stopped at.
    std::weak_ptr<const ui::Picture> last = anim->ImageSource->picture;
    const std::string lastName = Shown(anim);
    load->HiddenGameLoadScreenView();
    EXPECT_FALSE(view->ActiveSelf());
    // Hiding must release the picture within the call, as no frame is run in between.
    EXPECT_FALSE(anim->ImageSource->picture);
    EXPECT_TRUE(last.expired());
    load->ShowGameLoadScreenView();
    // A frame of zero length lets the animation put its picture back without moving on, so the
    // name can be compared with the one shown before hiding.
    f.engine.Frame(0.0);
    ASSERT_TRUE(anim->ImageSource->picture);
    EXPECT_EQ(Shown(anim), lastName);
}

TEST(Overlays, TwoCountdownsInARowEachGoWhenTheirOwnAnimationEnds) {
    ModuleFixture f;
    Overlay<orvex::GameCountDownScreen>(f, "GameCountDownScreen");
    f.engine.Frame(1.0 / 60);
    auto* countdown = f.engine.FindObjectOfType<orvex::GameCountDownScreen>();
    ASSERT_NE(countdown, nullptr);
    countdown->ShowGameLoadScreenView();
    // The next call replaces this member with the new view, so the first handle has to be copied
    // now.
    Handle<Object> first = countdown->gameCountDownScreenView;
    f.Run(1.0);
    countdown->ShowGameLoadScreenView();
    Handle<Object> second = countdown->gameCountDownScreenView;
    EXPECT_TRUE(first);
    EXPECT_NE(first.Get(), second.Get());
    // 53 frames at 18 a second at 60 frames a second: one frame step every 4 screen frames.
    f.Run(2.7);
    // 53 steps of 4 screen frames make 212 frames, about 3.53 s. The first overlay is now 3.7 s
    // old and the second 2.7 s; had the end closed whichever view the member holds, the second
    // would have gone instead. After 1.2 s more the second is 3.9 s old and must be gone too.
    EXPECT_FALSE(first) << "the first overlay ends first";
    EXPECT_TRUE(second);
    f.Run(1.2);
    EXPECT_FALSE(second);
}
