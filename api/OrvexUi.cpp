// The UI side of the C interface: dumps and element look-ups for the headless player and tests.

#include <nlohmann/json.hpp>

#include "api/OrvexModule.h"
#include "engine/ui/Ui.h"

extern "C" {

char* orvex_dump_ui(OrvexModule* module) {
    if (!module) return nullptr;
    char* out = nullptr;
    (void)orvexapi::Guard(module, "orvex_dump_ui", [&] {
        out = orvexapi::CopyString(engine::ui::DumpUi(*module->engine).dump(1));
        return ORVEX_OK;
    });
    return out;
}

OrvexResult orvex_ui_element_center(OrvexModule* module, const char* nameOrPath, float* x, float* y) {
    if (!module || !nameOrPath || !x || !y) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_ui_element_center", [&] {
        auto center = engine::ui::ElementScreenCenter(*module->engine, nameOrPath);
        if (!center) return ORVEX_ERROR_NOT_FOUND;
        *x = center->x;
        *y = center->y;
        return ORVEX_OK;
    });
}

}  // extern "C"
