#pragma once
// A web transport inside the process, for tests that need exact control over what the "network" answers
// and when. Started requests wait in a list until the test answers them (Respond / Fail), or an
// auto-responder set with SetHandler answers them at once. Completion runs on the calling thread.
//
// Ownership: holds the requests it was given until they are answered or aborted. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/web/WebRequest.h"

namespace Engine {

/// Scriptable in-process transport.
class InProcessTransport final : public WebTransport {
public:
    /// Answers a request at Start, or nullopt to leave it pending.
    using Handler = std::function<std::optional<WebResponse>(const WebRequestSpec&)>;

    /// Keeps the request pending (or answers it through the handler).
    void Start(const std::shared_ptr<WebRequest>& request) override;
    /// Completes a pending request as "Request aborted" (before any status).
    void Abort(const std::shared_ptr<WebRequest>& request) override;

    /// Answers every later request at Start when the handler returns a response.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    /// Requests started and not yet answered, oldest first.
    const std::vector<std::shared_ptr<WebRequest>>& Pending() const { return m_pending; }
    /// Every request ever started, oldest first.
    const std::vector<std::shared_ptr<WebRequest>>& Started() const { return m_started; }
    /// Answers the pending request at `index` with an HTTP status and body (400 and above are
    /// protocol errors). False when there is no such request.
    bool Respond(std::size_t index, long status, std::string body);
    /// Answers the oldest pending request.
    bool RespondNext(long status, std::string body) { return Respond(0, status, std::move(body)); }
    /// Fails the pending request at `index` before any HTTP status, with `error` as the text.
    bool Fail(std::size_t index, std::string error = "Cannot connect to destination host");
    /// Completes the pending request at `index` with a full response of the test's making.
    bool Complete(std::size_t index, WebResponse response);

    /// A success or protocol-error response with `status` and `body`.
    static WebResponse MakeResponse(long status, std::string body);

private:
    Handler m_handler;
    std::vector<std::shared_ptr<WebRequest>> m_pending;
    std::vector<std::shared_ptr<WebRequest>> m_started;
};

}  // namespace Engine
