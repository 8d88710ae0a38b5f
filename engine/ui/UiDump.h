#pragma once
// Dumps and look-ups of the UI for the headless player (part of engine/ui/Ui.h).

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Engine.h"

namespace engine::ui {

// ---- Dumps and look-ups for the headless player --------------------------------------------

// The UI as JSON: {"canvas": {"width", "height", "scale", "screenWidth", "screenHeight"},
// "elements": [...]}, elements in drawing order with path, name, parent, activeSelf, visible,
// rect and screenRect ({x, y, w, h}), image / rawImage ({picture, color}), text ({value, size,
// bold, align, color}, plus "fontSize" when best fit chose another size), button, slider (its
// value), scroll ({x, y}: the normalised position), layer.
// Numbers are rounded to 3 decimals so equal states dump byte-identical. docs/ui.md has details.
nlohmann::ordered_json DumpUi(Engine& engine);

// The first active element in drawing order whose path is `nameOrPath`, else whose name is; null
// when there is none.
Object* FindElement(Engine& engine, const std::string& nameOrPath);
// The centre of that element's rectangle in screen pixels.
std::optional<Vec2> ElementScreenCenter(Engine& engine, const std::string& nameOrPath);

}  // namespace engine::ui
