/*
 * Forwards binds and steps to a cursor borrowed from the connection, then keeps the outcome as
 * flags here and the change count on the connection.
 */
#include "backend/Storage/Sql.h"

namespace Nimbo {

Statement::Statement(Connection& connection, const char* sql)
    : m_connection(connection), m_cursor(connection.Prepare(sql)) {}

Statement::~Statement() {
    // The cursor outlives this object in the connection's cache; unreset, an unfinished SQLite
    // read would keep its snapshot open.
    if (m_cursor) m_cursor->Reset();
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (m_cursor) m_cursor->BindText(index, text);
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (m_cursor) m_cursor->BindInt(index, value);
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& text) {
    // An empty string stays a text; only nullopt becomes NULL.
    return text ? Bind(index, std::string_view(*text)) : BindNull(index);
}

Statement& Statement::BindNull(int index) {
    if (m_cursor) m_cursor->BindNull(index);
    return *this;
}

bool Statement::Step() {
    if (!m_cursor) {
        // Makes Run() report failure instead of an empty result.
        m_failed = true;
        return false;
    }
    const bool row = m_cursor->Step();
    m_failed = m_cursor->Failed();
    m_constraint = m_cursor->ConstraintFailed();
    // After a failed step the connection keeps its previous count.
    if (!m_failed) m_connection.NoteChanges(m_cursor->Changes());
    return row;
}

}  // namespace Nimbo
