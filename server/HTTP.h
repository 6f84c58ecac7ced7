#pragma once
// The backend client's small HTTP client over the engine's web requests.
//
//   auto request = std::make_shared<HTTP::Request>("POST", url, payloadTable);   // JSON body + Content-Type
//   request->Send([](const std::shared_ptr<HTTP::Request>& done) { Use(done->response); });
//
// Completion: the engine's network thread puts the finished request into the ResponseCallbackDispatcher's
// synchronised queue; the dispatcher (a component on the persistent object "HTTPResponseCallbackDispatcher",
// made on first use) drains that queue once per frame on the main thread and calls each request's
// completedCallback in arrival order. So every callback runs on the main thread, never inside Send.
//
// Response.message: empty (nullopt) when neither a network nor an HTTP error occurred; "HTTP/1.1 404 Not
// Found" for an HTTP error; the engine's error text for a network error (networkError is then set, and
// status is 0 when the failure came before any HTTP status).
//
// Ownership: a Request is shared by its sender, by its engine request's done callback while in flight, and by
// the dispatcher queue until its callback has run. It sees its engine request only weakly while in flight: the
// transport owns that, so a transport that goes away with unanswered transfers frees them and their Requests
// (the callbacks never run) instead of leaving the two keeping each other alive.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/web/CompletionQueue.h"
#include "engine/web/WebRequest.h"

namespace HTTP {

class Request;

/// The answer of a Request.
class Response {
public:
    Request* request = nullptr;  ///< the request this answers
    std::map<std::string, std::vector<std::string>> headers;  ///< lower-cased names → values
    int status = 0;              ///< HTTP status; 0 when none was received
    std::optional<std::string> message;  ///< see the file comment
    bool networkError = false;   ///< the transfer failed (no full HTTP answer)
    std::string bytes;           ///< the downloaded bytes

    /// The downloaded bytes as UTF-8 text.
    const std::string& Text() const { return bytes; }
};

/// One HTTP call.
class Request : public std::enable_shared_from_this<Request> {
public:
    /// Called on the main thread when the request completed.
    using Callback = std::function<void(const std::shared_ptr<Request>&)>;

    /// A request without body.
    Request(std::string method, std::string uri);
    /// A request whose body is the table's JSON text (UTF-8), with "content-type: application/json".
    Request(std::string method, std::string uri, const ZDCore::Utils::JsonTable& table);

    /// Appends `value` to the header `name` (lower-cased and trimmed; the value trimmed).
    void AddHeader(const std::string& name, const std::string& value);
    /// Sends the request; `callback` runs on the main thread once it completed (see the file comment).
    void Send(Callback callback);
    /// Stops the transfer; it still completes (as a network error "Request aborted").
    void Abort();
    /// True once the transfer is done (the callback may still be queued).
    bool IsDone() const;

    std::string method = "GET";
    std::string uri;
    std::map<std::string, std::vector<std::string>> headers;
    Response response;
    Callback completedCallback;
    /// Whole-transfer limit in seconds passed to the engine; not above 0 = none.
    float timeoutSeconds = 0.f;
    /// Optional work on the transport's thread, run once the transfer is done and before the request is
    /// handed to the main thread; it sees the engine's response and must touch no engine or kit object (what
    /// it leaves behind is read on the main thread after the hand-off, whose lock orders the two). An
    /// exception it throws is swallowed. The backend client decodes a small answer here, which saves waking a
    /// worker thread and a frame.
    std::function<void(const Engine::WebResponse&)> onTransportThread;

    /// Copies the engine's result into `response` (main thread, by the dispatcher).
    void TakeResult();

private:
    std::optional<std::string> m_bodyRaw;
    std::weak_ptr<Engine::WebRequest> m_webRequest;  ///< set by Send (main thread)
    /// The finished engine request, kept for TakeResult; set on the transport's thread by the done callback.
    std::shared_ptr<Engine::WebRequest> m_finished;
};

/// Drains completed requests once per frame and runs their callbacks on the main thread.
/// Ownership: the component is owned by its persistent object; the queue is process-wide and shared, so
/// the network thread can always hand a request over, even while no dispatcher object exists.
class ResponseCallbackDispatcher final : public Engine::Component {
public:
    /// The dispatcher, creating its persistent object "HTTPResponseCallbackDispatcher" when needed; nullptr
    /// without a world.
    static ResponseCallbackDispatcher* Instance();
    /// The synchronised queue of completed requests.
    static Engine::CompletionQueue<std::shared_ptr<Request>>& Queue();
    /// Runs every queued callback now, in arrival order (what Update does each frame). Main thread.
    static int DispatchNow();

    /// Drains the queue.
    void Update() override;

private:
    static Engine::WeakRef<ResponseCallbackDispatcher> s_instance;
};

}  // namespace HTTP
