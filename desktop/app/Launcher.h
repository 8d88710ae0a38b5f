#pragma once
// The launcher's choices: which experience to open and with what session. Rows are chosen with
// Up/Down (or a click), values changed with Left/Right (or a click on the arrows), Enter opens.

#include <string>
#include <vector>

#include "desktop/app/HostSession.h"

namespace desktop::app {

class Launcher {
public:
    enum class Row { Experience, User, Debug, Platform, Layout, Open };
    static constexpr int ROW_COUNT = 6;

    explicit Launcher(std::vector<SessionUser> users) : users(std::move(users)) {}

    SessionChoice choice;
    Row selected = Row::Experience;

    // Moves the selection by whole rows.
    void Select(int delta);
    // Changes the selected row's value (a step forwards or backwards).
    void Change(Row row, int delta);
    std::string Label(Row row) const;
    std::string Value(Row row) const;

private:
    std::vector<SessionUser> users;
};

}  // namespace desktop::app
