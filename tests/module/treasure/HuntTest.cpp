// Hunting in the palace through the treasure scene of a real module: the deal on the sample
// palace, taps and the camera's approach on its boxes, the mascot, the gates, the gestures, the
// hall and antique pop-ups, and the loading overlay.

#include "TreasureFixture.h"

using namespace treasure_test;

namespace {

// Reads the area number out of an object's name. The marker "_Area" is five characters long, and
// stoi stops at the first character that is not a digit, so "x_Area12_3" gives 12. A name without
// the marker gives 0; a marker with no number behind it makes stoi throw.
int AreaOf(const std::string& name) {
    const auto at = name.find("_Area");
    return at == std::string::npos ? 0 : std::stoi(name.substr(at + 5));
}

TEST(TreasureDeal, ThirtyBoxesFillTheFirstSixAreasWithThreeAndTheRestWithTwo) {
    TreasureFixture f;
    // Round takes the coin brackets, the bomb brackets and the antiques' values; a bracket is a
    // pair of box count and coins per box, so this asks for 30 boxes of 10 coins.
    f.StartRound(Round({{30, 10}}, {{3, 20}}, {}));
    // Thirteen entries let areas 1 to 12 index directly. Entry 0 collects names without an area
    // and is left out of the comparison below.
    std::vector<int> perArea(13, 0);
    for (Object* box : f.Shown("Gold")) ++perArea[static_cast<size_t>(AreaOf(box->Name()))];
    // Two boxes in each of 12 areas use 24 of the 30; the remaining six go one each to areas 1 to
    // 6, giving 3 there.
    EXPECT_EQ(std::vector<int>(perArea.begin() + 1, perArea.end()), (std::vector<int>{3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(f.controller->round->state.boxTotal, 30);
    // The mascot and the gates stand; hall anchors and camera points are hidden.
    EXPECT_EQ(f.Shown("Lumo").size(), 1u);
    EXPECT_EQ(f.Shown("Pass-throughGate").size(), 7u);
    EXPECT_TRUE(f.Shown("label").empty());
    EXPECT_TRUE(f.Shown("Camera").empty());
    EXPECT_EQ(f.controller->palace.labels.size(), 8u);
    EXPECT_TRUE(f.Visible("tagLabel_1"));
    EXPECT_TRUE(f.host.Called("TreasureSceneIsOk"));
}

TEST(TreasureDeal, BombsNeverStandOverAShownCoinBoxNorInTheLastBombSlot) {
    // The deal is random, so one seed could pass by luck; twelve fixed seeds widen the check and
    // keep a failure repeatable. The seed is printed with each failure.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TreasureFixture f({}, seed);
        f.StartRound(Round({{12, 10}}, {{3, 20}}, {}));
        const auto& coins = f.controller->palace.treasure;
        const auto& bombs = f.controller->palace.bomb;
        ASSERT_EQ(bombs.size(), 12u);
        int shownBombs = 0;
        for (size_t k = 0; k < bombs.size(); ++k) {
            // Slots without a bomb stay in the list as inactive objects, so the index k keeps
            // matching the coin box at the same place.
            if (!bombs[k]->ActiveSelf()) continue;
            ++shownBombs;
            EXPECT_FALSE(coins[k]->ActiveSelf()) << "seed " << seed << ": bomb " << k << " over a coin box";
            EXPECT_NE(k, bombs.size() - 1) << "seed " << seed;
        }
        // Only an upper bound holds for the bombs standing, while the deal's own list below must
        // hold exactly three.
        EXPECT_LE(shownBombs, 3);
        EXPECT_EQ(f.controller->palace.bombs.size(), 3u);
    }
}

TEST(TreasureDeal, ADealLargerThanThePalaceDealsWhatThePalaceHoldsAndPlaysOn) {
    TreasureFixture f;
    // Three slots per area, eleven usable bomb slots, seven halls: every one of them is asked for
    // more than exists.
    f.StartRound(Round({{40, 10}}, {{20, 5}}, {1, 1, 1, 1, 1, 1, 1, 1}));
    // Twelve areas of three slots hold 36 boxes, so 4 of the 40 asked for are not dealt.
    EXPECT_EQ(f.Shown("Gold").size(), 36u);
    EXPECT_EQ(f.controller->palace.bombs.size(), 11u);
    // The total must follow the boxes dealt, not those asked for: starting from 40, it would still
    // stand at 4 after the last of the 36 was opened.
    EXPECT_EQ(f.controller->round->state.boxTotal, 36) << "the round can be finished on this palace";
    EXPECT_TRUE(
        f.engine.GetLog().Contains("the round asks for 40 coin boxes and 20 bombs; the palace holds 36 and 11, so it deals 36 and 11"));
    EXPECT_FALSE(f.engine.GetLog().Contains("coin-box slots for"));
    // Seven halls can't take eight antiques, and that shortfall is logged apart from the one for
    // boxes and bombs.
    EXPECT_TRUE(f.engine.GetLog().Contains("8 antiques asked for"));
}

TEST(TreasureHunt, ABoxOpenedByTapAndByApproachScoresOnceAndEachBracketPaysItsBoxes) {
    TreasureFixture f;
    // Five coin boxes worth 3 x 10 + 2 x 50 = 130 in all, with one bomb beside them.
    f.StartRound(Round({{3, 10}, {2, 50}}, {{1, 20}}, {}));
    std::vector<Object*> boxes = f.Shown("Gold");
    ASSERT_EQ(boxes.size(), 5u);
    f.TapPart(*boxes[0]);
    EXPECT_EQ(f.controller->round->state.boxNum, 1);
    // Which box got which value depends on the draw, so this may be 10 or 50. It is kept for
    // comparison instead of being assumed.
    const int afterFirst = f.controller->round->state.coinNum;
    // The camera comes down to the same box: it is already open.
    f.LookDownAt(boxes[0]->Position(), 0.13f);
    f.Run(0.2);
    EXPECT_EQ(f.controller->round->state.boxNum, 1);
    EXPECT_EQ(f.controller->round->state.coinNum, afterFirst);
    // Approaching the second box opens it without a tap.
    f.LookDownAt(boxes[1]->Position(), 0.13f);
    // The count goes from 1 to 2 with no tap, so the approach alone opened the second box.
    EXPECT_EQ(f.controller->round->state.boxNum, 2);
    // Starts at 2 because boxes 0 and 1 are already open, one by tap and one by approach.
    for (size_t i = 2; i < boxes.size(); ++i) f.TapPart(*boxes[i]);
    EXPECT_EQ(f.controller->round->state.boxNum, 5);
    // The order of opening doesn't matter: once every box is open, the sum is 130 however the
    // values were dealt.
    EXPECT_EQ(f.controller->round->state.coinNum, 130);
    // boxNum counts up while boxTotal counts down, so five boxes take them to 5 and 0.
    EXPECT_EQ(f.controller->round->state.boxTotal, 0);
    // The box's number effect rises and the box goes once its effect has played.
    f.Run(3.0);
    EXPECT_FALSE(boxes[4]->ActiveSelf());
}

TEST(TreasureHunt, TwoBoxesWithinASecondShowOneHintAndTheChipTheSum) {
    TreasureFixture f;
    // After two taps a box and an antique are still outstanding, so neither remaining count
    // reaches zero while the hints are checked.
    f.StartRound(Round({{2, 10}, {1, 50}}, {}, {7}));
    std::vector<Object*> boxes = f.Shown("Gold");
    f.TapPart(*boxes[0]);
    // The first box may pay 10 or 50, so the hint's text is remembered as it came, "+10" or "+50".
    const std::string firstHint = f.Text("coinNum/hint");
    f.TapPart(*boxes[1]);
    f.Frame();
    EXPECT_EQ(f.Text("coinNum/hint"), firstHint) << "the second hint is dropped while the first shows";
    // The chip must include the box whose hint was dropped: 10 and 50 would read 60 even though
    // the hint names only the first.
    EXPECT_EQ(f.Text("coinNum/num"), std::to_string(f.controller->round->state.coinNum));
    EXPECT_EQ(f.Text("boxNum/num"), "2");
    EXPECT_EQ(f.Text("boxNum/hint"), "+1");
    // The two taps fall within one hint's lifetime; 1.1 s later it has run out.
    f.Run(1.1);
    EXPECT_FALSE(f.Visible("coinNum/hint"));
}

TEST(TreasureHunt, ABombCostsItsBracketAndLeavesTheBoxesToFind) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {{3, 20}}, {}));
    std::vector<Object*> bombs = f.Shown("Bomb");
    // A bomb is not dealt over a shown coin box, so fewer than three may stand; with none, front
    // access below would be invalid.
    ASSERT_FALSE(bombs.empty());
    f.TapPart(*bombs[0]);
    EXPECT_EQ(f.controller->round->state.clickBombNum, 1);
    // The total starts at zero and one bomb costs 20, so it goes negative and is not held at zero.
    EXPECT_EQ(f.controller->round->state.coinNum, -20);
    // A bomb does not count as a found box; were it to lower this total, the round could end with
    // a coin box still closed.
    EXPECT_EQ(f.controller->round->state.boxTotal, 12);
    EXPECT_EQ(f.Text("coinNum/hint"), "-20");
}

TEST(TreasureHunt, TheMascotInARoundWithoutAntiquesShowsTheEmptyPopUpAndNeverEndsTheRound) {
    TreasureFixture f;
    f.StartRound(Round({{1, 10}}, {}, {}));
    // As if every box had been found.
    f.controller->round->state.boxTotal = 0;
    // Both remaining counts are now zero, which makes this the tap most likely to be mistaken for
    // the end of the round.
    f.TapPart(*f.Shown("Lumo").front());
    EXPECT_TRUE(f.Visible("toviNoArtifactPopBgView"));
    EXPECT_TRUE(f.Consts().popupIsShowing);
    EXPECT_EQ(f.controller->round->state.roundEnd, orvex::TreasureRoundState::RoundEnd::Playing);
    // Closing the pop-up must also lower the flag, since taps on boxes are ignored while it is up.
    f.Click("continueTextView");
    EXPECT_FALSE(f.Visible("toviNoArtifactPopBgView"));
    EXPECT_FALSE(f.Consts().popupIsShowing);
}

TEST(TreasureHunt, AGateNeverTakesThePalaceToItself) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {}, {}));
    Object* gate = f.Palace()->Find("Pass-throughGate_6");
    ASSERT_NE(gate, nullptr);
    // Twenty passes are made because a single jump could miss the gate's own place by chance.
    for (int i = 0; i < 20; ++i) {
        // Read afresh on every pass: the gate is part of the palace and moves along with it, so an
        // earlier position would be out of date.
        const Vec3 own = gate->Position();
        f.controller->CheckAction(*gate);
        const Vec3 now = f.Palace()->Position();
        // The floor is the x-y plane here, so a jump may change x and y but must leave the height
        // at zero.
        EXPECT_EQ(now.z, 0.0f);
        // Both coordinates have to match for a failure; another gate may well share one of them.
        EXPECT_FALSE(std::abs(now.x - own.x) < 1e-4f && std::abs(now.y - own.y) < 1e-4f) << "went to its own gate";
    }
}

TEST(TreasureGestures, TwoFingersTurnAndScaleOnlyOnceMoreThanAHundredPixelsApart) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {}, {}));
    const Vec3 scale = f.Palace()->LocalScale();
    const Quat turn = f.Palace()->LocalRotation();
    // Both distances are below 100 px, so the gesture must have no effect at all, which is why
    // scale and rotation are compared exactly.
    f.Pinch(80, 60);
    EXPECT_EQ(f.Palace()->LocalScale(), scale);
    EXPECT_EQ(f.Palace()->LocalRotation(), turn);

    // From 120 px to 240 px the palace doubles.
    f.Pinch(120, 240);
    // The scale follows the ratio of the finger distances: 240 / 120 = 2.
    EXPECT_NEAR(f.Palace()->LocalScale().x, scale.x * 2.0f, 1e-4f);
    // Pinching far in stops at the floor scale.
    f.Pinch(400, 101);
    // 101 / 400 is about 0.25, which leaves roughly half the placed scale, still above the floor.
    // The pinch ends at 101 px because movement at 100 px or less would not count.
    EXPECT_GT(f.Palace()->LocalScale().x, 0.05f);
    // A further factor of 101 / 1000 would bring the palace to about a twentieth of its placed
    // scale, so the floor of 0.05 takes over and the result is exact.
    f.Pinch(1000, 101);
    EXPECT_EQ(f.Palace()->LocalScale(), Vec3(0.05f));

    // The reset button brings the placed pose back.
    f.Run(3.7);  // the 3-2-1 overlay has gone
    f.Click("resetButton");
    EXPECT_EQ(f.Palace()->LocalScale(), scale);
}

TEST(TreasureGestures, OneFingerMovesThePalaceOverTheFloorAlongTheFingerAsTheCameraFaces) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {}, {}));
    const Vec3 start = f.Palace()->Position();
    const Vec2 from{300, 400};
    f.Touch(0, TouchPhase::Began, from);
    // Each movement is 30 px in one frame of 1/60 s: 30 x 0.1 / 60 = 0.05 m, and ten of them make
    // 0.5 m. The finger lifts where the last movement ended, which adds nothing.
    for (int i = 1; i <= 10; ++i) f.Touch(0, TouchPhase::Moved, from + Vec2(30.0f * i, 0));
    f.Touch(0, TouchPhase::Ended, from + Vec2(300, 0));
    // 300 px to the right at 0.1 m per pixel-second, one frame per movement: 0.5 m along x.
    EXPECT_NEAR(f.Palace()->Position().x - start.x, 0.5f, 1e-3f);
    // A purely sideways drag must not leak into the floor's other axis.
    EXPECT_NEAR(f.Palace()->Position().y, start.y, 1e-5f);
}

TEST(TreasurePops, AHallOffersItsAntiqueWhichIsTakenOnceAndExchangedAtTheMascot) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {}, {30}));
    const std::set<int>& halls = f.screen->labels.relicNums;
    ASSERT_EQ(halls.size(), 1u);
    // The deal chooses the hall, so its number is taken from the set of halls that hold an
    // antique.
    const int hall = *halls.begin();
    f.screen->OpenHall(hall);
    EXPECT_TRUE(f.Visible("palaceIntroducePopBgView"));
    EXPECT_EQ(f.Text("palaceIntroducePopBgView/infoBgView/tsText"), "在殿内发现一个宝箱！");
    EXPECT_TRUE(f.Consts().popupIsShowing);

    // While the pop-up is open a tap on a box does nothing.
    Object* box = f.Shown("Gold").front();
    f.TapPart(*box);
    // The pop-up flag blocks the hunt: without it, a tap meant for the pop-up could also open a
    // box behind it.
    EXPECT_EQ(f.controller->round->state.boxNum, 0);

    f.Click("tsButton");
    EXPECT_FALSE(f.Visible("palaceIntroducePopBgView"));
    EXPECT_TRUE(f.Visible("bgView"));
    EXPECT_TRUE(f.Consts().popupIsShowing) << "the flag stays up from the hall to the antique";
    EXPECT_EQ(f.Text("addTreasureBtn_text"), "收下宝物");
    // The stamp marks an antique already taken, so it must be missing on the first visit and
    // present on the second.
    EXPECT_FALSE(f.Visible("found"));
    f.Click("addTreasureBtn_text");
    EXPECT_EQ(f.controller->round->state.relicNum, 1);
    // Taking the antique moves one from relicTotal to relicNum. No antique is left to find, but
    // twelve boxes are, so the round goes on.
    EXPECT_EQ(f.controller->round->state.relicTotal, 0);
    EXPECT_FALSE(f.Consts().popupIsShowing);

    // Taken already: the stamp and "我知道了", and no counter moves.
    f.screen->OpenHall(hall);
    f.Click("tsButton");
    EXPECT_EQ(f.Text("addTreasureBtn_text"), "我知道了");
    EXPECT_TRUE(f.Visible("found"));
    f.Click("addTreasureBtn_text");
    // A second visit only shows the antique; counting it again would let one find be taken twice.
    EXPECT_EQ(f.controller->round->state.relicNum, 1);

    // The mascot exchanges it once.
    f.TapPart(*f.Shown("Lumo").front());
    EXPECT_EQ(f.Text("toviArtifactPopBgView/infoBgView/contentTextView"), "本局游戏您可兑换");
    EXPECT_EQ(f.Text("numTextView"), "30");
    f.Click("exchangeTextView");
    // No box has been opened, so the 30 coins come from the exchange alone, and they are paid
    // here, not when the antique is taken.
    EXPECT_EQ(f.controller->round->state.coinNum, 30);
    f.TapPart(*f.Shown("Lumo").front());
    EXPECT_TRUE(f.Visible("toviNoArtifactPopBgView")) << "nothing left to exchange";
}

TEST(TreasurePops, AHallWithoutAnAntiqueOffersNothing) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {}, {30}));
    // There is one antique, so at least one of halls 0 and 1 is empty: if it lies in hall 0 the
    // test opens hall 1, otherwise hall 0.
    const int empty = f.screen->labels.relicNums.count(0) ? 1 : 0;
    f.screen->OpenHall(empty);
    EXPECT_TRUE(f.Visible("palaceIntroducePopBgView"));
    EXPECT_FALSE(f.Visible("tsButton"));
    EXPECT_FALSE(f.Visible("icbox"));
    Object* panel = f.Element("palaceIntroducePopBgView/infoBgView");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComponent<ui::Image>()->PictureName(), "palace_introduce_bg");
    // A tap on the panel leaves it open; one outside closes it.
    f.Tap(f.Centre());
    EXPECT_TRUE(f.Visible("palaceIntroducePopBgView"));
    // A point near the screen's corner, outside the panel.
    f.Tap({20, 20});
    EXPECT_FALSE(f.Visible("palaceIntroducePopBgView"));
    EXPECT_FALSE(f.Consts().popupIsShowing);
    // A hall the game does not list opens nothing.
    orvex::GameDetailBean& detail = *f.controller->round->quota.gameDetailBean;
    // Removes the eighth entry from the round's own description, through the reference above, so
    // that hall 7 is no longer listed. The list must hold at least eight entries for this to be
    // valid.
    detail.game->config->placeList->erase(detail.game->config->placeList->begin() + 7);
    f.screen->OpenHall(7);
    EXPECT_FALSE(f.Visible("palaceIntroducePopBgView"));
}

TEST(TreasurePops, ThePagerStartsOnTheFirstPictureAndSettlesOnTheNearestAfterADrag) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {}, {}));
    f.screen->OpenHall(0);
    f.Frame();
    f.Frame();
    EXPECT_EQ(f.Text("currentNumView"), "1/3");
    // The drag starts from the banner's real place on the screen, which depends on the layout.
    auto banner = ui::ElementScreenCenter(f.engine, "bannerScrollView");
    ASSERT_TRUE(banner.has_value());
    // A drag of a little more than half a picture to the left.
    const float picture = 240.0f * f.Element("bannerScrollView")->GetComponent<ui::RectTransform>()->RootCanvas()->Scale();
    // 240 canvas units times the canvas scale gives the picture's width in screen pixels. Dragging
    // 0.6 of that passes the halfway point, so the second picture is the nearest; less than half
    // would fall back to the first.
    f.Touch(0, TouchPhase::Began, *banner);
    for (int i = 1; i <= 10; ++i) f.Touch(0, TouchPhase::Moved, *banner - Vec2(0.6f * picture * i / 10.0f, 0));
    f.Touch(0, TouchPhase::Ended, *banner - Vec2(0.6f * picture, 0));
    // The number changes as soon as the finger lifts, before the picture has finished sliding into
    // place.
    EXPECT_EQ(f.Text("currentNumView"), "2/3");
    f.Run(0.25);
    auto* scroll = f.Element("bannerScrollView")->GetComponent<ui::ScrollRect>();
    // Three pictures sit at the normalised positions 0, 0.5 and 1, so the second one rests at 0.5.
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.5f, 1e-3f);
}

TEST(TreasureEnd, DismissingTheRoundEndExchangeLeavesTheRoundRunning) {
    TreasureFixture f;
    f.StartRound(Round({{1, 10}}, {}, {40}));
    // A reference into the round's own record: the change below reaches the game, and the check at
    // the end sees what the game did to it.
    orvex::BoxAntiqueInfo& antique =
        f.controller->round->record.currentStartBean->gameRound->treasureHuntDetail->rule->boxAntiqueInfo->front();
    // Marks the antique as taken without going through the hall. Together with the zero total
    // below, this leaves the single coin box as the last thing to find.
    antique.isFound = true;
    f.controller->round->state.relicTotal = 0;
    f.TapPart(*f.Shown("Gold").front());
    ASSERT_TRUE(f.Visible("toviArtifactPopBgView"));
    EXPECT_EQ(f.Text("contentTextView"), "您已经找到了所有的宝箱，本局游戏您可兑换");
    // The round waits in this state while the exchange is on offer; it has not ended yet.
    EXPECT_EQ(f.controller->round->state.roundEnd, orvex::TreasureRoundState::RoundEnd::Offering);
    // Tapping outside the panel.
    f.Tap({20, 20});
    EXPECT_FALSE(f.Visible("toviArtifactPopBgView"));
    // Dismissing the offer returns the state to Playing, so it does not stay stuck at Offering
    // with no pop-up to answer.
    EXPECT_EQ(f.controller->round->state.roundEnd, orvex::TreasureRoundState::RoundEnd::Playing);
    // An upload would leave its interface name in the host's log, so each line is searched for it.
    for (const std::string& line : f.host.logLines)
        EXPECT_EQ(line.find("engine.zolvane.game.round.end"), std::string::npos) << "nothing is uploaded";
    EXPECT_FALSE(antique.isExchanged);
    // Only the box's 10 coins are there; an exchange would have added 40 and made it 50.
    EXPECT_EQ(f.controller->round->state.coinNum, 10);
}

TEST(TreasureLoading, AFailedPalaceDownloadTellsTheUserAndLetsTheStartButtonTryAgain) {
    TreasureFixture f;
    // The game description and the round are put in place directly, so the palace load can be
    // tested without a gateway answering first.
    auto d = orvex::DecodeJson<orvex::GameDetailBean>(GameDetail().dump());
    auto r = orvex::DecodeJson<orvex::GameStartDetaiBean>(Round({{12, 10}}, {}, {}).dump());
    f.controller->round->quota.gameDetailBean = d.Value();
    f.controller->round->record.currentStartBean = r.Value();
    // A name with no cached copy forces a download, which then has to fail.
    f.controller->package.bundleName = "not-cached";
    f.controller->package.currentBundleURL = "http://127.0.0.1:9/palace.glb";
    f.controller->LoadPalace();
    EXPECT_TRUE(f.Visible("gameLoadScreenView"));
    // Waits for the fetcher to stop reporting a load; one more frame runs before the screen is
    // checked.
    ASSERT_TRUE(f.RunUntil([&] { return !f.controller->package.fetcher.StartLoad(); }));
    f.Frame();
    EXPECT_FALSE(f.Visible("gameLoadScreenView"));
    EXPECT_TRUE(f.Visible("background"));
    bool toast = false;
    // The toast is recognised by its text. It must also be active in the hierarchy, because a
    // hidden element with the same words is not shown to the user.
    for (ui::ElementInfo& e : f.engine.System<ui::UiSystem>().Elements())
        if (auto* text = e.object->GetComponent<ui::Text>(); text && text->text == "加载失败，请重试" && e.activeInHierarchy) toast = true;
    EXPECT_TRUE(toast);
    // No palace may be left behind by the failed load, or the next start could take it for a
    // loaded one.
    EXPECT_FALSE(f.controller->palace.arObjectToSpawn);
}

}  // namespace

namespace {

TEST(TreasureSession, TheTestSwitchStartsWithTheTestSessionAndTheSampleWithoutTheHost) {
    json deployment = json::parse(testsupport::ReadText(fs::path(ORVEX_SOURCE_DIR) / "config/development.json"));
    // With the switch on, the session comes from the deployment's test values; no host message is
    // posted in this test.
    deployment["treasure"]["isTest"] = true;
    TreasureFixture f(deployment);
    f.Frame();
    EXPECT_TRUE(f.Consts().isDebug);
    EXPECT_EQ(f.Consts().TOKEN, deployment["consts"]["testToken"]);
    EXPECT_EQ(f.Consts().USER_ID, deployment["consts"]["testUserId"]);
    ASSERT_TRUE(f.Consts().modelDetailBean.has_value());
    EXPECT_EQ(f.controller->package.bundleName, "palace_sample");
    // The sample's address is the content base with a fixed path joined straight on, so the
    // configured base has to end in a slash.
    EXPECT_EQ(f.controller->package.currentBundleURL, deployment["content"]["baseUrl"].get<std::string>() + "treasure/palace_android.glb");
    bool asked = false;
    // The request is recognised by its interface name in the host's log; its answer is not needed
    // here.
    for (const std::string& line : f.host.logLines) asked = asked || line.find("engine.zolvane.game.detail") != std::string::npos;
    EXPECT_TRUE(asked) << "the game description is asked for at once";
}

TEST(TreasureSession, TheHostsSessionTextIsReadAsTheSessionAndAsAModelDescription) {
    TreasureFixture f;
    // One text carries both: userId, token and isDebug form the session, while modelId and config
    // form the model description.
    f.engine.PostHostMessage("TSARPlacement", "TreasurSceneAboutInfo",
                             R"({"userId":"u1","token":"t1","isDebug":false,"modelId":"m9","config":{"trayList":[{"key":"Tray_a"}]}})");
    f.Frame();
    EXPECT_EQ(f.Consts().USER_ID, "u1");
    EXPECT_EQ(f.Consts().TOKEN, "t1");
    // isDebug false selects PROD; the whole-round tests send true and expect TEST.
    EXPECT_EQ(f.Consts().CURRENT_ENV, "PROD");
    ASSERT_TRUE(f.Consts().modelDetailBean.has_value());
    EXPECT_EQ(f.Consts().modelDetailBean->modelId, "m9");
    // An error message from the host is shown as a toast.
    f.engine.PostHostMessage("TSARPlacement", "TreasurSceneErrorMessage", "网络不佳");
    f.Frame();
    bool shown = false;
    for (const ui::ElementInfo& e : f.engine.System<ui::UiSystem>().Elements())
        if (auto* text = e.object->GetComponent<ui::Text>(); text && text->text == "网络不佳" && e.activeInHierarchy) shown = true;
    EXPECT_TRUE(shown);
}

}  // namespace

namespace {

TEST(TreasureStartScreen, TheSideButtonsOpenTheShopTheRulesAndLeave) {
    json deployment = json::parse(testsupport::ReadText(fs::path(ORVEX_SOURCE_DIR) / "config/development.json"));
    // The address is set before the fixture is built, so the last rule text can be checked for the
    // configured value.
    deployment["treasure"]["supportEmail"] = "help@example.org";
    TreasureFixture f(deployment);
    f.Frame();
    f.Click("btn_gift");
    EXPECT_TRUE(f.host.Called("OpenShoppingPage"));

    f.Click("btn_introduction");
    ASSERT_TRUE(f.Visible("ruleBgView"));
    EXPECT_FALSE(f.Consts().popupIsShowing) << "the rule panel leaves the pop-up flag alone";
    EXPECT_EQ(f.Text("ruleText_1"), "\n1.玩法介绍");
    EXPECT_TRUE(f.Text("ruleText_8").ends_with("(3)、如有任何问题可联系help@example.org。\n"));
    // The texts stack top-down, each as high as it is long.
    const ui::Rect first = ui::EnsureRect(*f.Element("ruleText_1")).CanvasRect();
    const ui::Rect second = ui::EnsureRect(*f.Element("ruleText_2")).CanvasRect();
    // A rect's y is its lower edge, with y growing upwards, so y + height is the second text's
    // top; the gap between the two is 2 units.
    EXPECT_NEAR(first.y - (second.y + second.height), 2.0f, 0.01f);
    // Fixed heights would pass the spacing check too, so the longer text must also be the taller
    // one.
    EXPECT_GT(second.height, first.height);
    f.Click("ruleCloseBtn");
    EXPECT_FALSE(f.Visible("ruleBgView"));

    // Before the game description has come, the start button does nothing.
    f.Click("btn_start");
    EXPECT_FALSE(f.controller->round->record.currentStartBean.has_value());
    f.Click("quitBtn");
    EXPECT_TRUE(f.host.Called("finish"));
}

}  // namespace

namespace {

TEST(TreasureViews, TheWalkInViewPutsTheLifeSizePalacesPointAtTheCameraAndBack) {
    TreasureFixture f;
    f.StartRound(Round({{12, 10}}, {}, {}));
    Object* car = f.controller->palace.cameraCar.Get();
    ASSERT_NE(car, nullptr);
    // The walk-in palace is a second copy that stays hidden until it is asked for; the placed
    // palace keeps its own scale.
    EXPECT_FALSE(car->ActiveSelf());
    EXPECT_EQ(car->LocalScale(), Vec3(1.0f)) << "the walk-in copy is life size";
    f.engine.PostHostMessage("TSARPlacement", "ShowCameraCar", "Camera_wumen");
    f.Frame();
    EXPECT_TRUE(car->ActiveSelf());
    EXPECT_FALSE(f.Palace()->ActiveSelf());
    // The camera's position is read after the frame that handled the message, so both points
    // belong to the same moment.
    const Vec3 eye = Camera::Main(f.engine)->Owner().Position();
    const Vec3 point = car->Find("Camera_wumen")->Position();
    EXPECT_LT(glm::distance(point, eye), 1e-3f);
    f.engine.PostHostMessage("TSARPlacement", "ShowWorldCar", "");
    f.Frame();
    EXPECT_FALSE(car->ActiveSelf());
    // The two palaces take turns: showing one hides the other, so they never overlap in these
    // steps.
    EXPECT_TRUE(f.Palace()->ActiveSelf());

    // A camera point of the template turns the palace to its heading.
    f.controller->palace.arObjectToSpawn->Find("Camera_wumen")->SetLocalEulerAngles({0, 90, 0});
    f.engine.PostHostMessage("TSARPlacement", "ChangeVisualAngle", "Camera_wumen");
    f.Frame();
    EXPECT_NEAR(f.Palace()->LocalEulerAngles().y, 90.0f, 1e-3f);
    // The gesture's stored heading has the opposite sign to the palace's: a turn to 90 degrees is
    // kept as -90. Both must change together, or the stored value would no longer describe the
    // palace.
    EXPECT_NEAR(f.controller->gestures.mouseLook.x, -90.0f, 1e-3f);
}

}  // namespace
