#pragma once
// A part of a code-built screen: it owns some of the screen's elements and the state that goes with
// them, and builds them itself. The screen component (its host) holds its panels, builds them in
// drawing order and passes the scene's calls on. A panel lives as long as its host; a step it hands
// to a button, a timer or a gateway answer reaches it through a `PanelRef`, which reads null once
// the host is gone.
//
//     class TreasureStartPanel : public ScreenPanel {
//     public:
//         using ScreenPanel::ScreenPanel;
//         void Build(engine::Object& root);
//     };
//     ...
//     OnPanelClick(*this, *rank, [](TreasureStartPanel& panel) { panel.OpenRanking(); });

#include <utility>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace orvex {

class ScreenPanel {
public:
    explicit ScreenPanel(engine::Component& host) : host(host) {}
    ScreenPanel(const ScreenPanel&) = delete;
    ScreenPanel& operator=(const ScreenPanel&) = delete;

    engine::Component& Host() const { return host; }
    engine::Engine& GetEngine() const { return host.GetEngine(); }

protected:
    engine::Component& host;
};

// A way back to a panel from a delayed step: empty once the panel's host is gone.
template <class Panel>
class PanelRef {
public:
    explicit PanelRef(Panel& panel) : host(panel.Host().GetHandle()), panel(&panel) {}
    Panel* Get() const { return host.Get() ? panel : nullptr; }

private:
    engine::Handle<engine::Component> host;
    Panel* panel;
};

template <class Panel>
PanelRef<Panel> RefOf(Panel& panel) {
    return PanelRef<Panel>(panel);
}

// Makes `element` a button (adding one when it has none) whose tap runs `step(panel)` while the
// panel's host lives.
template <class Panel, class Step>
void OnPanelClick(Panel& panel, engine::Object& element, Step step) {
    auto* button = element.GetComponent<engine::ui::Button>();
    if (!button) button = element.AddComponent<engine::ui::Button>();
    button->onClick.AddListener([self = RefOf(panel), step = std::move(step)] {
        if (Panel* p = self.Get()) step(*p);
    });
}

}  // namespace orvex
