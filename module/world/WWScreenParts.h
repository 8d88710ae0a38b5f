#pragma once
// Small building helpers of the world screen's parts (internal to module/world).

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "module/host/ColorUtil.h"
#include "module/host/UiHelpers.h"
#include "module/world/WWScreenPanels.h"

namespace orvex::wwparts {

inline constexpr engine::Vec2 FULL_MIN{0, 0};
inline constexpr engine::Vec2 FULL_MAX{1, 1};
inline constexpr engine::Vec2 CENTRE{0.5f, 0.5f};
inline constexpr engine::Vec2 TOP_LEFT{0, 1};
inline constexpr engine::Vec2 TOP_RIGHT{1, 1};
inline constexpr engine::Vec2 TOP_CENTRE{0.5f, 1};
inline constexpr engine::Vec2 BOTTOM_CENTRE{0.5f, 0};
inline constexpr engine::Vec2 BOTTOM_RIGHT{1, 0};
inline constexpr engine::Vec2 BOTTOM_LEFT{0, 0};
inline constexpr engine::Vec2 MIDDLE_LEFT{0, 0.5f};
inline constexpr engine::Vec2 MIDDLE_RIGHT{1, 0.5f};

// An element with the same point for both anchors and the pivot.
inline engine::Object* Element(engine::Engine& engine, const std::string& name, engine::Object& parent, engine::Vec2 corner,
                               engine::Vec3 position, engine::Vec2 size) {
    engine::Object* element = MakeElement(engine, name, &parent);
    ObjLayout(*element, corner, corner, corner, position, size);
    return element;
}

inline engine::ui::Image* AddPicture(engine::Object& element, const std::string& picture) {
    auto* image = element.AddComponent<engine::ui::Image>();
    image->SetPicture(picture);
    return image;
}

inline engine::ui::Image* AddColour(engine::Object& element, engine::Log& log, const char* hex) {
    auto* image = element.AddComponent<engine::ui::Image>();
    image->color = ColorUtil::HexToColor(hex, log);
    return image;
}

inline void SetPicture(const engine::Handle<engine::Object>& element, const std::string& picture) {
    if (engine::Object* o = element.Get())
        if (auto* image = o->GetComponent<engine::ui::Image>()) image->SetPicture(picture);
}

inline engine::ui::Text* TextOf(const engine::Handle<engine::Object>& element) {
    engine::Object* o = element.Get();
    return o ? o->GetComponent<engine::ui::Text>() : nullptr;
}

// Binds a button on `element` to a step of a panel (adding the button when there is none); the
// step does nothing once the panel's host is gone. `replace` drops the earlier bindings first.
enum class Binding { Add, Replace };
template <class Panel, class Action>
void OnClick(Panel& panel, engine::Object& element, Action action, Binding binding = Binding::Add) {
    auto* button = element.GetComponent<engine::ui::Button>();
    if (!button) button = element.AddComponent<engine::ui::Button>();
    if (binding == Binding::Replace) button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self = RefOf(panel), action = std::move(action)] {
        if (Panel* p = self.Get()) action(*p);
    });
}

inline void Unbind(const engine::Handle<engine::Object>& element) {
    if (engine::Object* o = element.Get())
        if (auto* button = o->GetComponent<engine::ui::Button>()) button->onClick.RemoveAllListeners();
}

// The text after the last "_" of a name (the whole name when it has none).
inline std::string Suffix(const std::string& name) {
    const size_t cut = name.rfind('_');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace orvex::wwparts
