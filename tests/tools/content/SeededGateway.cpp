/*
 * Test fixture that opens a gateway store on a new database file in a temporary folder and scans
 * that file for content paths. SetUp loads the development settings and opens the store with their
 * users. ReferencedFiles does not go through the store: it opens the same file over its own
 * read-only SQLite connection, so it needs SetUp to have succeeded.
 */
#include "SeededGateway.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <vector>

#include "devgateway/DevGateway.h"

namespace contenttest {

namespace fs = std::filesystem;

void SeededGateway::SetUp() {
    databasePath = (folder / "gateway.db").string();
    auto settings = devgateway::LoadSettings(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
    ASSERT_TRUE(settings.Ok()) << settings.ErrorMessage();
    auto opened = devgateway::Store::Open(databasePath, settings.Value().users);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    store = std::move(opened).Value();
}

// Destroys the store here, before the fixture's members go and the temporary folder with them.
void SeededGateway::TearDown() { store.reset(); }

std::set<std::string> SeededGateway::ReferencedFiles() {
    // A content path: folders and a file name with one of the served extensions, no spaces.
    static const std::regex PATH(R"(^[A-Za-z0-9_\-]+(/[A-Za-z0-9_.+\-]+)+\.(glb|gltf|png|jpg|jpeg|mp3|json)$)");
    std::set<std::string> files;
    auto consider = [&](const std::string& text) {
        if (std::regex_match(text, PATH)) {
            files.insert(text);
            return;
        }
        // With exceptions switched off, text that is not JSON gives a discarded value; is_array is
        // false for it, so ordinary prose is skipped.
        const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
        if (list.is_array())
            for (const auto& item : list)
                if (item.is_string() && std::regex_match(item.get<std::string>(), PATH)) files.insert(item.get<std::string>());
    };

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << databasePath;
        // SQLite normally hands back a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return files;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const std::string& table : tables) {
        // Table names come from the database's own catalogue.
        const std::string sql = "SELECT * FROM \"" + table + "\"";
        // A failed prepare sets stmt to null, so skipping the table leaves no statement to
        // finalize.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) consider(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return files;
}

}  // namespace contenttest
