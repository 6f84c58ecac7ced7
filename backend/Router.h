#pragma once
// Turns an HTTP request into an endpoint call and its answer into the envelope.
//
// URL shape: "/" endpoint ["/" object] ["/" action], as the client's URL prefix builds it ("/users",
// "/users/<player id>", "/gdpr/consent"); the routes are chosen by method and endpoint, and the handler
// judges the object and action. "/admin/..." goes to the admin handler when one is set.
//
// For every API call, in order: the armed fault switches (a status fault answers at once); the payload
// (GET: the query string; otherwise the JSON body) must be a table with "game_id" = "quibblet",
// "install_id", "game_edition_id", "game_edition_version" and a "request_data" text holding a table whose
// "args" is a table when present (else 400); on a player route "auth_player_id" and "request_data_hash" must
// be present and the hash must be the player's signature of the request_data text, and the request_data's
// "uri" must end with this request's path, so a signature cannot be replayed on another endpoint (else 401);
// no text in the payload, the request data or the arguments (keys included, at any depth) may be longer than
// the text limit (else 400 naming the field).
// The handler's answer becomes the envelope; a freeze fault adds "extra_data": {"freeze_requests": true}.
//
// Ownership: owns its route table; borrows Auth and the fault switches. Routes are added before serving
// starts; Handle is then thread-safe.
#include <functional>
#include <string>
#include <vector>

#include "backend/Api.h"
#include "backend/Auth.h"
#include "backend/Faults.h"
#include "backend/HttpTypes.h"

namespace Nimbo {

/// The request dispatcher.
class Router {
public:
    /// Who may call a route.
    enum class Access {
        Public,  ///< no signature (registration)
        Player,  ///< a signed request of a registered player
    };
    /// An endpoint handler.
    using Handler = std::function<ApiResult(const ApiRequest&)>;
    /// The handler of the "/admin/" paths.
    using AdminHandler = std::function<HttpResponse(const HttpRequest&)>;

    Router(Auth& auth, FaultSwitches& faults) : m_auth(auth), m_faults(faults) {}

    /// Adds the route for `method` on `endpoint`.
    void Add(std::string method, std::string endpoint, Access access, Handler handler);
    /// Names an endpoint this server does not offer yet: every call answers 404 with the error envelope.
    void AddUnavailable(std::string endpoint);
    /// Sends "/admin/..." to `handler` (without one those paths are unknown).
    void SetAdmin(AdminHandler handler) { m_admin = std::move(handler); }
    /// The longest text a request field may hold, bytes (default 1024).
    void SetMaxTextLength(std::size_t bytes) { m_maxText = bytes; }

    /// Answers one request. Thread-safe; never throws.
    HttpResponse Handle(const HttpRequest& request) const;

private:
    struct Route {
        std::string method;
        std::string endpoint;
        Access access;
        Handler handler;
    };
    HttpResponse HandleApi(const HttpRequest& request, const std::vector<std::string>& segments) const;

    Auth& m_auth;
    FaultSwitches& m_faults;
    std::vector<Route> m_routes;
    std::vector<std::string> m_unavailable;
    AdminHandler m_admin;
    std::size_t m_maxText = 1024;
};

}  // namespace Nimbo
