// The scene table and the host contract as hosts read them through the C interface.

#include <string>
#include <vector>

#include "api/orvex.h"
#include "module/host/HostContract.h"
#include "module/scenes/Scenes.h"

namespace {

// The lists, made once from the scene table and the host's methods: the scenes' ready messages
// first, in table order, then the host's own methods.
struct ContractLists {
    // The three lists hold borrowed pointers to the static texts of the tables, so nothing here is
    // copied or freed.
    std::vector<const char*> activityMethods;
    std::vector<const char*> iosFunctions;
    std::vector<const char*> iosLogNotices;

    // A ready message goes into two lists, since Android takes it as an activity method and iOS as
    // a log notice. Host methods all join the first list, but only notifications join the second.
    // With 3 scenes and 5 methods, 2 of them notifications, that makes 8 activity methods and 5
    // notices.
    ContractLists() {
        for (const orvex::SceneEntry& scene : orvex::Scenes()) {
            activityMethods.push_back(scene.readyMessage);
            iosLogNotices.push_back(scene.readyMessage);
        }
        for (const orvex::HostMethod& method : orvex::HOST_METHODS) {
            activityMethods.push_back(method.activityMethod);
            if (orvex::IsNotification(method)) iosLogNotices.push_back(method.activityMethod);
        }
        for (const char* function : orvex::IOS_FUNCTIONS) iosFunctions.push_back(function);
    }

    // There is no default label, so a compiler can warn when a list is added to the enum but not
    // here. An integer outside the enum, which a C caller can pass, reaches the null at the end.
    const std::vector<const char*>* Of(OrvexContractList list) const {
        switch (list) {
            case ORVEX_CONTRACT_ACTIVITY_METHODS: return &activityMethods;
            case ORVEX_CONTRACT_IOS_FUNCTIONS: return &iosFunctions;
            case ORVEX_CONTRACT_IOS_LOG_NOTICES: return &iosLogNotices;
        }
        return nullptr;
    }
};

const ContractLists& Lists() {
    // Built on the first call and const from then on, so the indices and pointers given to hosts
    // stay valid.
    static const ContractLists lists;
    return lists;
}

}  // namespace

extern "C" {

size_t orvex_scene_count(void) { return orvex::Scenes().size(); }

// Writes to info only on success. The last valid index is orvex_scene_count() - 1.
OrvexResult orvex_scene_info(size_t index, OrvexSceneInfo* info) {
    if (!info) return ORVEX_ERROR_ARGUMENT;
    const auto scenes = orvex::Scenes();
    if (index >= scenes.size()) return ORVEX_ERROR_NOT_FOUND;
    const orvex::SceneEntry& scene = scenes[index];
    *info = {
        .name = scene.name, .readyMessage = scene.readyMessage, .controllerObject = scene.controllerObject, .entryPoint = scene.entryPoint};
    return ORVEX_OK;
}

OrvexResult orvex_scene_hosting(size_t index, OrvexSceneHosting* hosting) {
    if (!hosting) return ORVEX_ERROR_ARGUMENT;
    const auto scenes = orvex::Scenes();
    if (index >= scenes.size()) return ORVEX_ERROR_NOT_FOUND;
    const orvex::SceneEntry& scene = scenes[index];
    OrvexHandOver handOver = ORVEX_HAND_OVER_NONE;
    // Maps by name, so the module's enum and the C enum may number their values differently. A new
    // kind of hand-over needs a case here, or it is reported as ORVEX_HAND_OVER_NONE.
    switch (scene.handOver) {
        case orvex::HandOver::None: handOver = ORVEX_HAND_OVER_NONE; break;
        case orvex::HandOver::Session: handOver = ORVEX_HAND_OVER_SESSION; break;
        case orvex::HandOver::Model: handOver = ORVEX_HAND_OVER_MODEL; break;
    }
    *hosting = {.title = scene.title, .handOver = handOver, .hidesHoldingPage = scene.hidesHoldingPage ? 1 : 0};
    return ORVEX_OK;
}

// An unknown list counts 0 names, so a loop up to the count never asks for one.
size_t orvex_contract_count(OrvexContractList list) {
    const std::vector<const char*>* names = Lists().Of(list);
    return names ? names->size() : 0;
}

const char* orvex_contract_name(OrvexContractList list, size_t index) {
    const std::vector<const char*>* names = Lists().Of(list);
    // The null check must come first, as an unknown list has no vector to measure.
    return names && index < names->size() ? (*names)[index] : nullptr;
}

}  // extern "C"
