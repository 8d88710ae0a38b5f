/*
 * Wraps SQLite's C calls in owning types that report a database failure as a Result.
 * Database::Open configures the connection, Prepare hands out a Statement that borrows it, and
 * Transaction brackets several statements. Statements must be gone before their Database, because
 * sqlite3_close refuses to close while one is still unfinalized.
 */
#include "devgateway/Database.h"

#include <sqlite3.h>

#include <utility>

namespace devgateway {

using engine::MakeError;
using engine::Result;

Statement::~Statement() {
    if (stmt) sqlite3_finalize(stmt);
}

// Clearing the source's handle leaves a single owner, so the statement is finalized once. A
// recorded bind failure moves along, and Step still reports it.
Statement::Statement(Statement&& other) noexcept : db(other.db), stmt(other.stmt), failed(other.failed) { other.stmt = nullptr; }

Statement& Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before Step. A failure is
    // only noted in `failed`, which keeps Bind chainable; Step turns it into an error before
    // running anything.
    if (sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) failed = true;
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK) failed = true;
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(stmt, index, value) != SQLITE_OK) failed = true;
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(stmt, index) != SQLITE_OK) failed = true;
    return *this;
}

Result<bool> Statement::Step() {
    if (failed) return MakeError("binding a parameter failed");
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return MakeError(std::string("database: ") + sqlite3_errmsg(db));
}

Result<void> Statement::Run() {
    auto stepped = Step();
    if (!stepped) return stepped.GetError();
    return {};
}

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

std::optional<std::string> Statement::OptionalText(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt, column); }

double Statement::Real(int column) const { return sqlite3_column_double(stmt, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }

Result<std::unique_ptr<Database>> Database::Open(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite can hand back a handle even when opening fails, so it is closed here, after its
        // message was copied. Closing null does nothing.
        sqlite3_close(db);
        return MakeError("cannot open database " + path + ": " + message);
    }
    std::unique_ptr<Database> database(new Database(db));
    sqlite3_busy_timeout(db, 5000);
    // Foreign keys are a setting of the connection, not of the file, so each Open must turn them
    // on.
    auto pragmas = database->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    if (!pragmas) return pragmas.GetError();
    return database;
}

Database::~Database() { sqlite3_close(db); }

Result<void> Database::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return MakeError("database: " + text);
    }
    return {};
}

Result<Statement> Database::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return MakeError(std::string("database: ") + sqlite3_errmsg(db));
    return Statement(db, stmt);
}

int Database::Changes() const { return sqlite3_changes(db); }

Result<Transaction> Transaction::Begin(Database& db) {
    // IMMEDIATE takes the write lock at once, so another connection cannot change what the
    // transaction reads before it writes.
    auto begun = db.Exec("BEGIN IMMEDIATE");
    if (!begun) return begun.GetError();
    return Transaction(db);
}

Transaction::~Transaction() {
    if (db) (void)db->Exec("ROLLBACK");
}

Result<void> Transaction::Commit() {
    auto committed = db->Exec("COMMIT");
    if (!committed) return committed;
    // Cleared only once COMMIT has succeeded; after a failed one the destructor still rolls back.
    db = nullptr;
    return {};
}

}  // namespace devgateway
