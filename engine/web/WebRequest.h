#pragma once
// Web requests: method, URL, headers and body in; HTTP status, body bytes and an error text out.
//
//   auto request = Engine::WebRequest::Create({.method = "POST", .url = url, .body = json});
//   request->AddHeader("Content-Type", "application/json");
//   request->Send([queue](const std::shared_ptr<Engine::WebRequest>& done) { queue->Push(done); });
//   ...  // later, on the main thread:
//   if (request->IsDone()) Use(request->Response());
//
// Results (WebResponse):
//   Success          an HTTP status below 400 arrived with the whole body
//   ProtocolError    an HTTP status of 400 or more arrived; error = "HTTP/1.1 404 Not Found"
//   ConnectionError  the transfer failed (no connection, TLS failure, time-out, aborted, ...); error is the
//                    transport's text, and failedBeforeStatus tells whether any HTTP status had arrived
//                    (status stays 0 when none did)
//
// Threads: a request is made and sent on the main thread; the transport (by default libcurl's multi interface
// on one network thread, see CurlTransport.h) fills in the response and then marks the request done. The
// `onDone` callback given to Send runs on the transport's thread: it must only hand the request over (push
// it into a CompletionQueue that the main thread drains once per frame). Everything else reads the response
// on the main thread once IsDone() answers true.
//
// HTTPS is always verified (peer certificate and host name) against the system's CA store, or the CA file
// set with WebRequests::SetCaFile / the request's caFile. Only http and https URLs are accepted, also for
// redirects, so an outside URL cannot read local files.
//
// Ownership: shared (std::shared_ptr) by the sender and the transport until it completes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class WebTransport;

/// How a request ended.
enum class WebResult : uint8_t {
    InProgress,       ///< not done yet
    Success,          ///< status below 400
    ConnectionError,  ///< transfer failed (see failedBeforeStatus)
    ProtocolError,    ///< status 400 or above
};

/// What to send.
struct WebRequestSpec {
    std::string method = "GET";  ///< "GET", "POST", "PUT", "DELETE", ...
    std::string url;             ///< http:// or https://
    std::vector<std::pair<std::string, std::string>> headers;  ///< sent in order
    std::string body;            ///< upload bytes (empty = none)
    float timeoutSeconds = 0.f;  ///< whole transfer limit in seconds; not above 0 = none
    float connectTimeoutSeconds = 15.f;  ///< connection set-up limit in seconds
    std::string caFile;          ///< CA bundle for HTTPS; empty = WebRequests::CaFile(), else the system store
    /// Largest answer body accepted, bytes; 0 = no cap. A larger answer (announced or as it arrives) is not
    /// kept: the request ends as a ConnectionError whose error names the cap, with an empty body.
    uint64_t maxResponseBytes = 0;
};

/// What came back. Complete once the request is done.
struct WebResponse {
    WebResult result = WebResult::InProgress;
    long status = 0;                 ///< HTTP status; 0 when none arrived
    std::string body;                ///< downloaded bytes
    std::vector<std::pair<std::string, std::string>> headers;  ///< response headers of the final answer
    std::string error;               ///< "" on success; see the file comment
    bool failedBeforeStatus = false; ///< ConnectionError before any HTTP status arrived
};

/// The standard reason phrase of an HTTP status ("Not Found"), or "Unknown" for codes without one.
const char* HttpReasonPhrase(long status);
/// "HTTP/1.1 {status} {reason}", the error text of a protocol error.
std::string HttpStatusLine(long status);

/// One transfer. Create, set up, Send once; poll IsDone or wait for onDone.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    /// Called on the transport's thread once the request is done.
    using DoneCallback = std::function<void(const std::shared_ptr<WebRequest>&)>;

    /// A new request (not sent).
    static std::shared_ptr<WebRequest> Create(WebRequestSpec spec);
    /// A GET of `url` (the web-image download); `timeoutSeconds` ≤ 0 = none.
    static std::shared_ptr<WebRequest> Get(std::string url, float timeoutSeconds = 0.f);
    /// A GET of promotion media (an image or a video file) that refuses an answer larger than `maxBytes`.
    static std::shared_ptr<WebRequest> GetMedia(std::string url, uint64_t maxBytes = MEDIA_MAX_BYTES,
                                                float timeoutSeconds = 0.f);
    /// The default cap of GetMedia, bytes (the server's own default media cap).
    static constexpr uint64_t MEDIA_MAX_BYTES = 16u << 20;
    /// The error text of an answer refused for its size (`cap` in bytes).
    static std::string TooLargeError(uint64_t cap);

    /// Appends a header (before Send).
    void AddHeader(std::string name, std::string value);
    /// The request as it will be (or was) sent.
    const WebRequestSpec& Spec() const { return m_spec; }

    /// Sets a hint called on the transport's thread, at most once, when the answer starts to arrive (before
    /// it is read, decoded and completed); the libcurl transport calls it once for every request, at the
    /// latest just before completing it. It must only signal (CompletionQueue::Announce). Before Send.
    void SetArrivingHint(std::function<void()> hint) { m_arriving = std::move(hint); }
    /// Hands the request to the current transport (WebRequests::Transport()). Main thread, once; a second
    /// call is ignored.
    void Send(DoneCallback onDone = {});
    /// Same, on a given transport.
    void Send(const std::shared_ptr<WebTransport>& transport, DoneCallback onDone = {});
    /// Stops the transfer: it completes as a ConnectionError "Request aborted" (unless already done).
    void Abort();

    /// True once the response is complete. Any thread (acquire).
    bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    /// True once Send was called.
    bool IsSent() const { return m_sent; }
    /// Download progress 0..1 (0 while the size is unknown; 1 when done). Any thread.
    float DownloadProgress() const;
    /// Bytes downloaded so far. Any thread.
    uint64_t DownloadedBytes() const { return m_downloaded.load(std::memory_order_relaxed); }
    /// The response. Only complete once IsDone().
    const WebResponse& Response() const { return m_response; }

    // ---- transport side ----
    /// Calls the arriving hint, the first time only (transport thread). Transports that learn of an answer
    /// before reading it call this; the others need not.
    void AnswerArriving();
    /// Records download progress (transport thread).
    void ReportProgress(uint64_t downloaded, uint64_t total);
    /// Completes the request with `response`, then calls the done callback. Exactly once; later calls are
    /// ignored. Any thread.
    void Complete(WebResponse response);

private:
    explicit WebRequest(WebRequestSpec spec) : m_spec(std::move(spec)) {}

    WebRequestSpec m_spec;
    WebResponse m_response;
    DoneCallback m_onDone;
    std::function<void()> m_arriving;
    std::weak_ptr<WebTransport> m_transport;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_completing{false};
    std::atomic<uint64_t> m_downloaded{0};
    std::atomic<uint64_t> m_total{0};
    bool m_sent = false;
};

/// Carries requests. Implementations: CurlTransport (default), InProcessTransport (tests).
/// Ownership: implementations own their in-flight transfers until they complete.
class WebTransport {
public:
    virtual ~WebTransport() = default;
    /// Starts `request`. The transport must eventually call request->Complete exactly once (from any thread).
    virtual void Start(const std::shared_ptr<WebRequest>& request) = 0;
    /// Stops `request` if it is in flight; it must still complete (a ConnectionError "Request aborted").
    virtual void Abort(const std::shared_ptr<WebRequest>& request) = 0;
    /// A descriptor that turns readable when an answer's bytes reach one of the transport's connections
    /// (before the transport reads them), or -1 when there is none. Only for a thread with nothing else to do
    /// to sleep on (CompletionQueue::WatchArrivals); it is an epoll set, cleared by epoll_wait with a zero
    /// time-out, and lives as long as the transport.
    virtual int ArrivalFd() const { return -1; }
};

/// Process-wide web settings. Main thread.
class WebRequests {
public:
    /// The transport used by WebRequest::Send: the one set, else a CurlTransport made on first use.
    static std::shared_ptr<WebTransport> Transport();
    /// Replaces the transport (tests install an InProcessTransport); null goes back to the default.
    /// Requests already sent stay with the transport they were sent on.
    static void SetTransport(std::shared_ptr<WebTransport> transport);
    /// CA bundle used for HTTPS when a request names none (--ca-file); empty = the system store.
    static void SetCaFile(std::string path);
    /// The CA bundle set with SetCaFile.
    static std::string CaFile();
};

}  // namespace Engine
