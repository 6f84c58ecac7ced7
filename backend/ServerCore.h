#pragma once
// The request-answering half of nimbo-server, without the HTTP layer: RunServer (ServerApp.h) serves one
// over HTTP; the request fuzzer calls one in process.
#include <memory>
#include <string>

#include "backend/HttpTypes.h"
#include "backend/Options.h"

namespace Nimbo {

class Database;
class Metrics;

/// The request-answering half of the server: the database, the stores, the handlers, the router and the
/// operations endpoints, wired as the running server wires them. RunServer puts it behind the HTTP layer;
/// an in-process caller hands it requests directly and gets the very answers a client would.
class ServerCore {
public:
    /// Opens the database and the content named by `options` (defaults applied) and wires everything. Null,
    /// with `error` set, when something cannot be opened or loaded.
    static std::unique_ptr<ServerCore> Open(Options options, std::string& error);
    ~ServerCore();

    /// Answers one request (an API call, an admin or an operations path). Thread-safe; never throws.
    HttpResponse Handle(const HttpRequest& request) const;

    /// The options in force (defaults applied).
    const Options& options() const;
    /// The storage every store writes to.
    Database& database();
    /// The request counters the operations endpoints report (the HTTP layer counts into them).
    Metrics& metrics();

private:
    struct Parts;
    explicit ServerCore(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

}  // namespace Nimbo
