// Landmarks in a loaded park: the building triggers and their music, the name bar and panels, the
// markers, and the quiz that unlocks a landmark on the development gateway.

#include "WorldFixture.h"

#include "module/world/TriggerController.h"

using namespace world_test;

namespace {

// Outside the building's area: the tests move the explorer back here to count as having left it.
constexpr Vec3 START{0, 0, 0};
constexpr Vec3 IN_EIFFEL_AREA{0, 0, 7.5f};
constexpr Vec3 AT_QUEST{-8, 0, 8};
constexpr Vec3 AT_TRANSMIT{8, 0, 8};

// The first park with the Eiffel tower already discovered by this user, or not.
struct Landmarks : WorldFixture {
    // The order matters. A discovery is recorded and the package is put in the cache before the
    // world is chosen, so that entering the park finds both. The run then covers the start delay,
    // one second, two camera flights and a small margin, so the tests begin once the opening
    // sequence has had its time.
    explicit Landmarks(bool eiffelDiscovered) {
        HandOver();
        if (eiffelDiscovered) Discover("lm0101");
        WriteFile(CacheFile(CacheName(0)), ParkPackage());
        ChooseAndWaitForWorld();
        Run(orvex::WWPlacement::START_DELAY_SECONDS + 1.0 + 2 * orvex::MapCameraController::FLIGHT_SECONDS + 0.1);
    }
    // An empty string stands for no source, no clip or a clip that is not playing, so a match on a
    // clip's name also proves that it is playing.
    std::string Music() {
        AudioSource* source = screen->settings.audioSource.Get();
        return source && source->clip && source->IsPlaying() ? source->clip->name : "";
    }
    // Unlike Music() this does not ask whether the source is playing: the effects are short, and a
    // clip that is still set is reported even after its sound has ended.
    std::string QuizSound() {
        AudioSource* source = screen->quiz.m_audioSource.Get();
        return source && source->clip ? source->clip->name : "";
    }
    std::string Text(const std::string& element) { return testing_support::ElementText(engine, element); }
    bool Marker(const std::string& object) { return Shown("label_" + object); }
    // Answers the question shown: the correct option, or the first wrong one.
    void Answer(bool right) {
        // at() and value() throw when there is no current question or no answer, so a call at the
        // wrong moment fails the test instead of reading past the list. The first entry of the
        // answer list is taken as the correct letter.
        const orvex::LandmarkQuestionBean& q = screen->quiz.QuestList.at(static_cast<size_t>(screen->quiz.nowQuestion));
        const std::string correct = q.answer.value().at(0);
        std::string chosen = correct;
        if (!right)
            for (const char* letter : {"A", "B", "C", "D"})
                if (letter != correct) {
                    // The first letter that differs is enough: with "A" correct this presses B,
                    // with "C" correct it presses A.
                    chosen = letter;
                    break;
                }
        Click("Option" + chosen);
    }
};

}  // namespace

TEST(WorldLandmarks, AnUndiscoveredLandmarkShowsOnlyItsQuestMarker) {
    Landmarks f(false);
    EXPECT_FALSE(f.InWorld("building_eiffel")->ActiveSelf());
    EXPECT_TRUE(f.InWorld("quest_eiffel")->ActiveSelf());
    EXPECT_TRUE(f.screen->maps.finishSet);
    EXPECT_TRUE(f.Explorer()->GetComponent<orvex::TriggerController>()->isSet);
    // The hidden building has its marker as well, so the count does not depend on what is
    // discovered. It is an ASSERT because the next line reads the first entry.
    ASSERT_EQ(f.screen->maps.m_labels.size(), 4u) << "the explorer, the quest marker, the transmit point and the building";
    EXPECT_EQ(f.screen->maps.m_labels[0]->Name(), "label_character");
    EXPECT_EQ(f.Music(), "Sound/ar_background");

    // The building's area is empty while the building is hidden.
    f.PutExplorer(IN_EIFFEL_AREA);
    EXPECT_FALSE(f.Shown("BuildingName"));
    EXPECT_EQ(f.Music(), "Sound/ar_background");
}

TEST(WorldLandmarks, TheBuildingsAreaSwitchesTheMusicAndTheNameBarBothWays) {
    Landmarks f(true);
    EXPECT_TRUE(f.InWorld("building_eiffel")->ActiveSelf());
    EXPECT_FALSE(f.InWorld("quest_eiffel")->ActiveSelf()) << "a discovered landmark's quest marker is hidden";

    f.PutExplorer(IN_EIFFEL_AREA);
    EXPECT_EQ(f.Music(), "Sound/background");
    EXPECT_TRUE(f.Shown("BuildingName"));
    EXPECT_EQ(f.Text("BuildingNameText"), "埃菲尔铁塔");

    // The introduction and the view-mode panel close each other.
    f.Click("introBtn");
    EXPECT_TRUE(f.Shown("Introduce"));
    EXPECT_EQ(f.Text("IntroTitle"), "埃菲尔铁塔");
    const std::string text = f.Text("IntroDetail");
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(text.rfind("\u00A0\u00A0\u00A0\u00A0\u00A0\u00A0\u00A0\u00A0", 0), 0u) << "an indent of eight no-break spaces";
    // A no-break space does not match ' ', so this proves that no ordinary space, where a line
    // could break, is left in the text.
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(f.Picture("introBtnImage"), "WorldWindow/ww_intro_on");
    f.Click("modeBtn");
    EXPECT_FALSE(f.Shown("Introduce"));
    EXPECT_TRUE(f.Shown("AniButtons"));
    // The name itself opens the introduction just as the button does, and it closes the view-mode
    // panel on the way.
    f.Click("BuildingNameText");
    EXPECT_TRUE(f.Shown("Introduce"));
    EXPECT_FALSE(f.Shown("AniButtons"));

    // Leaving the area closes the bar and both panels and brings the roaming music back.
    f.PutExplorer(START);
    EXPECT_EQ(f.Music(), "Sound/ar_background");
    EXPECT_FALSE(f.Shown("BuildingName"));
    EXPECT_FALSE(f.Shown("Introduce"));
    EXPECT_FALSE(f.screen->landmarks.isTrigger);
}

TEST(WorldLandmarks, TheViewModesStartTheCameraToursAndThePanelsStayShutMeanwhile) {
    Landmarks f(true);
    f.PutExplorer(IN_EIFFEL_AREA);
    f.Click("modeBtn");
    f.Click("Ani2");
    // This flag is what the checks below depend on: while it is set, the panels, a second view and
    // the big map are refused.
    EXPECT_TRUE(f.screen->landmarks.isAni);
    EXPECT_EQ(f.Picture("Ani2Icon"), "WorldWindow/ww_xuanzhuan_on");
    f.Click("introBtn");
    EXPECT_FALSE(f.Shown("Introduce")) << "panels stay as they are during a camera animation";
    f.Click("Ani1");
    EXPECT_EQ(f.Picture("Ani1Icon"), "WorldWindow/ww_dingdian_off") << "a second view waits for the first";

    // Markers are hidden and the big map stays shut while the camera moves.
    f.Frame();
    for (const auto& marker : f.screen->maps.m_labels) EXPECT_FALSE(marker->ActiveSelf()) << marker->Name();
    f.Click("m_miniMap");
    EXPECT_FALSE(f.screen->maps.isMaxMap);

    // Long enough for the tour to end by itself; the flag and the icon must both fall back without
    // another click.
    f.Run(13.5);
    EXPECT_FALSE(f.screen->landmarks.isAni);
    EXPECT_EQ(f.Picture("Ani2Icon"), "WorldWindow/ww_xuanzhuan_off");
    f.Click("m_miniMap");
    EXPECT_TRUE(f.screen->maps.isMaxMap);
    // The click sets the map's state, but the markers are brought up to date in the frame loop, so
    // a frame has to pass before they are checked.
    f.Frame();
    EXPECT_TRUE(f.Marker("character"));
    EXPECT_TRUE(f.Marker("building_eiffel"));
    EXPECT_FALSE(f.Shown("BuildingName")) << "the big map hides the name bar";
    // With the big map open the back button closes the map. The exit question must not appear, as
    // the last check of this test confirms; from the plain park view the same button leads to it.
    f.Click("m_back");
    EXPECT_FALSE(f.screen->maps.isMaxMap);
    f.Frame();
    EXPECT_TRUE(f.Shown("BuildingName")) << "the explorer is still in the area";
    EXPECT_FALSE(f.Shown("ExitScreen"));
}

TEST(WorldLandmarks, TransmitPointsPlayWhileTheExplorerStandsOnThem) {
    Landmarks f(false);
    auto* animation = f.InWorld("trans_plaza")->GetComponent<Animation>();
    f.PutExplorer(AT_TRANSMIT);
    EXPECT_TRUE(animation->IsPlaying());
    f.PutExplorer(START);
    EXPECT_FALSE(animation->IsPlaying());
}

TEST(WorldLandmarks, ThreeAnswersUnlockTheLandmarkOnTheGatewayAndAReentryShowsItDiscovered) {
    Landmarks f(false);
    f.PutExplorer(AT_QUEST);
    // The questions come from the gateway, so the panel opens some frames after the explorer
    // arrives, not at once.
    ASSERT_TRUE(f.RunUntil([&] { return f.Shown("Quests"); })) << "the quiz did not open";
    ASSERT_EQ(f.screen->quiz.QuestList.size(), 3u);
    EXPECT_EQ(f.Text("nowQuest"), "01");
    EXPECT_EQ(f.Text("totalQuest"), "03");
    EXPECT_EQ(f.Text("QuestionDetail"), f.screen->quiz.QuestList[0].title.value());

    // A wrong answer: the pressed option is marked wrong, the right one right, and a second press
    // in the next second counts for nothing.
    const std::string correct = f.screen->quiz.QuestList[0].answer.value()[0];
    f.Answer(false);
    EXPECT_EQ(f.QuizSound(), "Sound/Error");
    EXPECT_EQ(f.Picture("Option" + correct), "WorldWindow/quest_bg_correct");
    int errors = 0;
    // The comparison is evaluated before +=, so an option adds 1 if it is marked wrong and 0 if
    // not. A total of 1 means that just the pressed option carries the mark.
    for (const char* letter : {"A", "B", "C", "D"}) errors += f.Picture(std::string("Option") + letter) == "WorldWindow/quest_bg_error";
    EXPECT_EQ(errors, 1);
    // This press is the right option, so if it counted, the sound would change to Correct. That it
    // stays Error shows that the press was ignored.
    f.Click("Option" + correct);
    EXPECT_EQ(f.QuizSound(), "Sound/Error");
    // Just over the second for which the answered question stays up.
    f.Run(1.05);
    EXPECT_EQ(f.Text("nowQuest"), "02");
    EXPECT_EQ(f.Picture("Option" + correct), "WorldWindow/quest_bg_normal");

    f.Answer(true);
    EXPECT_EQ(f.QuizSound(), "Sound/Correct");
    f.Run(1.05);
    EXPECT_EQ(f.Text("nowQuest"), "03");
    // The three answers are wrong, right, wrong, and the landmark still unlocks: answering to the
    // end counts, not the score.
    f.Answer(false);
    f.Run(1.05);
    // Unlocking goes through the gateway, hence the wait. The checks after it rely on the building
    // being shown already.
    ASSERT_TRUE(f.RunUntil([&] { return f.InWorld("building_eiffel")->ActiveSelf(); })) << "not unlocked";
    EXPECT_FALSE(f.Shown("Quests"));
    EXPECT_FALSE(f.InWorld("quest_eiffel")->ActiveSelf());
    EXPECT_TRUE(f.screen->landmarks.isAni) << "the camera flies to the landmark";
    EXPECT_EQ(f.QuizSound(), "Sound/Unlock");

    // Leave the park and enter it again: the gateway reports the landmark discovered.
    f.Run(6.5);
    // After the camera flight has had its time, the back button asks for confirmation, and
    // ExitConfirm leaves the park.
    f.Click("m_back");
    f.Click("ExitConfirm");
    f.ChooseAndWaitForWorld();
    // Shorter than the run in the constructor: the discovered state has to be in place soon after
    // the start delay, without waiting for the camera flights.
    f.Run(orvex::WWPlacement::START_DELAY_SECONDS + 0.2);
    EXPECT_TRUE(f.InWorld("building_eiffel")->ActiveSelf());
    EXPECT_FALSE(f.InWorld("quest_eiffel")->ActiveSelf());
}

TEST(WorldLandmarks, AShortQuestionListIsAskedAsItIsAndAnEmptyOneClosesWithAToast) {
    Landmarks f(false);
    // Positions count from 0, so one of the three questions remains. The rows must go before the
    // explorer reaches the quest marker, because arriving there fetches the list.
    f.Sql("DELETE FROM questions WHERE landmark_id = 'lm0101' AND position > 0");
    f.PutExplorer(AT_QUEST);
    ASSERT_TRUE(f.RunUntil([&] { return f.Shown("Quests"); }));
    ASSERT_EQ(f.screen->quiz.QuestList.size(), 1u);
    EXPECT_EQ(f.Text("totalQuest"), "01");
    f.Answer(true);
    f.Run(1.05);
    ASSERT_TRUE(f.RunUntil([&] { return f.InWorld("building_eiffel")->ActiveSelf(); })) << "one answer unlocks";

    // Another landmark without any question: the quiz does not open and the marker stays.
    Landmarks g(false);
    g.Sql("DELETE FROM questions WHERE landmark_id = 'lm0101'");
    g.PutExplorer(AT_QUEST);
    // Nothing opens in this case, so the log line is the sign that the answer has arrived.
    // Checking earlier would pass for the wrong reason.
    ASSERT_TRUE(g.RunUntil([&] { return g.engine.GetLog().Contains("GetLandMarkQuestions: no questions"); }));
    EXPECT_FALSE(g.Shown("Quests"));
    EXPECT_TRUE(g.InWorld("quest_eiffel")->ActiveSelf());
    const auto dump = ui::DumpUi(g.engine);
    bool toast = false;
    // The toast is found by its text. Elements without a text are passed over before the value is
    // read.
    for (const auto& e : dump["elements"])
        if (e.contains("text") && e["text"]["value"] == "暂无数据") toast = true;
    EXPECT_TRUE(toast);
}

TEST(WorldLandmarks, AFailedQuestionCallLeavesTheQuestMarkerForAnotherTry) {
    Landmarks f(false);
    // The gateway knows no landmark by this id: the question call fails.
    orvex::Mod(f.engine).wwconst.nowWorldBean->landmarkList->at(0).landmarkId = "lm9999";
    f.PutExplorer(AT_QUEST);
    // Matches the prefix alone, as the rest of the message depends on the failure.
    ASSERT_TRUE(f.RunUntil([&] { return f.engine.GetLog().Contains("GetLandMarkQuestions:"); }));
    EXPECT_FALSE(f.Shown("Quests"));
    EXPECT_TRUE(f.InWorld("quest_eiffel")->ActiveSelf());
    // Walking out and in again asks again.
    orvex::Mod(f.engine).wwconst.nowWorldBean->landmarkList->at(0).landmarkId = "lm0101";
    // The call is made on entering the marker's area, so the explorer has to step out first. The
    // id is already restored by then, and this second call succeeds.
    f.PutExplorer(START);
    f.PutExplorer(AT_QUEST);
    EXPECT_TRUE(f.RunUntil([&] { return f.Shown("Quests"); }));
}
