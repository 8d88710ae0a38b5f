// Panels of the world screen on their own: a bare host component, a canvas and the module's
// state, with no scene, no explorer and no gateway.

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "module/ModuleInstance.h"
#include "module/world/WWScreenPanels.h"
#include "support/PanelFixture.h"

using namespace engine;
using orvex::LandmarkQuestionBean;
using orvex::OptionItem;

namespace {

struct PanelFixture : testing_support::PanelFixture {
    // A template, since the panels need share no base class, just a member named m_canvas. The
    // tests call it before they build the panel's elements.
    template <class Panel>
    void Place(Panel& panel) {
        panel.m_canvas = canvas->GetHandle();
    }
};

// The title is repeated in the option texts, so "first B" on the screen tells both the question
// and the option it came from. The option list must be given a value before the loop, because ->
// on an empty optional is undefined.
LandmarkQuestionBean Question(const std::string& title, const std::string& answer) {
    LandmarkQuestionBean q;
    q.title = title;
    q.answer = std::vector<std::string>{answer};
    q.optionItems = std::vector<OptionItem>{};
    for (const char* letter : {"A", "B", "C", "D"}) q.optionItems->push_back({.c = title + " " + letter, .n = letter});
    return q;
}

}  // namespace

TEST(WorldQuizPanel, EachAnswerMarksThePressedAndTheRightOptionAndTheNextQuestionFollowsASecondLater) {
    PanelFixture f;
    orvex::WWQuizPanel quiz(*f.host);
    f.Place(quiz);
    // With playOnAwake off, a clip found on the source later comes from an answer.
    auto* sound = f.engine.CreateObject("QuizSound")->AddComponent<AudioSource>(AudioSourceDef{.playOnAwake = false});
    quiz.m_audioSource = sound->HandleAs<AudioSource>();
    quiz.InitialQuest(*f.canvas);
    EXPECT_FALSE(f.Shown("Quests"));

    // The questions as the gateway's answer leaves them, the panel up.
    quiz.QuestList = {Question("first", "C"), Question("second", "A")};
    quiz.nowQuestion = 0;
    // Fills the panel from the question at nowQuestion, so the list and the index have to be set
    // first.
    quiz.SetOptions();
    quiz.Quests.Get()->SetActive(true);
    EXPECT_EQ(f.Text("QuestionDetail"), "first");
    EXPECT_EQ(f.Text("nowQuest"), "01");
    EXPECT_EQ(f.Text("totalQuest"), "02");
    EXPECT_EQ(f.Text("OptionDetailB"), "first B");

    // A wrong answer: the pressed option reads wrong, the right one right, and a second press
    // changes nothing until the next question.
    f.Press("OptionB");
    EXPECT_EQ(f.Picture("OptionB"), "WorldWindow/quest_bg_error");
    EXPECT_EQ(f.Picture("OptionC"), "WorldWindow/quest_bg_correct");
    // Neither pressed nor right, so it keeps the neutral picture.
    EXPECT_EQ(f.Picture("OptionA"), "WorldWindow/quest_bg_normal");
    ASSERT_TRUE(sound->clip);
    EXPECT_EQ(sound->clip->name, "Sound/Error");
    // D is wrong too; had the press counted, its picture would show the error mark.
    f.Press("OptionD");
    EXPECT_EQ(f.Picture("OptionD"), "WorldWindow/quest_bg_normal");
    f.Run(0.9);
    EXPECT_EQ(f.Text("QuestionDetail"), "first");
    // 0.9 seconds left the first question up and 1.1 seconds in total bring the second, which pins
    // the delay to about a second from both sides.
    f.Run(0.2);
    EXPECT_EQ(quiz.nowQuestion, 1);
    EXPECT_EQ(f.Text("QuestionDetail"), "second");
    EXPECT_EQ(f.Text("nowQuest"), "02");
    EXPECT_EQ(f.Picture("OptionB"), "WorldWindow/quest_bg_normal");
    EXPECT_EQ(f.Picture("OptionC"), "WorldWindow/quest_bg_normal");

    // The right answer of the last question.
    f.Press("OptionA");
    EXPECT_EQ(f.Picture("OptionA"), "WorldWindow/quest_bg_correct");
    EXPECT_EQ(sound->clip->name, "Sound/Correct");
}

TEST(WorldQuizPanel, AnswersPressedAfterTheHostIsGoneDoNothing) {
    PanelFixture f;
    auto quiz = std::make_unique<orvex::WWQuizPanel>(*f.host);
    f.Place(*quiz);
    quiz->InitialQuest(*f.canvas);
    quiz->QuestList = {Question("only", "A")};
    quiz->SetOptions();
    quiz->Quests.Get()->SetActive(true);
    // The panel object outlives its host here, and the canvas stays, so the options can still be
    // pressed.
    f.engine.DestroyImmediate(&f.host->Owner());
    // B is wrong for this question, so a press that counted would show the error picture. The
    // neutral one proves that it was dropped.
    f.Press("OptionB");
    EXPECT_EQ(f.Picture("OptionB"), "WorldWindow/quest_bg_normal");
}

TEST(WorldMapPanel, MarkersFollowTheParkAndGoWithIt) {
    PanelFixture f;
    orvex::WWMapPanel maps(*f.host);
    f.Place(maps);
    Object* big = f.engine.CreateObject("maxMap");
    Object* mini = f.engine.CreateObject("miniMap");
    maps.m_maxMap = big->GetHandle();
    maps.m_miniMap = mini->GetHandle();
    maps.Build();
    EXPECT_FALSE(big->ActiveSelf());
    EXPECT_TRUE(mini->ActiveSelf());

    // A park of two landmarks, one of them discovered, and a transmit point.
    Object* park = f.engine.CreateObject("park");
    // Buildings and quest markers are paired by the part of the name after the prefix: building_a
    // belongs with quest_a.
    for (const char* name : {"building_a", "quest_a", "building_b", "quest_b", "trans_1"}) f.engine.CreateObject(name)->SetParent(park);
    orvex::WWConst& state = orvex::Mod(f.engine).wwconst;
    state.WWmodel = park->GetHandle();
    orvex::WorldSceneBean scene;
    orvex::Landmark discovered;
    discovered.landmarkKey = "building_b";
    discovered.discover = true;
    // Only building_b has an entry. A building without one is treated as undiscovered, so
    // building_a is hidden and quest_a shown.
    scene.landmarkList = std::vector<orvex::Landmark>{discovered};
    state.nowWorldBean = scene;

    maps.SetLabels();
    EXPECT_TRUE(maps.finishSet);
    // One marker for each of the park's five children, hidden or not; there is no explorer here to
    // add another.
    EXPECT_EQ(maps.m_labels.size(), 5u);
    EXPECT_FALSE(park->Find("building_a")->ActiveSelf());
    EXPECT_TRUE(park->Find("quest_a")->ActiveSelf());
    EXPECT_TRUE(park->Find("building_b")->ActiveSelf());
    EXPECT_FALSE(park->Find("quest_b")->ActiveSelf());

    // On the big map the shown buildings and quest markers have their markers.
    maps.OpenMap();
    EXPECT_TRUE(big->ActiveSelf());
    EXPECT_FALSE(mini->ActiveSelf());
    // Opening the map does not place the markers; Update does. A marker is shown when the big map
    // is open and its object is active, which is why building_a and quest_b stay without one.
    maps.Update();
    EXPECT_FALSE(f.Shown("label_building_a"));
    EXPECT_TRUE(f.Shown("label_building_b"));
    EXPECT_TRUE(f.Shown("label_quest_a"));
    EXPECT_FALSE(f.Shown("label_quest_b"));
    maps.CloseMap();
    maps.Update();
    EXPECT_FALSE(f.Shown("label_building_b"));

    maps.ClearLabels();
    EXPECT_FALSE(maps.finishSet);
    EXPECT_TRUE(maps.m_labels.empty());
    // The elements themselves are gone from the canvas, not just the entries in the list.
    EXPECT_EQ(ui::FindElement(f.engine, "label_quest_a"), nullptr);
}
