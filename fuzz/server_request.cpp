// nimbo-server's request handling in process: the payload (envelope), the signature check and each
// handler's argument validation, through the very router and handlers the server runs, over a SQLite
// database of its own.
//
// The first byte chooses the route (low four bits), whether the request is signed with the registered
// player's key (0x10), and whether the rest is the request's arguments inside a well-formed payload (0x20,
// so the handlers see it) or the raw request ("METHOD /path\n" then the body, or the query for a GET).
// In the first form the text is "<args JSON>\n<extra payload members>" (members as JSON text, or
// "k=v&k=v" for a GET).
//
// Checks: every answer is a well-formed envelope (success: {"response": text of {"status", "resources",
// "time"}}; failure: {"status": the HTTP status, "message"}); no answer is a 500 (the database is a healthy
// local file, so nothing may fail inside); a refused request (HTTP status 400 or more) changes no stored row.
// FUZZ_SHOW_ANSWERS=1 prints every request's answer.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/HttpTypes.h"
#include "backend/ServerCore.h"
#include "core/Crypto.h"
#include "core/JsonSerializer.h"
#include "fuzz/FuzzCheck.h"

namespace {

using ZDCore::Utils::JsonSerializer;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

constexpr const char* ADMIN_TOKEN = "fuzz-admin-token";
// A fresh database now and then keeps each execution as fast as the first (registrations and analytics
// pile up rows otherwise).
constexpr int EXECUTIONS_PER_DATABASE = 500;

struct Route {
    const char* method;
    const char* path;  // "{me}" stands for the registered player's id
};
constexpr Route ROUTES[] = {
    {"POST", "/users"},
    {"GET", "/users/{me}"},
    {"PUT", "/users/{me}"},
    {"GET", "/games-settings"},
    {"GET", "/cross-promotion"},
    {"PUT", "/gdpr/consent"},
    {"POST", "/analytics_events"},
    {"GET", "/products"},
    {"GET", "/currencies"},
    {"GET", "/inventory-items"},
    {"GET", "/bank"},
    {"GET", "/inventory"},
    {"POST", "/partial-online-data"},
    {"GET", "/users/someone-else"},
    {"", ""},  // raw, with the admin token
    {"", ""},  // raw
};

std::string Replace(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// "k=v&k=v" appended to `texts` as name, value, name, value...
void AddQuery(const std::string& text, std::vector<std::string>& texts) {
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('&', from);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(from, end - from);
        const std::size_t eq = pair.find('=');
        texts.push_back(pair.substr(0, eq));
        texts.push_back(eq == std::string::npos ? "" : pair.substr(eq + 1));
        from = end + 1;
    }
}

// Query pairs viewing `texts` (name, value, ...), which must outlive them.
Nimbo::HttpRequest::Pairs Pairs(const std::vector<std::string>& texts) {
    Nimbo::HttpRequest::Pairs pairs;
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2) pairs.emplace_back(texts[i], texts[i + 1]);
    return pairs;
}

const JsonTable* DecodeTable(std::string_view text, JsonValue& holder) {
    bool ok = false;
    holder = JsonSerializer::JsonDecode(text, ok);
    return ok ? holder.TryTable() : nullptr;
}

// Every stored row as text, read through a connection of its own. A player's "last_active" is left out: the
// server writes the times players were seen from a thread of its own, once a second, whatever the request.
class RowSnapshot {
public:
    explicit RowSnapshot(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            BonkFuzz::Fail("server_request", "cannot read the database", path);
    }
    ~RowSnapshot() { sqlite3_close(m_db); }
    RowSnapshot(const RowSnapshot&) = delete;
    RowSnapshot& operator=(const RowSnapshot&) = delete;

    std::string Take() {
        std::string rows;
        std::vector<std::string> tables;
        Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
              [&](sqlite3_stmt* row) { tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))); });
        for (const std::string& table : tables) {
            rows += "[" + table + "]\n";
            Query("SELECT * FROM \"" + table + "\"", [&](sqlite3_stmt* row) {
                for (int i = 0; i < sqlite3_column_count(row); ++i) {
                    if (table == "players" && std::string_view(sqlite3_column_name(row, i)) == "last_active") continue;
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, i));
                    rows += text ? text : "NULL";
                    rows += '|';
                }
                rows += '\n';
            });
        }
        return rows;
    }

private:
    template <class Each>
    void Query(const std::string& sql, Each each) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            BonkFuzz::Fail("server_request", "cannot read the database", sql);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) each(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) BonkFuzz::Fail("server_request", "cannot read the database", sql);
    }

    sqlite3* m_db = nullptr;
};

class Harness {
public:
    Harness() { Reopen(); }

    void Reopen() {
        m_rows.reset();
        m_core.reset();
        const std::string folder = BonkFuzz::ScratchFolder() + "/nimbo";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder + "/content");
        Nimbo::Options options;
        options.db = folder + "/nimbo.db";
        options.content = folder + "/content";
        options.adminToken = ADMIN_TOKEN;
        options.registerPerMinute = 0;  // registrations are fuzzed too; no limit keeps them reproducible
        std::string error;
        m_core = Nimbo::ServerCore::Open(options, error);
        if (!m_core) BonkFuzz::Fail("server_request", ("cannot start: " + error).c_str(), "");
        m_rows = std::make_unique<RowSnapshot>(options.db);
        m_executions = 0;
        Register();
    }

    /// Registers the player whose key signs the requests.
    void Register() {
        const std::string body =
            R"({"game_id": "quibblet", "install_id": "fuzz", "game_edition_id": "e", "game_edition_version": "1.0",)"
            R"( "request_data": "{\"args\": {}, \"uri\": \"/users\"}"})";
        const Nimbo::HttpResponse answer = Send("POST", "/users", {}, {}, body);
        JsonValue outer, inner;
        const JsonTable* envelope = DecodeTable(answer.body, outer);
        const JsonTable* response = envelope ? DecodeTable(envelope->GetString("response"), inner) : nullptr;
        const JsonValue* resources = response ? response->Find("resources") : nullptr;
        if (!resources || !resources->IsTable())
            BonkFuzz::Fail("server_request", "cannot register the signing player", answer.body);
        const JsonValue* order = resources->AsTable().Find("order");
        if (order && order->IsList() && !order->AsList().empty() && order->AsList()[0].IsString())
            m_playerId = order->AsList()[0].AsString();
        m_creationKey = resources->AsTable().GetString("creation_key");
        if (m_playerId.empty() || m_creationKey.empty())
            BonkFuzz::Fail("server_request", "registration gave no id or key", answer.body);
    }

    Nimbo::HttpResponse Send(std::string_view method, std::string_view path, const Nimbo::HttpRequest::Pairs& query,
                             const Nimbo::HttpRequest::Pairs& headers, std::string_view body) {
        Nimbo::HttpRequest request;
        request.method = method;
        request.path = path;
        request.query = query;
        request.headers = headers;
        request.body = body;
        request.remoteAddr = "127.0.0.1";
        return m_core->Handle(request);
    }

    void Run(std::string_view input) {
        if (input.empty()) return;
        if (++m_executions > EXECUTIONS_PER_DATABASE) Reopen();
        const auto selector = static_cast<unsigned char>(input[0]);
        const Route& route = ROUTES[selector & 0x0F];
        const bool sign = selector & 0x10;
        const bool structured = (selector & 0x20) && route.method[0] != '\0';
        const std::string rest = Replace(std::string(input.substr(1)), "{me}", m_playerId);

        std::string method, path, body;
        std::vector<std::string> texts;  // owns what the query pairs view
        Nimbo::HttpRequest::Pairs query, headers;
        if (structured) {
            method = route.method;
            path = Replace(route.path, "{me}", m_playerId);  // the route's own placeholder
            const std::size_t cut = rest.find('\n');
            const std::string args = rest.substr(0, cut);
            const std::string extra = cut == std::string::npos ? "" : rest.substr(cut + 1);
            const std::string requestData = R"({"args": )" + args + R"(, "time": 1766620800000, "uri": "/nimbo)" + path + "\"}";
            const std::string hash = sign ? ZDCore::Utils::Crypto::GetHMAC(m_creationKey, requestData) : "bad";
            if (method == "GET") {
                texts = {"game_id", "quibblet", "install_id", "fuzz", "game_edition_id", "e", "game_edition_version",
                         "1.0", "auth_player_id", m_playerId, "request_data_hash", hash, "request_data", requestData};
                AddQuery(extra, texts);
                query = Pairs(texts);
            } else {
                body = R"({"game_id": "quibblet", "install_id": "fuzz", "game_edition_id": "e", "game_edition_version": "1.0", )";
                if (!extra.empty()) body += extra + ", ";
                body += R"("auth_player_id": ")" + m_playerId + R"(", "request_data_hash": ")" + hash +
                        R"(", "request_data": )" + *JsonSerializer::JsonEncode(JsonValue(requestData)) + "}";
            }
        } else {
            // "METHOD /path\n" then the body (or, for a GET, a query "k=v&k=v").
            const std::size_t space = rest.find(' ');
            const std::size_t line = rest.find('\n');
            method = rest.substr(0, std::min(space, line));
            path = space < line ? rest.substr(space + 1, line == std::string::npos ? std::string::npos : line - space - 1) : "/";
            body = line == std::string::npos ? "" : rest.substr(line + 1);
            if (method == "GET") {
                AddQuery(body, texts);
                query = Pairs(texts);
            }
            if ((selector & 0x0F) == 14) headers.emplace_back("X-Admin-Token", ADMIN_TOKEN);
        }

        const std::string rowsBefore = m_rows->Take();
        const Nimbo::HttpResponse answer = Send(method, path, query, headers, body);
        if (m_show) std::fprintf(stderr, "%s %s -> %d %.300s\n", method.c_str(), path.c_str(), answer.status, answer.body.c_str());
        const bool refused = answer.status >= 400;
        if (refused && m_rows->Take() != rowsBefore)
            BonkFuzz::Fail("server_request", ("a refused request (" + std::to_string(answer.status) + ") changed stored rows: " + answer.body).c_str(), input);
        if (answer.status == 500) BonkFuzz::Fail("server_request", ("a 500 answer: " + answer.body).c_str(), input);
        const bool ops = path == "/healthz" || path == "/readyz" || path == "/metrics";
        if (!ops) CheckEnvelope(answer, path.rfind("/admin", 0) == 0, input);

        // An admin call may have erased the signing player or armed faults: start the next input clean.
        if (path.rfind("/admin", 0) == 0) {
            const Nimbo::HttpRequest::Pairs admin{{"X-Admin-Token", ADMIN_TOKEN}};
            Send("DELETE", "/admin/faults", {}, admin, "");
            if (Send("GET", "/admin/players/" + m_playerId, {}, admin, "").status != 200) Register();
        }
    }

private:
    static void CheckEnvelope(const Nimbo::HttpResponse& answer, bool admin, std::string_view input) {
        JsonValue outer;
        const JsonTable* envelope = DecodeTable(answer.body, outer);
        if (!envelope) BonkFuzz::Fail("server_request", "the answer is not a JSON object", input);
        if (answer.status >= 300) {
            const JsonValue* status = envelope->Find("status");
            const JsonValue* message = envelope->Find("message");
            if (!status || !status->IsInteger() || status->AsInt64() != answer.status || !message || !message->IsString())
                BonkFuzz::Fail("server_request", ("a malformed failure envelope: " + answer.body).c_str(), input);
            return;
        }
        if (admin) return;  // the admin routes answer plain tables
        JsonValue inner;
        const JsonTable* response = DecodeTable(envelope->GetString("response"), inner);
        const JsonValue* status = response ? response->Find("status") : nullptr;
        const JsonValue* resources = response ? response->Find("resources") : nullptr;
        const JsonValue* time = response ? response->Find("time") : nullptr;
        if (!status || !status->IsTable() || !status->AsTable().Find("code") || !resources || !resources->IsTable() ||
            !time || !time->IsInteger())
            BonkFuzz::Fail("server_request", ("a malformed success envelope: " + answer.body).c_str(), input);
    }

    const bool m_show = std::getenv("FUZZ_SHOW_ANSWERS") != nullptr;  // prints each answer (reproducing a finding)
    std::unique_ptr<Nimbo::ServerCore> m_core;
    std::unique_ptr<RowSnapshot> m_rows;
    std::string m_playerId;
    std::string m_creationKey;
    int m_executions = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    harness.Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
