/*
 * Checks that a tap on the option strip reaches the scene's controller through the
 * ModelOptionTarget interface, whatever its concrete class. The strip's type selects which of the
 * four methods is called, and the tapped bean supplies the argument. The controller here writes
 * down each request as text, so a case is checked by comparing one list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ModuleFixture.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/ModelOptionTarget.h"

using testing_support::ModuleFixture;

namespace {

// A scene controller that is not the showcase's: it only notes what the strip asks of it.
class NotingController : public orvex::ModelOptionTarget {
public:
    std::vector<std::string> asked;
    void ChangeVisualAngle(const std::string& tag) override { asked.push_back("angle " + tag); }
    // A bean without a key is noted with an empty one, giving "tray " and no exception.
    void NewChangeTray(const orvex::ConfigBean& bean) override { asked.push_back("tray " + bean.key.value_or("")); }
    void NewChangeAction(const orvex::ConfigBean& bean) override { asked.push_back("action " + bean.key.value_or("")); }
    void NewChangeWish(const orvex::ConfigBean& bean) override { asked.push_back("wish " + bean.key.value_or("")); }
};

}  // namespace

TEST(OptionStrip, AppliesATappedOptionToWhicheverControllerTheSceneHolds) {
    ModuleFixture f;
    orvex::Consts& consts = orvex::Mod(f.engine).consts;
    // Nothing here hands the controller to the strip, so the strip has to find it in the scene by
    // itself.
    auto* controller = f.engine.CreateObject("FWARPlacement")->AddComponent<NotingController>();
    auto* strip = f.engine.CreateObject("GenerateSlidingList")->AddComponent<orvex::GenerateSlidingList>();

    const struct {
        const std::string& type;
        std::string expected;
    } cases[] = {{consts.POP_TYPE_CAMERA, "angle k"},
                 {consts.POP_TYPE_TRAY, "tray k"},
                 {consts.POP_TYPE_ACTION, "action k"},
                 {consts.POP_TYPE_WISH, "wish k"}};
    for (const auto& c : cases) {
        // Cleared for each case, so comparing with a list of one entry also shows that no second
        // method was called.
        controller->asked.clear();
        strip->type = c.type;
        // Key and name differ in case, so "angle k" shows that the key was passed on and not the
        // name. No frame follows, so the tap must take effect within the call.
        strip->OnItemClick({.key = "k", .name = "K"});
        EXPECT_EQ(controller->asked, std::vector<std::string>{c.expected}) << c.type;
    }
}
