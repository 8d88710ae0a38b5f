#pragma once
// What a UI element shows, looked up by name among the active elements of the engine's canvases.

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"

namespace testing_support {

inline bool ElementShown(engine::Engine& engine, const std::string& element) {
    engine::Object* o = engine::ui::FindElement(engine, element);
    return o && o->ActiveInHierarchy();
}

// The picture of the element's image ("" without the element).
inline std::string ElementPicture(engine::Engine& engine, const std::string& element) {
    engine::Object* o = engine::ui::FindElement(engine, element);
    return o ? o->GetComponent<engine::ui::Image>()->PictureName() : "";
}

// The element's text ("" without the element).
inline std::string ElementText(engine::Engine& engine, const std::string& element) {
    engine::Object* o = engine::ui::FindElement(engine, element);
    return o ? o->GetComponent<engine::ui::Text>()->text : "";
}

}  // namespace testing_support
