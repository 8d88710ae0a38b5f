// The show list window of the fireworks screen on its own: a bare host component and a canvas on a
// real engine at a fixed step, with no scene controller and no gateway.

#include <gtest/gtest.h>

#include "module/fireworks/FWScreenPanels.h"
#include "support/PanelFixture.h"

using namespace engine;
using orvex::FWShowListPanel;
using orvex::ModelDetailBean;
using testing_support::PanelFixture;

namespace {

// Takes one panel through a run of connected steps: a list of two shows opens a window, a clicked
// entry becomes what the start button hands to onStart, a null list brings a new window, and
// hiding and resetting carry the back button between canvas and window. Each step starts from the
// window and button position that the one before it left.
ModelDetailBean Show(const std::string& id, const std::string& name) {
    ModelDetailBean show;
    show.modelId = id;
    show.name = name;
    return show;
}

TEST(FireworksShowList, EachListReplacesTheWindowTheBackButtonMovesAlongAndStartTakesTheSelectedShow) {
    PanelFixture f;
    Object* canvas = f.canvas;
    Object* back = f.engine.CreateObject("backBtn");
    back->SetParent(canvas, false);
    FWShowListPanel shows(*f.host);
    std::vector<std::string> toasts, started;
    shows.toast = [&](const std::string& text) { toasts.push_back(text); };
    shows.onStart = [&](const ModelDetailBean& show) { started.push_back(show.modelId.value_or("")); };

    const std::vector<ModelDetailBean> list{Show("fw001", "金色"), Show("fw002", "银色")};
    shows.SetFireworksList(list, *canvas, back, nullptr);
    Object* first = shows.FireworksWindow.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(back->Parent(), first);
    EXPECT_EQ(shows.content_eff->ChildCount(), 2u);

    // Nothing is selected yet, so this click ends in the toast. The later check that started holds
    // just fw002 also shows that it did not reach onStart.
    shows.OnStartClick();
    EXPECT_EQ(toasts, std::vector<std::string>{FWShowListPanel::NO_SELECTION_TOAST});
    shows.OnItemClick(list[1]);
    shows.OnStartClick();
    EXPECT_EQ(started, std::vector<std::string>{"fw002"});

    shows.SetFireworksList(std::nullopt, *canvas, back, nullptr);
    f.Run(1.0 / 60);
    // The old pointer is compared but not dereferenced, since its object may be gone by now.
    EXPECT_FALSE(shows.FireworksWindow.Get() == first);
    EXPECT_EQ(back->Parent(), shows.FireworksWindow.Get()) << "the back button lives on in the new window";
    EXPECT_EQ(toasts.back(), FWShowListPanel::EMPTY_LIST_TOAST);

    shows.HideFireworks(canvas, back);
    EXPECT_FALSE(shows.FireworksWindow->ActiveSelf());
    EXPECT_EQ(back->Parent(), canvas);
    shows.ResetFireworks(back);
    EXPECT_TRUE(shows.FireworksWindow->ActiveSelf());
    EXPECT_EQ(back->Parent(), shows.FireworksWindow.Get());
}

}  // namespace
