#pragma once
// What the option strip and the popup panel need of a scene controller: applying the option the
// user tapped, and nothing else. Every floor-placed controller (showcase, fireworks, treasure hunt)
// is one, so the strip reaches whichever controller the scene holds:
//
//     if (auto* target = engine.FindObjectOfType<orvex::ModelOptionTarget>(true)) ...
//
// A controller that offers only some kinds (the fireworks offer wishes) leaves the other steps as
// they are here: they do nothing.

#include <string>

#include "engine/core/Component.h"
#include "module/records/ShowcaseRecords.h"

namespace orvex {

class ModelOptionTarget : public engine::Component {
public:
    // A camera angle by its point name: tapping the applied one again releases it.
    virtual void ChangeVisualAngle(const std::string& tag) { (void)tag; }
    // A tray, an action or a wish from the current model's lists: tapping the applied one again
    // removes it.
    virtual void NewChangeTray(const ConfigBean& bean) { (void)bean; }
    virtual void NewChangeAction(const ConfigBean& bean) { (void)bean; }
    virtual void NewChangeWish(const ConfigBean& bean) { (void)bean; }
};

}  // namespace orvex
