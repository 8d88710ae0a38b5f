// The world screen's corner buttons, settings and exit dialog in a loaded park.

#include "WorldFixture.h"

using namespace world_test;

namespace {

struct Screen : WorldFixture {
    // The fixture's base constructor has already built the module, so the park can be entered
    // here. When this returns, the start delay and the camera flights are over.
    Screen() { EnterFirstPark(); }
};

}  // namespace

TEST(WorldScreen, BackClosesTheBigMapFirstAndThenAsksBeforeLeaving) {
    Screen f;
    f.Click("m_miniMap");
    EXPECT_TRUE(f.screen->maps.isMaxMap);
    EXPECT_TRUE(f.Shown("m_maxMap"));
    EXPECT_FALSE(f.Shown("m_miniMap"));
    f.Click("m_back");
    EXPECT_FALSE(f.screen->maps.isMaxMap);
    EXPECT_FALSE(f.Shown("ExitScreen"));
    f.Click("m_back");
    EXPECT_TRUE(f.Shown("ExitScreen"));
    // The dark area and "取消" both close the dialog without leaving.
    f.Click("ExitScreen");
    EXPECT_FALSE(f.Shown("ExitScreen"));
    f.Click("m_back");
    f.Click("ExitCancel");
    EXPECT_FALSE(f.Shown("ExitScreen"));
    EXPECT_NE(f.State().WWmodel.Get(), nullptr);

    // "退出" while the selection is up does nothing.
    f.Click("m_back");
    f.Click("ExitConfirm");
    ASSERT_TRUE(f.Shown("SelectingScreen"));
    f.ChooseAndWaitForWorld();
    // Comparing with the pointer taken beforehand, and not just with null, also catches the world
    // being replaced by another one.
    Object* world = f.State().WWmodel.Get();
    f.screen->ShowSelecting();
    f.screen->ExitAction();
    EXPECT_EQ(f.State().WWmodel.Get(), world);
}

TEST(WorldScreen, TheSoundButtonSetsOnlyTheScreensOwnVolume) {
    Screen f;
    // The footsteps play from a source of their own. Its volume is read before the first click, so
    // the last check shows that neither muting nor unmuting reached it.
    AudioSource* footsteps = f.joystick->m_audioSource.Get();
    const float footstepVolume = footsteps->volume;
    f.Click("m_sound");
    EXPECT_EQ(f.screen->settings.audioSource->volume, 0.0f);
    EXPECT_EQ(f.Picture("m_sound"), "WorldWindow/ww_voice_off");
    f.Click("m_sound");
    EXPECT_EQ(f.screen->settings.audioSource->volume, 0.5f);
    EXPECT_EQ(f.Picture("m_sound"), "WorldWindow/ww_voice_on");
    EXPECT_EQ(footsteps->volume, footstepVolume);
}

TEST(WorldScreen, SettingsSwitchThePointsAndTheViewAndBothComeBackAfterLeaving) {
    Screen f;
    f.Click("m_setting");
    ASSERT_TRUE(f.Shown("SettingScreen"));
    EXPECT_EQ(f.Picture("ThirdPersonDot"), "WorldWindow/ww_choose_on");
    f.Click("LabelShow");
    EXPECT_FALSE(f.screen->settings.showLabel);
    EXPECT_EQ(f.Picture("LabelSwitch"), "WorldWindow/ww_switch_off");
    f.Frame();
    EXPECT_FALSE(f.Shown("label_quest_eiffel"));
    f.Click("FirstPerson");
    EXPECT_FALSE(f.camera->follow.isThree);
    EXPECT_EQ(f.Picture("FirstPersonDot"), "WorldWindow/ww_choose_on");
    EXPECT_EQ(f.Picture("ThirdPersonDot"), "WorldWindow/ww_choose_off");
    f.Frame();
    // In first person the camera sits 2.5 above the explorer's position, within 0.01 on each axis.
    EXPECT_TRUE(Near(f.MainCamera()->Position(), f.Explorer()->Position() + Vec3(0, 2.5f, 0), 0.01f));
    // A tap beside the panel closes it.
    f.Click("SettingBackground");
    EXPECT_FALSE(f.Shown("SettingScreen"));

    f.Click("m_back");
    f.Click("ExitConfirm");
    f.ChooseAndWaitForWorld();
    // ChooseAndWaitForWorld returns as soon as the new world exists, before the start delay has
    // run. The marker list can therefore still be expected empty, while the view and the label
    // switch must already be back at their defaults.
    EXPECT_TRUE(f.camera->follow.isThree);
    EXPECT_TRUE(f.screen->settings.showLabel);
    EXPECT_EQ(f.screen->settings.LabelSwitch->GetComponent<ui::Image>()->PictureName(), "WorldWindow/ww_switch_on");
    EXPECT_TRUE(f.screen->maps.m_labels.empty()) << "the markers went with the park";
}

TEST(WorldScreen, TwoFingersScaleTheOpenBigMap) {
    Screen f;
    f.Click("m_miniMap");
    Object* map = f.screen->maps.m_maxMap.Get();
    const Vec2 centre = ui::EnsureRect(*map).ScreenRect().Center();
    // The argument d is the distance between the fingers, so each stands d / 2 from the centre:
    // 200 puts them at -100 and +100. Spreading them to 250 and then 300 must scale the map from 1
    // to 300 / 200 = 1.5.
    auto at = [&](float d, float side) { return centre + Vec2(side * d * 0.5f, 0.0f); };
    f.engine.GetInput().QueueTouch(0, TouchPhase::Began, at(200, -1));
    f.engine.GetInput().QueueTouch(1, TouchPhase::Began, at(200, 1));
    // Both touches are queued before the frame runs, so the pinch starts with two fingers down and
    // a distance of 200.
    f.Frame();
    for (float d : {250.0f, 300.0f}) {
        f.engine.GetInput().QueueTouch(0, TouchPhase::Moved, at(d, -1));
        f.engine.GetInput().QueueTouch(1, TouchPhase::Moved, at(d, 1));
        f.Frame();
    }
    EXPECT_NEAR(map->LocalScale().x, 1.5f, 1e-3f);
}
