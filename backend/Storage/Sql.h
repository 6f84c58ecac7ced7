#pragma once
// The one SQL surface the stores are written against, served by both storages (SQLite and PostgreSQL).
//
// Every statement is a compile-time SQL text (a string literal: its address is the key of the connection's
// prepared-statement cache) with numbered parameters ?1, ?2, ... bound to values; no SQL is ever built from
// input. The texts keep to what both engines understand alike: ON CONFLICT upserts, CASE in place of
// two-argument MAX/MIN, CAST where a parameter's type would otherwise be unknown, 64-bit integers and texts.
//
// Ownership: a Connection owns its cursors (one per SQL text); a Statement borrows one for a single
// execution and resets it when it goes out of scope.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Nimbo {

/// The engine behind a connection, for the few places that must differ (schema texts, maintenance).
enum class SqlDialect { Sqlite, Postgres };

/// One prepared statement of a connection, run once per Statement. Implemented by each storage.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void BindText(int index, std::string_view text) = 0;
    virtual void BindInt(int index, int64_t value) = 0;
    virtual void BindNull(int index) = 0;
    /// Runs (first call) or advances: true while a row is available. False at the end or on an error.
    virtual bool Step() = 0;
    /// True when the last Step failed; ConstraintFailed when it failed on a UNIQUE / PRIMARY KEY constraint.
    virtual bool Failed() const = 0;
    virtual bool ConstraintFailed() const = 0;
    /// Column readers of the current row (0-based); NULL reads as "" / 0.
    virtual std::string Text(int column) const = 0;
    virtual int64_t Int(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    /// Rows changed by this execution (INSERT, UPDATE, DELETE), after Step.
    virtual int Changes() const = 0;
    /// Forgets the bindings and the result, ready for the next execution.
    virtual void Reset() = 0;
};

/// One open connection with its cache of prepared statements. Used by one thread at a time.
class Connection {
public:
    virtual ~Connection() = default;
    /// The cursor of a constant SQL text (prepared on first use, then reused). Null on a preparation error,
    /// which is logged.
    virtual Cursor* Prepare(const char* sql) = 0;
    /// Runs SQL without parameters or results (schema, transaction control). False on error, logged.
    virtual bool Exec(const char* sql) = 0;
    /// Rows changed by the last statement run through a Statement on this connection.
    int Changes() const { return m_changes; }
    virtual SqlDialect Dialect() const = 0;
    /// The engine's text for the last error.
    virtual std::string LastError() const = 0;

    /// Noted by Statement after each execution (Changes()).
    void NoteChanges(int changes) { m_changes = changes; }

private:
    int m_changes = 0;
};

/// A prepared statement bound for one execution; resets it when destroyed.
class Statement {
public:
    /// Borrows the connection's statement for `sql` (a string literal).
    Statement(Connection& connection, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// False when the statement could not be prepared; every other call is then a no-op.
    bool Valid() const { return m_cursor != nullptr; }
    /// Binds parameter `index` (1-based) to a text, an integer, or SQL NULL (nullopt).
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, const std::optional<std::string>& text);
    Statement& BindNull(int index);
    /// Runs one step: true while a row is available. Errors are logged and end the steps (false);
    /// Failed() then tells them apart from the normal end.
    bool Step();
    /// True when the last Step failed (constraint violation, I/O error).
    bool Failed() const { return m_failed; }
    /// True when the last Step failed on a UNIQUE / PRIMARY KEY constraint.
    bool ConstraintFailed() const { return m_constraint; }
    /// Column readers of the current row (0-based); NULL reads as "" / 0.
    std::string Text(int column) const { return m_cursor ? m_cursor->Text(column) : std::string(); }
    int64_t Int(int column) const { return m_cursor ? m_cursor->Int(column) : 0; }
    bool IsNull(int column) const { return !m_cursor || m_cursor->IsNull(column); }

    /// Runs a statement that returns no rows; true when it succeeded.
    bool Run() {
        Step();
        return !m_failed;
    }

private:
    Connection& m_connection;
    Cursor* m_cursor;
    bool m_failed = false;
    bool m_constraint = false;
};

}  // namespace Nimbo
