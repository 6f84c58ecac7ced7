#include "backend/Storage/Migrations.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Nimbo::Migrations {
namespace {

// Each step is one text for both engines. Where their words differ the text names what is meant:
//   {INT}            a 64-bit integer column: INTEGER in SQLite (always 64 bits there), BIGINT in PostgreSQL
//   {ID_KEY}         an integer primary key the database numbers itself
//   {WITHOUT_ROWID}  after a table keyed by its primary key: SQLite stores it without a rowid (PostgreSQL
//                    tables have none)
//   {SQLITE_ONLY}    at the start of a line: a statement only SQLite runs (the line is left out otherwise)
const char* const STEPS[] = {
    // 1: players, consent records, analytics, served records.
    R"sql(
CREATE TABLE players (
    object_id               TEXT PRIMARY KEY,
    install_id              TEXT NOT NULL,
    game_edition_id         TEXT NOT NULL,
    game_edition_version    TEXT NOT NULL,
    locale                  TEXT NOT NULL DEFAULT '',
    country                 TEXT NOT NULL DEFAULT '',
    push_notification_token TEXT NOT NULL DEFAULT '',
    advertising_id          TEXT NOT NULL DEFAULT '',
    vendor_id               TEXT NOT NULL DEFAULT '',
    facebook_business_token TEXT NOT NULL DEFAULT '',
    facebook_id             TEXT NOT NULL DEFAULT '',
    name                    TEXT NOT NULL DEFAULT '',
    client_ab_groups        TEXT NOT NULL DEFAULT '{}',
    acquisition             TEXT NOT NULL DEFAULT '[]',
    status                  TEXT NOT NULL DEFAULT 'active',
    player_type             TEXT NOT NULL DEFAULT 'regular_player',
    created_on              {INT} NOT NULL,
    updated_on              {INT} NOT NULL,
    last_active             {INT} NOT NULL
);
CREATE TABLE consent_records (
    object_id   TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL UNIQUE REFERENCES players(object_id),
    created_on  {INT} NOT NULL,
    updated_on  {INT} NOT NULL
);
CREATE TABLE consents (
    record_id   TEXT NOT NULL REFERENCES consent_records(object_id),
    consent_id  TEXT NOT NULL,
    status      TEXT NOT NULL,
    device_time {INT} NOT NULL,
    PRIMARY KEY (record_id, consent_id)
);
CREATE TABLE analytics_batches (
    player_id    TEXT NOT NULL,
    request_hash TEXT NOT NULL,
    received_on  {INT} NOT NULL,
    event_count  {INT} NOT NULL,
    PRIMARY KEY (player_id, request_hash)
){WITHOUT_ROWID};
CREATE TABLE analytics_events (
    id                      {ID_KEY},
    player_id               TEXT NOT NULL,
    request_hash            TEXT NOT NULL,
    event_type              TEXT NOT NULL,
    parameters              TEXT,
    device_time_ms          {INT} NOT NULL,
    cumulative_session_time {INT} NOT NULL,
    event_order             {INT} NOT NULL,
    force_record            {INT} NOT NULL,
    received_on             {INT} NOT NULL
);
CREATE TABLE records (
    object_id   TEXT PRIMARY KEY,
    object_type TEXT NOT NULL,
    body        TEXT NOT NULL,
    created_on  {INT} NOT NULL,
    updated_on  {INT} NOT NULL,
    deleted_on  {INT} NOT NULL DEFAULT 0
);
)sql",
    // 2: the write order of each player field (the request time of its last applied write, so an older write
    // arriving late cannot roll it back), the writes already applied (so a replay changes nothing), the
    // order consents were first given in, and the per-player index that export and erase walk.
    R"sql(
ALTER TABLE players ADD COLUMN country_time {INT} NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN push_notification_token_time {INT} NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN advertising_id_time {INT} NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN vendor_id_time {INT} NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN facebook_business_token_time {INT} NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN facebook_id_time {INT} NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN name_time {INT} NOT NULL DEFAULT 0;
ALTER TABLE consents ADD COLUMN position {INT} NOT NULL DEFAULT 0;
{SQLITE_ONLY}UPDATE consents SET position = rowid;
CREATE TABLE applied_writes (
    player_id    TEXT NOT NULL,
    request_hash TEXT NOT NULL,
    write_time   {INT} NOT NULL,
    applied_on   {INT} NOT NULL,
    PRIMARY KEY (player_id, request_hash)
){WITHOUT_ROWID};
CREATE INDEX analytics_events_by_player ON analytics_events (player_id);
)sql",
    // 3: the economy. One account row per player and record ("bank", "base_inventory",
    // "mutation_history_data") with its identity and times (the history row also holds the highest applied
    // mutation index), the balances of the bank and the inventory, and the log of applied mutations, whose key
    // (player, mutation index) lets each mutation be applied once however many copies arrive.
    R"sql(
CREATE TABLE economy_accounts (
    player_id      TEXT NOT NULL,
    object_type    TEXT NOT NULL,
    object_id      TEXT NOT NULL UNIQUE,
    mutation_index {INT} NOT NULL DEFAULT 0,
    created_on     {INT} NOT NULL,
    updated_on     {INT} NOT NULL,
    PRIMARY KEY (player_id, object_type)
){WITHOUT_ROWID};
CREATE TABLE economy_balances (
    player_id   TEXT NOT NULL,
    object_type TEXT NOT NULL,
    code        TEXT NOT NULL,
    amount      {INT} NOT NULL,
    PRIMARY KEY (player_id, object_type, code)
){WITHOUT_ROWID};
CREATE TABLE mutation_log (
    player_id      TEXT NOT NULL,
    mutation_index {INT} NOT NULL,
    object_type    TEXT NOT NULL,
    code           TEXT NOT NULL,
    amount         {INT} NOT NULL,
    description    TEXT NOT NULL,
    applied_on     {INT} NOT NULL,
    PRIMARY KEY (player_id, mutation_index)
){WITHOUT_ROWID};
)sql",
};

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string InDialect(std::string_view step, SqlDialect dialect) {
    const bool sqlite = dialect == SqlDialect::Sqlite;
    constexpr std::string_view SQLITE_ONLY = "{SQLITE_ONLY}";
    std::string out;
    for (std::size_t from = 0; from < step.size();) {
        std::size_t end = step.find('\n', from);
        end = end == std::string_view::npos ? step.size() : end + 1;
        std::string_view line = step.substr(from, end - from);
        from = end;
        if (line.substr(0, SQLITE_ONLY.size()) == SQLITE_ONLY) {
            if (!sqlite) continue;
            line.remove_prefix(SQLITE_ONLY.size());
        }
        out += line;
    }
    ReplaceAll(out, "{INT}", sqlite ? "INTEGER" : "BIGINT");
    ReplaceAll(out, "{ID_KEY}", sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    ReplaceAll(out, "{WITHOUT_ROWID}", sqlite ? " WITHOUT ROWID" : "");
    return out;
}

const std::vector<std::string>& StepsIn(SqlDialect dialect) {
    static const auto all = [](SqlDialect d) {
        std::vector<std::string> texts;
        for (const char* step : STEPS) texts.push_back(InDialect(step, d));
        return texts;
    };
    static const std::vector<std::string> sqlite = all(SqlDialect::Sqlite);
    static const std::vector<std::string> postgres = all(SqlDialect::Postgres);
    return dialect == SqlDialect::Sqlite ? sqlite : postgres;
}

}  // namespace

int Count() { return static_cast<int>(std::size(STEPS)); }

const char* Step(int index, SqlDialect dialect) {
    if (index < 0 || index >= Count()) return nullptr;
    return StepsIn(dialect)[static_cast<std::size_t>(index)].c_str();
}

}  // namespace Nimbo::Migrations
