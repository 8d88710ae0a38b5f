// The landmark quiz of the world screen: walking into a quest marker asks the gateway for the
// landmark's questions; each answer is marked right or wrong with a sound, and after the last one
// the landmark is unlocked on the gateway, its quest marker goes, its building appears and the
// camera flies to it. Answers are not counted: the last answer unlocks whatever was chosen.
//
// A quiz asks at most three questions, fewer when the gateway has fewer; a landmark without
// questions closes at once with a toast. A failed call leaves the quest marker in place (one log
// line and the debug toast), so walking into it again starts a new quiz.

#include <string>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "module/ModuleInstance.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/content/SoundResources.h"
#include "module/gateway/WWApiService.h"
#include "module/host/PlatformManager.h"
#include "module/world/MapCameraController.h"
#include "module/world/WWScreenPanels.h"
#include "module/world/WWScreenParts.h"

namespace orvex {

namespace ui = engine::ui;
using engine::Handle;
using engine::Object;
using engine::Vec2;
using namespace wwparts;

namespace {

constexpr size_t QUIZ_LENGTH = 3;
constexpr const char* OPTION_LETTERS[4] = {"A", "B", "C", "D"};
// Distances of the options down from the panel's top edge; InitialQuest negates them because y
// grows upward, so 91 is placed at -91.
constexpr float OPTION_TOPS[4] = {91, 135, 179, 221};

std::string TwoDigits(size_t n) {
    std::string digits = std::to_string(n);
    if (n < 10) digits.insert(digits.begin(), '0');
    return digits;
}

}  // namespace

// Builds the panel hidden and stores handles to the parts that later methods write to; SetOptions
// replaces the placeholder texts. textFont has to be set before this runs, because each text takes
// it while it is created.
void WWQuizPanel::InitialQuest(Object& canvas) {
    engine::Engine& engine = GetEngine();
    engine::Log& log = engine.GetLog();
    Object* panel = Element(engine, "Quests", canvas, BOTTOM_RIGHT, {-24, 21, 0}, {232, 278});
    AddPicture(*panel, "WorldWindow/quest_bg");
    Quests = panel->GetHandle();

    Object* badge = Element(engine, "QuestNumber", *panel, TOP_LEFT, {10, 23, 0}, {44, 44});
    AddPicture(*badge, "WorldWindow/quest_number")->raycastTarget = false;
    Object* counter = Element(engine, "nowQuest", *badge, TOP_LEFT, {9, -9, 0}, {16, 16});
    AddText(*counter, "01",
            {.font = textFont,
             .size = 14,
             .style = ui::FontStyle::Bold,
             .alignment = ui::Alignment::MiddleLeft,
             .color = ColorUtil::HexToColor("#00E1FF", log)});
    nowQuest = counter->GetHandle();
    Object* total = Element(engine, "totalQuest", *badge, BOTTOM_RIGHT, {-7, 10, 0}, {12, 12});
    AddText(*total, "03",
            {.font = textFont,
             .size = 10,
             .style = ui::FontStyle::Bold,
             .alignment = ui::Alignment::MiddleLeft,
             .color = ColorUtil::HexToColor("#00E1FF80", log)});
    totalQuest = total->GetHandle();

    Object* question = Element(engine, "QuestionDetail", *panel, TOP_CENTRE, {0, -36, 0}, {160, 60});
    AddText(*question, "题目", {.font = textFont, .size = 12, .alignment = ui::Alignment::UpperCenter});
    QuestionDetail = question->GetHandle();

    // The pointer arrays let one loop fill the members OptionA to OptionD and their texts, with
    // index i tied to the same letter as in SetOptions.
    Handle<Object>* options[4] = {&OptionA, &OptionB, &OptionC, &OptionD};
    Handle<Object>* details[4] = {&OptionDetailA, &OptionDetailB, &OptionDetailC, &OptionDetailD};
    for (int i = 0; i < 4; ++i) {
        const std::string letter = OPTION_LETTERS[i];
        Object* option = Element(engine, "Option" + letter, *panel, TOP_CENTRE, {0, -OPTION_TOPS[i], 0}, {210, 44});
        AddPicture(*option, "WorldWindow/quest_bg_normal");
        option->AddComponent<ui::Button>();
        *options[i] = option->GetHandle();
        Object* text = Element(engine, "OptionDetail" + letter, *option, MIDDLE_RIGHT, {0, 0, 0}, {170, 44});
        // The text and the letter mark lie on top of the button and are left out of raycasts, so a
        // tap on them reaches the option beneath.
        AddText(*text, "选项", {.font = textFont, .size = 12, .alignment = ui::Alignment::MiddleCenter})->raycastTarget = false;
        *details[i] = text->GetHandle();
        Object* mark = Element(engine, "OptionLetter" + letter, *option, MIDDLE_LEFT, {12, 0, 0}, {28, 28});
        AddPicture(*mark, "WorldWindow/quest_option")->raycastTarget = false;
        Object* markText = Element(engine, "OptionLetterText" + letter, *mark, CENTRE, {0, 0, 0}, {28, 28});
        AddText(*markText, letter, {.font = textFont, .size = 14, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter})
            ->raycastTarget = false;
    }

    Object* close = Element(engine, "QuestClose", *panel, TOP_RIGHT, {-13, -14, 0}, {12, 12});
    AddPicture(*close, "WorldWindow/btn_close");
    OnClick(*this, *close, [](WWQuizPanel& s) { s.CloseQuest(); });
    QuestClose = close->GetHandle();
    panel->SetActive(false);
}

void WWQuizPanel::ShowBuilding(const std::string& name) {
    // Building and quest marker names pair by their suffix, so the name passed in leads to the
    // building the quiz is about. Without maps the list is empty and nothing opens.
    const std::string building = "building_" + Suffix(name);
    // A copy: a quiz that opens may change the lists.
    const std::vector<Handle<Object>> buildings = maps ? maps->m_labelmodels : std::vector<Handle<Object>>{};
    for (const auto& b : buildings)
        if (Object* o = b.Get(); o && o->Name() == building) ShowQuest(*o);
}

// Stores the building and its landmark id first, since UnlockLandmark later uses both, then asks
// for the questions. The panel opens in the reply, not here, so a failed or empty reply does not
// open it.
void WWQuizPanel::ShowQuest(Object& Target) {
    QuestModel = Target.GetHandle();
    const Landmark* landmark = FindLandmark(host, Target.Name(), true);
    QuestModelId = landmark ? landmark->landmarkId : std::nullopt;
    auto self = RefOf(*this);
    WWApiService::Instance(GetEngine())
        .GetLandMarkQuestions(
            QuestModelId,
            [self](const std::optional<std::vector<LandmarkQuestionBean>>& list) {
                WWQuizPanel* s = self.Get();
                if (!s) return;
                if (!list || list->empty()) {
                    // Nothing to ask: the quest marker stays for another try.
                    s->GetEngine().GetLog().Info("GetLandMarkQuestions: no questions for " + s->QuestModelId.value_or(""));
                    ShowScreenToast(*s, NO_QUESTIONS_TOAST);
                    return;
                }
                // Copies at most QUIZ_LENGTH questions: five from the gateway become three, two
                // stay two. The list is known to be non-empty here, so index 0 is valid for
                // SetOptions.
                s->QuestList.assign(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(std::min(list->size(), QUIZ_LENGTH)));
                s->nowQuestion = 0;
                s->SetOptions();
                // The panel is shown after SetOptions has run, so the previous quiz does not flash
                // up first.
                if (Object* panel = s->Quests.Get(); panel && !panel->ActiveSelf()) panel->SetActive(true);
            },
            [self](const BaseErrorResponseBean& error) {
                WWQuizPanel* s = self.Get();
                if (!s) return;
                s->GetEngine().GetLog().Info("GetLandMarkQuestions:" + error.message.value_or(""));
                PlatformManager::Instance(s->GetEngine()).ShowToastForDebug(error.message.value_or(""));
            });
}

// Puts question nowQuestion on the panel: it resets the option pictures, finds the correct button,
// fills the texts and binds the taps again. ShowQuest calls it for the first question and
// nextQuest for those after it.
void WWQuizPanel::SetOptions() {
    const Handle<Object> options[4] = {OptionA, OptionB, OptionC, OptionD};
    const Handle<Object> details[4] = {OptionDetailA, OptionDetailB, OptionDetailC, OptionDetailD};
    for (const auto& option : options) SetPicture(option, "WorldWindow/quest_bg_normal");
    if (nowQuestion < 0 || nowQuestion >= static_cast<int>(QuestList.size())) return;
    const LandmarkQuestionBean& q = QuestList[static_cast<size_t>(nowQuestion)];
    // The first entry of the answer is compared with the letters: "C" matches index 2 and makes
    // OptionC the button that CheckQuest compares the press with.
    if (q.answer && !q.answer->empty())
        for (int i = 0; i < 4; ++i)
            if ((*q.answer)[0] == OPTION_LETTERS[i]) CorrectOption = options[i];
    // nowQuestion counts from zero and the display from one, so index 0 shows "01"; QUIZ_LENGTH
    // keeps the number to one digit.
    if (ui::Text* counter = TextOf(nowQuest)) counter->text = std::string(1, '0').append(std::to_string(nowQuestion + 1));
    if (ui::Text* total = TextOf(totalQuest)) total->text = TwoDigits(QuestList.size());
    if (ui::Text* title = TextOf(QuestionDetail)) title->text = q.title.value_or("");
    if (q.titleAudio)
        if (OnlineAudioPlayer* player = onlineAudioPlayer.Get()) player->PlayWebAudio(*q.titleAudio, false);
    // Options are placed by their letter, not by their position in the list: an item with n "B"
    // fills OptionDetailB wherever it stands, and a letter beyond D matches nothing.
    if (q.optionItems)
        for (const OptionItem& item : *q.optionItems)
            for (int i = 0; i < 4; ++i)
                if (item.n == OPTION_LETTERS[i])
                    if (ui::Text* text = TextOf(details[i])) text->text = item.c.value_or("");
    // Each handler keeps its own copy of the handle, as the options array ends with this call.
    // Replace matters after a quiz was closed without an answer: its handlers are still bound and
    // would otherwise join the new ones.
    for (const auto& option : options)
        if (Object* o = option.Get())
            OnClick(
                *this, *o,
                [option](WWQuizPanel& s) {
                    if (Object* pressed = option.Get()) s.CheckQuest(*pressed);
                },
                Binding::Replace);
}

void WWQuizPanel::clearOptions() {
    Unbind(OptionA);
    Unbind(OptionB);
    Unbind(OptionC);
    Unbind(OptionD);
}

void WWQuizPanel::CheckQuest(Object& Option) {
    // Unbinding first makes the first tap the final one: a second tap during the one-second wait
    // would schedule another nextQuest and skip a question.
    clearOptions();
    // The order matters: the pressed option is marked wrong first, and if it is also the correct
    // one the next call paints over that. A wrong press leaves both marks visible.
    SetPicture(Option.GetHandle(), "WorldWindow/quest_bg_error");
    SetPicture(CorrectOption, "WorldWindow/quest_bg_correct");
    if (engine::AudioSource* source = m_audioSource.Get()) {
        source->Stop();
        source->clip = GetEngine().System<SoundResources>().GetSound(&Option == CorrectOption.Get() ? CORRECT_SOUND : ERROR_SOUND);
        source->loop = false;
        source->Play();
    }
    host.Invoke(1.0, [this] { nextQuest(); });
}

void WWQuizPanel::nextQuest() {
    // With three questions the indexes run 0, 1, 2: at 2 the test is 3 >= 3, so the landmark is
    // unlocked instead of moving on.
    if (nowQuestion + 1 >= static_cast<int>(QuestList.size())) {
        UnlockLandmark();
        return;
    }
    ++nowQuestion;
    SetOptions();
}

void WWQuizPanel::UnlockLandmark() {
    auto self = RefOf(*this);
    WWApiService::Instance(GetEngine())
        .UnlockLandmark(
            QuestModelId,
            [self](bool) {
                WWQuizPanel* s = self.Get();
                if (!s) return;
                // The building can be gone when the reply arrives, for example after the park was
                // left; then nothing on the screen is changed.
                Object* building = s->QuestModel.Get();
                if (!building) return;
                const std::string questName = "quest_" + Suffix(building->Name());
                if (s->maps)
                    for (const auto& q : s->maps->m_labelquests)
                        if (Object* marker = q.Get(); marker && marker->Name() == questName) marker->SetActive(false);
                s->CloseQuest();
                if (MapCameraController* camera = s->m_MapCameraController.Get()) camera->WhenQuestOver(*building);
                building->SetActive(true);
                if (engine::AudioSource* source = s->m_audioSource.Get()) {
                    source->Stop();
                    source->clip = s->GetEngine().System<SoundResources>().GetSound(UNLOCK_SOUND);
                    source->loop = false;
                    source->Play();
                }
            },
            [self](const BaseErrorResponseBean& error) {
                WWQuizPanel* s = self.Get();
                if (!s) return;
                // The panel stays with the last answer marked until the user closes it; the quest
                // marker stays, so walking into it again starts a new quiz.
                s->GetEngine().GetLog().Info("UnlockLandmark:" + error.message.value_or(""));
                PlatformManager::Instance(s->GetEngine()).ShowToastForDebug(error.message.value_or(""));
            });
}

// Hides the panel but keeps its questions and button handlers; the next quiz overwrites them.
void WWQuizPanel::CloseQuest() {
    if (Object* panel = Quests.Get(); panel && panel->ActiveSelf()) panel->SetActive(false);
}

}  // namespace orvex
