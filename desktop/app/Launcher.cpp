/*
 * Steps through the rows and their values and turns the current choice into display text. Moves of
 * the selection and of the list values go through one wrapping helper, so stepping past either end
 * comes out at the other. The resulting choice holds plain indexes into Experiences() and the user
 * list.
 */
#include "desktop/app/Launcher.h"

namespace desktop::app {

namespace {

// C++ keeps the sign of a remainder, hence the added count: Wrap(-1, 6) is (-1 + 6) % 6 = 5. An
// empty list gives 0 instead of dividing by zero.
int Wrap(int value, int count) { return count > 0 ? ((value % count) + count) % count : 0; }

}  // namespace

// Relies on the rows being numbered from 0 without gaps and on ROW_COUNT matching them: Open (5)
// plus 1 wraps to Experience (0).
void Launcher::Select(int delta) { selected = static_cast<Row>(Wrap(static_cast<int>(selected) + delta, ROW_COUNT)); }

void Launcher::Change(Row row, int delta) {
    switch (row) {
        case Row::Experience:
            choice.experience =
                static_cast<size_t>(Wrap(static_cast<int>(choice.experience) + delta, static_cast<int>(Experiences().size())));
            break;
        case Row::User:
            choice.user = static_cast<size_t>(Wrap(static_cast<int>(choice.user) + delta, static_cast<int>(users.size())));
            break;
        // This row and the next two have two values each, so they flip whatever the sign or size
        // of delta.
        case Row::Debug: choice.debug = !choice.debug; break;
        case Row::Platform:
            choice.platform = choice.platform == ORVEX_PLATFORM_ANDROID ? ORVEX_PLATFORM_IOS : ORVEX_PLATFORM_ANDROID;
            break;
        case Row::Layout: choice.layout = choice.layout == ScreenLayout::Portrait ? ScreenLayout::Landscape : ScreenLayout::Portrait; break;
        case Row::Open: break;
    }
}

std::string Launcher::Label(Row row) const {
    switch (row) {
        case Row::Experience: return "Experience";
        case Row::User: return "User";
        case Row::Debug: return "Debug session";
        case Row::Platform: return "Platform";
        case Row::Layout: return "Screen";
        case Row::Open: return "";
    }
    return "";
}

std::string Launcher::Value(Row row) const {
    switch (row) {
        case Row::Experience: return EntryOf(choice.experience).label;
        // With no users the index stays 0, so the bounds check is what keeps this from reading an
        // empty list.
        case Row::User: return choice.user < users.size() ? users[choice.user].label + "  " + users[choice.user].userId : "none";
        case Row::Debug: return choice.debug ? "on (isDebug: true)" : "off";
        case Row::Platform: return choice.platform == ORVEX_PLATFORM_ANDROID ? "Android" : "iOS";
        case Row::Layout: return choice.layout == ScreenLayout::Portrait ? "portrait" : "landscape";
        case Row::Open: return "Open the module";
    }
    return "";
}

}  // namespace desktop::app
