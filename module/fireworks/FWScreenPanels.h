#pragma once
// The show list window of the fireworks screen (`FWCanvasScript`): rebuilt for every list answer,
// it lies over the whole screen with the row of shows, the selection mark and the start button.
// The panel owns the window and the selection; the screen passes the scene's calls on.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "module/host/ScreenPanel.h"
#include "module/records/ShowcaseRecords.h"

namespace orvex {

class FWShowListPanel : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    static constexpr const char* EMPTY_LIST_TOAST = "数据异常";
    static constexpr const char* NO_SELECTION_TOAST = "请选择烟花";

    // A toast over the screen, and what the start button does with the selected show.
    std::function<void(const std::string&)> toast;
    std::function<void(const ModelDetailBean&)> onStart;

    // The selected show of the list window, or none.
    std::optional<ModelDetailBean> nowFirework;

    engine::Handle<engine::Object> FireworksWindow;
    engine::Handle<engine::Object> content_eff;

    // Replaces the window under root with one for `list` (the toast "数据异常" when it is missing
    // or empty); the back button moves into the new window.
    void SetFireworksList(const std::optional<std::vector<ModelDetailBean>>& list, engine::Object& root, engine::Object* back,
                          const engine::ui::FontPtr& font);
    // The window goes, the back button back to root; or the window again, with the back button.
    void HideFireworks(engine::Object* root, engine::Object* back);
    void ResetFireworks(engine::Object* back);
    // A tap on the list item of `show`: items are matched by their displayed name.
    void OnItemClick(const ModelDetailBean& show);
    // The start button: starts the selected show, or "请选择烟花" without one.
    void OnStartClick();

private:
    void AddItem(engine::Object& row, const ModelDetailBean& show, const engine::ui::FontPtr& font);
};

}  // namespace orvex
