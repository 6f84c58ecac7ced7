/*
 * Carries a web request from its spec to its one response and holds the process-wide transport and
 * CA file settings. Send hands the request to a transport, which may report progress and ends by
 * calling Complete; Complete normalises the response, publishes it through m_done and then runs
 * the done callback on the completing thread. The transport is either one set by SetTransport or a
 * default loaded from a module on first use. One mutex guards both settings, while a request's
 * progress and completion use atomics.
 */
#include "engine/web/WebRequest.h"

#include <mutex>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Modules.h"

namespace Engine {

const char* HttpReasonPhrase(long status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

// Builds the text from the code alone, with a fixed protocol version: 404 gives "HTTP/1.1 404 Not
// Found", and a code outside the table, such as 299, gives "HTTP/1.1 299 Unknown".
std::string HttpStatusLine(long status) {
    return "HTTP/1.1 " + std::to_string(status) + " " + HttpReasonPhrase(status);
}

// The request must be owned by a shared_ptr from the start, because Send, Abort and Complete call
// shared_from_this, which throws when no shared_ptr owns the object.
std::shared_ptr<WebRequest> WebRequest::Create(WebRequestSpec spec) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(spec)));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, float timeoutSeconds) {
    WebRequestSpec spec;
    spec.url = std::move(url);
    spec.timeoutSeconds = timeoutSeconds;
    return Create(std::move(spec));
}

std::shared_ptr<WebRequest> WebRequest::GetMedia(std::string url, uint64_t maxBytes, float timeoutSeconds) {
    WebRequestSpec spec;
    spec.url = std::move(url);
    spec.timeoutSeconds = timeoutSeconds;
    // Complete enforces this cap on the body size; a value of 0 switches the check off.
    spec.maxResponseBytes = maxBytes;
    return Create(std::move(spec));
}

std::string WebRequest::TooLargeError(uint64_t cap) {
    return "Response larger than the cap of " + std::to_string(cap) + " bytes";
}

void WebRequest::AddHeader(std::string name, std::string value) {
    m_spec.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::Send(DoneCallback onDone) { Send(WebRequests::Transport(), std::move(onDone)); }

void WebRequest::Send(const std::shared_ptr<WebTransport>& transport, DoneCallback onDone) {
    if (m_sent) {
        Log::Write(LogSeverity::Warning, "Web", "WebRequest::Send called twice; the second call is ignored");
        return;
    }
    m_sent = true;
    // Stored before Start, because a transport may complete the request inside that call; a
    // callback set later would be missed.
    m_onDone = std::move(onDone);
    if (!transport) {
        // Completes on the calling thread, so onDone runs before Send returns.
        Complete(WebResponse{WebResult::ConnectionError, 0, {}, {}, "No web transport", true});
        return;
    }
    // Held weakly, so a request does not keep its transport alive; once the transport is gone,
    // Abort does nothing.
    m_transport = transport;
    transport->Start(shared_from_this());
}

// Only asks the transport to abort; the request finishes when the transport calls Complete. Before
// Send or after completion it has no effect.
void WebRequest::Abort() {
    if (!m_sent || IsDone()) return;
    if (auto transport = m_transport.lock()) transport->Abort(shared_from_this());
}

float WebRequest::DownloadProgress() const {
    // A finished request reports 1 even when it failed or its size was never known.
    if (IsDone()) return 1.f;
    uint64_t total = m_total.load(std::memory_order_relaxed);
    if (total == 0) return 0.f;
    float p = static_cast<float>(static_cast<double>(m_downloaded.load(std::memory_order_relaxed)) /
                                 static_cast<double>(total));
    // The two counters are separate relaxed atomics, so a reader may pair a new download count
    // with an older total; the clamp keeps the result at 1 or below. 50 of 200 bytes gives 0.25.
    return p > 1.f ? 1.f : p;
}

void WebRequest::AnswerArriving() {
    // Set before Send and never touched by the sender afterwards; taken once on the transport's thread.
    if (std::function<void()> hint = std::move(m_arriving)) {
        // A moved-from std::function has an unspecified value, so it is cleared explicitly to make
        // a second call do nothing.
        m_arriving = nullptr;
        try {
            hint();
        } catch (...) {
            Log::Write(LogSeverity::Error, "Web", "a web request's arriving hint threw; ignored");
        }
    }
}

void WebRequest::ReportProgress(uint64_t downloaded, uint64_t total) {
    m_downloaded.store(downloaded, std::memory_order_relaxed);
    m_total.store(total, std::memory_order_relaxed);
}

void WebRequest::Complete(WebResponse response) {
    // The first caller wins: when an abort and an answer race, the later response is dropped and
    // the callback runs once.
    if (m_completing.exchange(true)) return;
    // A finished request must not still read as in progress, so a response whose result was left
    // unset counts as a connection error.
    if (response.result == WebResult::InProgress) response.result = WebResult::ConnectionError;
    // Every transport keeps to the cap here; the libcurl transport also stops receiving once it is passed.
    if (m_spec.maxResponseBytes > 0 && response.body.size() > m_spec.maxResponseBytes) {
        response.result = WebResult::ConnectionError;
        response.body.clear();
        response.error = TooLargeError(m_spec.maxResponseBytes);
    }
    // Derived from the status, overriding what the transport put there for a connection error.
    if (response.result == WebResult::ConnectionError) response.failedBeforeStatus = response.status == 0;
    m_downloaded.store(response.body.size(), std::memory_order_relaxed);
    m_response = std::move(response);
    // Moved to a local so that whatever the callback captured is released when Complete returns; a
    // callback that captures its own request would otherwise keep it alive.
    DoneCallback onDone = std::move(m_onDone);
    auto self = shared_from_this();
    // The release store comes after m_response is written, so a thread that sees true through an
    // acquire load also sees the whole response. Writing m_response after this point would be a
    // data race.
    m_done.store(true, std::memory_order_release);
    if (onDone) {
        // An exception from the callback stops here instead of unwinding into the transport's
        // thread.
        try {
            onDone(self);
        } catch (...) {
            Log::Write(LogSeverity::Error, "Web", "a web request's done callback threw; ignored");
        }
    }
}

namespace {
// Function-local statics are built on first use, so these settings work even when called during
// another file's static initialisation. Callers hold this lock while they touch the two below.
std::mutex& SettingsLock() {
    static std::mutex lock;
    return lock;
}
std::shared_ptr<WebTransport>& CurrentTransport() {
    static std::shared_ptr<WebTransport> transport;
    return transport;
}
std::string& CaFilePath() {
    static std::string path;
    return path;
}

constexpr const char* CURL_MODULE = "libbonk_curl.so";

// Stands in for the default transport when its module cannot be loaded: every request fails at once,
// before any status, naming why.
class UnavailableTransport final : public WebTransport {
public:
    explicit UnavailableTransport(std::string why) : m_why(std::move(why)) {}
    void Start(const std::shared_ptr<WebRequest>& request) override {
        WebResponse response;
        response.result = WebResult::ConnectionError;
        response.error = m_why;
        response.failedBeforeStatus = true;
        request->Complete(std::move(response));
    }
    // Nothing to abort: Start has already completed the request by the time it returns.
    void Abort(const std::shared_ptr<WebRequest>&) override {}

private:
    std::string m_why;
};

// The transport of the web module (CurlModule.cpp), loaded now; when it cannot be loaded, one that fails
// every request before any status with the reason.
std::shared_ptr<WebTransport> MakeCurlTransport() {
    using CreateFn = WebTransport* (*)();
    std::string why;
    // The module's entry point returns a raw pointer, and the shared_ptr takes ownership of it.
    if (void* entry = Modules::Entry(CURL_MODULE, "BonkCreateCurlTransport", &why))
        return std::shared_ptr<WebTransport>(reinterpret_cast<CreateFn>(entry)());
    Log::Write(LogSeverity::Error, "Web", why);
    return std::make_shared<UnavailableTransport>(why);
}

}  // namespace

std::shared_ptr<WebTransport> WebRequests::Transport() {
    std::lock_guard<std::mutex> guard(SettingsLock());
    auto& transport = CurrentTransport();
    // Returns before the static below is reached, so the module is not loaded while a set
    // transport is in place.
    if (transport) return transport;
    // The default transport lives for the process; SetTransport only shadows it.
    static std::shared_ptr<WebTransport> curl = MakeCurlTransport();
    return curl;
}

void WebRequests::SetTransport(std::shared_ptr<WebTransport> transport) {
    std::lock_guard<std::mutex> guard(SettingsLock());
    // Passing null brings the default back. Requests already sent stay with the transport they
    // were started on.
    CurrentTransport() = std::move(transport);
}

void WebRequests::SetCaFile(std::string path) {
    std::lock_guard<std::mutex> guard(SettingsLock());
    CaFilePath() = std::move(path);
}

std::string WebRequests::CaFile() {
    std::lock_guard<std::mutex> guard(SettingsLock());
    // Returns a copy made under the lock, so the caller's string is unaffected by a later
    // SetCaFile.
    return CaFilePath();
}

}  // namespace Engine
