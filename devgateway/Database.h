#pragma once
// A thin layer over SQLite: a connection, prepared statements with bound parameters, and a
// transaction guard. Outside input only ever reaches SQL through Bind.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace devgateway {

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db(db), stmt(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQL.
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& BindNull(int index);
    Statement& Bind(int index, const std::optional<std::string>& value) { return value ? Bind(index, *value) : BindNull(index); }

    // Advances to the next row: true with a row, false when done; an error is a failure.
    engine::Result<bool> Step();
    // Runs a statement that returns no rows.
    engine::Result<void> Run();

    // Columns are numbered from 0.
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    std::int64_t Int(int column) const;
    double Real(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db;
    sqlite3_stmt* stmt;
    bool failed = false;
};

class Database {
public:
    static engine::Result<std::unique_ptr<Database>> Open(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs fixed SQL text (schema, pragmas); never built from outside input.
    engine::Result<void> Exec(const char* sql);
    engine::Result<Statement> Prepare(std::string_view sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;

private:
    explicit Database(sqlite3* db) : db(db) {}
    sqlite3* db;
};

// Begins an immediate transaction; rolls it back on destruction unless committed.
class Transaction {
public:
    static engine::Result<Transaction> Begin(Database& db);
    Transaction(Transaction&& other) noexcept : db(other.db) { other.db = nullptr; }
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    engine::Result<void> Commit();

private:
    explicit Transaction(Database& db) : db(&db) {}
    Database* db;
};

}  // namespace devgateway

// Evaluates a Result<T> expression; on failure returns its error, else binds the value.
#define DG_ASSIGN(var, expr)                                \
    auto var##Result_ = (expr);                             \
    if (!var##Result_.Ok()) return var##Result_.GetError(); \
    auto var = std::move(var##Result_).Value()
