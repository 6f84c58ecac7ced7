#pragma once
// The HTTP exchange as the router sees it: plain values taken out of (and put back into) the HTTP library,
// so only HttpServer.cpp has to include the library's heavy header.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Nimbo {

/// One received request. Path and query values are already URL-decoded. The texts are views of the HTTP
/// layer's buffers, valid while the request is being answered.
struct HttpRequest {
    using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
    std::string_view method;      ///< "GET", "POST", ...
    std::string_view path;        ///< URL path, decoded, without the query ("/users/abc")
    Pairs query;
    Pairs headers;
    std::string_view body;
    std::string_view remoteAddr;  ///< client address ("127.0.0.1", "::1"; behind a trusted proxy, the client it names)

    /// The first query value of that name, or nullptr.
    const std::string_view* Query(std::string_view name) const;
    /// The first header of that name (compared without regard to case), or nullptr.
    const std::string_view* Header(std::string_view name) const;
    /// True when the peer is on this machine (127.0.0.0/8, ::1, or an IPv4-mapped loopback address).
    bool FromLoopback() const;
};

/// The answer to send.
struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0;            ///< wait this long before answering (fault switch)
    bool closeMidBody = false;  ///< announce the whole body, send half of it, then drop the connection
    std::string playerId;       ///< the authenticated player, for the request log (empty when none)
};

}  // namespace Nimbo
