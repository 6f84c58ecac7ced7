/*
 * Keeps started requests in a list and answers them by hand or through a handler. Each way of
 * answering ends in WebRequest::Complete on the caller's thread, so done callbacks run inside
 * these calls.
 */
#include "engine/web/InProcessTransport.h"

#include <algorithm>

namespace Engine {

WebResponse InProcessTransport::MakeResponse(long status, std::string body) {
    WebResponse response;
    response.status = status;
    response.body = std::move(body);
    response.result = status >= 400 ? WebResult::ProtocolError : WebResult::Success;
    if (status >= 400) response.error = HttpStatusLine(status);
    return response;
}

void InProcessTransport::Start(const std::shared_ptr<WebRequest>& request) {
    m_started.push_back(request);
    // The handler sees only the spec; without a handler, or when it returns nullopt, the request
    // falls through to the pending list.
    if (m_handler) {
        if (std::optional<WebResponse> answer = m_handler(request->Spec())) {
            request->Complete(std::move(*answer));
            return;
        }
    }
    m_pending.push_back(request);
}

void InProcessTransport::Abort(const std::shared_ptr<WebRequest>& request) {
    auto it = std::find(m_pending.begin(), m_pending.end(), request);
    if (it == m_pending.end()) return;
    m_pending.erase(it);
    request->Complete(WebResponse{WebResult::ConnectionError, 0, {}, {}, "Request aborted", true});
}

bool InProcessTransport::Complete(std::size_t index, WebResponse response) {
    if (index >= m_pending.size()) return false;
    // The shared_ptr copy keeps the request alive, and the request leaves the list before it
    // completes, because a done callback may start another request and so change m_pending.
    std::shared_ptr<WebRequest> request = m_pending[index];
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(index));
    request->Complete(std::move(response));
    return true;
}

bool InProcessTransport::Respond(std::size_t index, long status, std::string body) {
    return Complete(index, MakeResponse(status, std::move(body)));
}

bool InProcessTransport::Fail(std::size_t index, std::string error) {
    return Complete(index, WebResponse{WebResult::ConnectionError, 0, {}, {}, std::move(error), true});
}

}  // namespace Engine
