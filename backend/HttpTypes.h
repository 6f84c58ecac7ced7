#pragma once
// The HTTP exchange as the router sees it: plain values copied out of (and back into) the HTTP library,
// so only HttpServer.cpp has to include the library's heavy header.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Nimbo {

/// One received request. Query values are already URL-decoded.
struct HttpRequest {
    std::string method;      ///< "GET", "POST", ...
    std::string path;        ///< URL path, decoded, without the query ("/users/abc")
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddr;  ///< peer address ("127.0.0.1", "::1")

    /// The first query value of that name, or nullptr.
    const std::string* Query(std::string_view name) const;
    /// The first header of that name (compared without regard to case), or nullptr.
    const std::string* Header(std::string_view name) const;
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
};

}  // namespace Nimbo
