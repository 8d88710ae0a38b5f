/*
 * Changes the development gateway's state behind the screen's back, either by SQL on its database
 * file or by an unlock request through the module's API client.
 */
#include "WorldFixture.h"

#include <sqlite3.h>

#include "module/gateway/WWApiService.h"

namespace world_test {

void WorldFixture::Sql(const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((temp.Path() / "gateway" / "gateway.db").c_str(), &db), SQLITE_OK);
    // The running gateway uses the same file, so a locked database is retried for up to 5 s.
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

void WorldFixture::Discover(const std::string& landmarkId) {
    bool done = false;
    orvex::WWApiService::Instance(engine).UnlockLandmark(
        landmarkId, [&](bool) { done = true; },
        [&](const orvex::BaseErrorResponseBean& e) {
            ADD_FAILURE() << e.message.value_or("");
            // An error also ends the wait, so the test need not run into the timeout.
            done = true;
        });
    ASSERT_TRUE(RunUntil([&] { return done; }));
}

}  // namespace world_test
