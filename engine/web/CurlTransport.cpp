#include "engine/web/CurlTransport.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/Log.h"

namespace Engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::shared_ptr<WebRequest> request;
    std::string origin;  // "scheme://host:port" of the URL asked
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    WebResponse response;
    std::string caFile;
    uint64_t maxBody = 0;   // 0 = no cap
    bool tooLarge = false;  // the answer passed maxBody: the transfer was stopped
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->maxBody > 0 && t->response.body.size() + size * count > t->maxBody) {
        t->tooLarge = true;
        return 0;  // curl stops the transfer (a write error)
    }
    t->response.body.append(data, size * count);
    return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        t->response.headers.clear();  // a new answer (after a redirect or 100 Continue)
        return size * count;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    t->response.headers.emplace_back(std::string(name), std::string(value));
    return size * count;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    t->request->ReportProgress(static_cast<uint64_t>(dlnow), static_cast<uint64_t>(dltotal));
    return 0;
}


// A request that has ended (answered, failed, refused at set-up or aborted) with its response; the network
// thread completes it once the multi lock is released, so a done callback never holds up a sender.
struct Ended {
    std::shared_ptr<WebRequest> request;
    WebResponse response;
};

// "scheme://host:port" of a URL, lower-cased: the key of libcurl's connection cache, near enough.
std::string OriginOf(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    size_t end = url.find_first_of("/?#", scheme + 3);
    std::string origin(url.substr(0, end));
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

// True when `text` begins with `lowerPrefix`, letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
    return true;
}

bool AnswerClosesConnection(const WebResponse& response) {
    for (const auto& [name, value] : response.headers)
        if (name.size() == 10 && StartsWithNoCase(name, "connection") && StartsWithNoCase(value, "close")) return true;
    return false;
}

}  // namespace

struct CurlTransport::Impl {
    using Clock = std::chrono::steady_clock;

    // Hand-over from callers (any thread). Lock order: multiLock before inboxLock.
    std::mutex inboxLock;
    std::vector<std::shared_ptr<WebRequest>> inbox;
    std::vector<std::shared_ptr<WebRequest>> aborts;
    bool stop = false;

    // Everything below inboxLock belongs to whoever holds multiLock: the network thread, or a caller of
    // Start sending on an open connection.
    std::mutex multiLock;
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    // Easy handles of finished transfers, reset and used again (a handle keeps its own caches; setting one
    // up afresh costs more than the transfer's own work on a local answer).
    std::vector<CURL*> idle;
    static constexpr std::size_t MAX_IDLE = 8;
    std::vector<Ended> ended;
    // libcurl's timer (CURLMOPT_TIMERFUNCTION): when it wants to be called with CURL_SOCKET_TIMEOUT.
    std::optional<Clock::time_point> timerDeadline;
    // When the network thread wakes up at the latest (it never sleeps longer than MAX_SLEEP).
    Clock::time_point plannedWake;
    static constexpr std::chrono::milliseconds MAX_SLEEP{1000};
    // Connections believed open and idle in libcurl's cache, by origin: a transfer there needs no connection
    // set-up (no resolve, connect or TLS handshake), so Start may send it on the caller's thread.
    struct OpenConnections {
        int idle = 0;
        Clock::time_point usableUntil;
    };
    std::unordered_map<std::string, OpenConnections> open;
    static constexpr int MAX_OPEN_PER_ORIGIN = 4;
    // Well inside the idle time-outs servers keep (nimbo-server's default is 30 s).
    static constexpr std::chrono::seconds OPEN_FOR{15};

    int epollFd = -1;
    std::unordered_set<curl_socket_t> watched;  // the transfers' sockets in the epoll set
    std::unordered_map<curl_socket_t, CURL*> socketOwner;  // the transfer last using each watched socket
    int wakeFd = -1;  // an eventfd in the epoll set: Wake() ends the network thread's sleep
    int arrivalFd = -1;  // the transfers' sockets, edge-triggered on input (ArrivalFd)
    std::unordered_set<curl_socket_t> arrivalWatched;  // the sockets in the arrival set
    std::thread thread;

    void Run();
    bool TrySendNow(const std::shared_ptr<WebRequest>& request);
    CURL* TakeEasy() {
        if (idle.empty()) return curl_easy_init();
        CURL* easy = idle.back();
        idle.pop_back();
        curl_easy_reset(easy);
        return easy;
    }
    void Recycle(Transfer& t) {
        if (t.easy && idle.size() < MAX_IDLE) idle.push_back(std::exchange(t.easy, nullptr));
    }
    bool ClaimOpenConnection(const std::string& origin) {
        auto it = open.find(origin);
        if (it == open.end() || it->second.idle <= 0) return false;
        if (Clock::now() > it->second.usableUntil) {
            open.erase(it);
            return false;
        }
        --it->second.idle;
        return true;
    }
    void Begin(const std::shared_ptr<WebRequest>& request, std::string origin);
    void AbortNow(const std::shared_ptr<WebRequest>& request);
    void Finish(CURL* easy, CURLcode code);
    void ReadFinished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
    }
    bool TimerDue() const { return timerDeadline && *timerDeadline <= Clock::now(); }
    // Runs libcurl's due work (new transfers, expired timers). The timer is one-shot: libcurl sets it again
    // from inside the call when something is still timed, and says nothing when nothing is.
    void RunTimers(int& running) {
        timerDeadline.reset();
        curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    void Wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // The requests whose sockets became readable, to be told their answers are arriving outside the multi
    // lock (WebRequest::AnswerArriving calls the hint the first time only).
    void CollectArriving(const epoll_event* events, int ready, std::vector<std::shared_ptr<WebRequest>>& out) {
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.fd == wakeFd || !(events[i].events & EPOLLIN)) continue;
            auto owner = socketOwner.find(events[i].data.fd);
            if (owner == socketOwner.end()) continue;
            auto it = active.find(owner->second);
            if (it == active.end()) continue;
            out.push_back(it->second->request);
        }
    }

    static int OnSocket(CURL* easy, curl_socket_t s, int what, void* user, void*) {
        auto* impl = static_cast<Impl*>(user);
        if (what == CURL_POLL_REMOVE) {
            // An idle connection leaves the set: its closing by the server must not wake the thread.
            if (impl->watched.erase(s)) ::epoll_ctl(impl->epollFd, EPOLL_CTL_DEL, s, nullptr);
            impl->socketOwner.erase(s);
            return 0;
        }
        impl->socketOwner[s] = easy;
        if (what & CURL_POLL_IN) impl->WatchArrival(s);
        epoll_event ev{};
        ev.data.fd = s;
        if (what & CURL_POLL_IN) ev.events |= EPOLLIN;
        if (what & CURL_POLL_OUT) ev.events |= EPOLLOUT;
        const bool added = impl->watched.insert(s).second;
        if (::epoll_ctl(impl->epollFd, added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, s, &ev) != 0) {
            // The descriptor was closed and its number reused without a REMOVE in between.
            if (errno == ENOENT) ::epoll_ctl(impl->epollFd, EPOLL_CTL_ADD, s, &ev);
            else if (errno == EEXIST) ::epoll_ctl(impl->epollFd, EPOLL_CTL_MOD, s, &ev);
        }
        return 0;
    }
    // A socket joins the arrival set the first time a transfer waits to read from it (connected by then: a
    // socket still connecting would report a hang-up at once), and leaves it when libcurl closes it.
    void WatchArrival(curl_socket_t s) {
        if (!arrivalWatched.insert(s).second) return;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLET;
        ev.data.fd = s;
        ::epoll_ctl(arrivalFd, EPOLL_CTL_ADD, s, &ev);
    }
    static int OnSocketClosing(void* user, curl_socket_t s) {
        auto* impl = static_cast<Impl*>(user);
        if (impl->arrivalWatched.erase(s)) ::epoll_ctl(impl->arrivalFd, EPOLL_CTL_DEL, s, nullptr);
        return ::close(s);
    }
    static int OnTimer(CURLM*, long timeoutMs, void* user) {
        auto* impl = static_cast<Impl*>(user);
        if (timeoutMs < 0)
            impl->timerDeadline.reset();
        else
            impl->timerDeadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        return 0;
    }
};

CurlTransport::CurlTransport() : m_impl(std::make_unique<Impl>()) {
    GlobalInit();
    Impl& impl = *m_impl;
    impl.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    impl.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    impl.arrivalFd = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = impl.wakeFd;
    ::epoll_ctl(impl.epollFd, EPOLL_CTL_ADD, impl.wakeFd, &ev);
    impl.multi = curl_multi_init();
    curl_multi_setopt(impl.multi, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
    curl_multi_setopt(impl.multi, CURLMOPT_SOCKETDATA, &impl);
    curl_multi_setopt(impl.multi, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
    curl_multi_setopt(impl.multi, CURLMOPT_TIMERDATA, &impl);
    impl.plannedWake = Impl::Clock::now();
    impl.thread = std::thread([&impl] { impl.Run(); });
}

CurlTransport::~CurlTransport() {
    {
        std::lock_guard<std::mutex> guard(m_impl->inboxLock);
        m_impl->stop = true;
    }
    m_impl->Wake();
    if (m_impl->thread.joinable()) m_impl->thread.join();
    for (auto& [easy, transfer] : m_impl->active) curl_multi_remove_handle(m_impl->multi, easy);
    m_impl->active.clear();
    for (CURL* easy : m_impl->idle) curl_easy_cleanup(easy);
    m_impl->idle.clear();
    curl_multi_cleanup(m_impl->multi);
    ::close(m_impl->wakeFd);
    ::close(m_impl->epollFd);
    ::close(m_impl->arrivalFd);
}

int CurlTransport::ArrivalFd() const { return m_impl->arrivalFd; }

void CurlTransport::Start(const std::shared_ptr<WebRequest>& request) {
    if (m_impl->TrySendNow(request)) return;
    {
        std::lock_guard<std::mutex> guard(m_impl->inboxLock);
        m_impl->inbox.push_back(request);
    }
    m_impl->Wake();
}

void CurlTransport::Abort(const std::shared_ptr<WebRequest>& request) {
    {
        std::lock_guard<std::mutex> guard(m_impl->inboxLock);
        m_impl->aborts.push_back(request);
    }
    m_impl->Wake();
}

// The caller sends the request itself when that is only a write on an open connection: no wake-up of the
// network thread, and the request is on the wire when Start returns. Anything more (no open connection to
// its origin, the network thread busy with the multi handle, older requests still waiting to start) goes
// the usual way. The network thread is woken only when it has something to do sooner than it planned.
bool CurlTransport::Impl::TrySendNow(const std::shared_ptr<WebRequest>& request) {
    std::unique_lock<std::mutex> guard(multiLock, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    {
        std::lock_guard<std::mutex> inboxGuard(inboxLock);
        if (stop || !inbox.empty()) return false;  // requests start in the order they were given
    }
    std::string origin = OriginOf(request->Spec().url);
    if (!ClaimOpenConnection(origin)) return false;
    Begin(request, std::move(origin));
    int running = 0;
    RunTimers(running);
    const bool wake = !ended.empty() || static_cast<std::size_t>(running) < active.size() ||
                      (timerDeadline && *timerDeadline < plannedWake);
    guard.unlock();
    if (wake) Wake();
    return true;
}

void CurlTransport::Impl::Begin(const std::shared_ptr<WebRequest>& request, std::string origin) {
    const WebRequestSpec& spec = request->Spec();
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->origin = std::move(origin);
    t->easy = TakeEasy();
    if (!t->easy) {
        ended.push_back({request, WebResponse{WebResult::ConnectionError, 0, {}, {}, "Cannot create a transfer", true}});
        return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, spec.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    t->caFile = spec.caFile.empty() ? WebRequests::CaFile() : spec.caFile;
    if (!t->caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, t->caFile.c_str());
    if (spec.timeoutSeconds > 0.f)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(spec.timeoutSeconds * 1000.f));
    if (spec.connectTimeoutSeconds > 0.f)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(spec.connectTimeoutSeconds * 1000.f));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Impl::OnSocketClosing);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
    t->maxBody = spec.maxResponseBytes;
    // An announced length over the cap is refused before any byte of the body.
    if (t->maxBody > 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    if (spec.method == "GET" && spec.body.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (spec.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        // The request (and so its body) outlives the transfer: curl may read the body in place.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, spec.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
        if (spec.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
    }
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (const auto& [name, value] : spec.headers) {
        std::string line = name + ": " + value;
        if (value.empty()) line = name + ";";  // curl's form for a header with an empty value
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    CURLMcode added = curl_multi_add_handle(multi, e);
    if (added != CURLM_OK) {
        ended.push_back({request, WebResponse{WebResult::ConnectionError, 0, {}, {}, curl_multi_strerror(added), true}});
        return;
    }
    active.emplace(e, std::move(t));
}

void CurlTransport::Impl::AbortNow(const std::shared_ptr<WebRequest>& request) {
    for (auto it = active.begin(); it != active.end(); ++it) {
        if (it->second->request != request) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, t->easy);
        ended.push_back({t->request, WebResponse{WebResult::ConnectionError, 0, {}, {}, "Request aborted", true}});
        return;
    }
}

void CurlTransport::Impl::Finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, easy);
    WebResponse response = std::move(t->response);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    if (code == CURLE_OK) {
        if (status >= 400) {
            response.result = WebResult::ProtocolError;
            response.error = HttpStatusLine(status);
        } else {
            response.result = WebResult::Success;
        }
    } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.result = WebResult::ConnectionError;
        response.body.clear();
        response.error = WebRequest::TooLargeError(t->maxBody);
    } else {
        response.result = WebResult::ConnectionError;
        response.error = curl_easy_strerror(code);
        if (t->errorBuffer[0]) response.error += std::string(": ") + t->errorBuffer;
        response.error += status == 0 ? " (before any HTTP status)" : " (after HTTP status " + std::to_string(status) + ")";
    }
    // A whole answer on a kept-alive connection leaves that connection open and idle in the cache (after
    // redirects, the one to the last address asked); any failure leaves the origin's state unknown.
    const char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    std::string origin = effective ? OriginOf(effective) : t->origin;
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    if (code == CURLE_OK && version != CURL_HTTP_VERSION_1_0 && !AnswerClosesConnection(response)) {
        OpenConnections& connections = open[origin];
        connections.idle = std::min(connections.idle + 1, MAX_OPEN_PER_ORIGIN);
        connections.usableUntil = Clock::now() + OPEN_FOR;
    } else {
        open.erase(origin);
    }
    std::shared_ptr<WebRequest> request = t->request;
    Recycle(*t);
    t.reset();  // the transfer's state goes before the callback runs
    ended.push_back({std::move(request), std::move(response)});
}

void CurlTransport::Impl::Run() {
    std::vector<std::shared_ptr<WebRequest>> starting, aborting, arriving;
    std::vector<Ended> completing;
    epoll_event events[64];
    int ready = 0;
    while (true) {
        int timeoutMs = 0;
        {
            std::lock_guard<std::mutex> guard(multiLock);
            {
                std::lock_guard<std::mutex> inboxGuard(inboxLock);
                if (stop) return;
                starting.swap(inbox);
                aborting.swap(aborts);
            }
            for (auto& request : starting) {
                std::string origin = OriginOf(request->Spec().url);
                ClaimOpenConnection(origin);  // the transfer takes that connection, if one is open
                Begin(request, std::move(origin));
            }
            for (auto& request : aborting) AbortNow(request);
            int running = 0;
            for (int i = 0; i < ready; ++i) {
                if (events[i].data.fd == wakeFd) continue;
                int mask = 0;
                if (events[i].events & (EPOLLIN | EPOLLHUP)) mask |= CURL_CSELECT_IN;
                if (events[i].events & EPOLLOUT) mask |= CURL_CSELECT_OUT;
                if (events[i].events & EPOLLERR) mask |= CURL_CSELECT_ERR;
                curl_multi_socket_action(multi, events[i].data.fd, mask, &running);
            }
            if (!starting.empty() || TimerDue()) RunTimers(running);
            ReadFinished();
            completing.swap(ended);

            const Clock::time_point now = Clock::now();
            plannedWake = now + MAX_SLEEP;
            if (timerDeadline && *timerDeadline < plannedWake) plannedWake = std::max(*timerDeadline, now);
            // Rounded up: waking before the deadline would only go round the loop once more.
            timeoutMs = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(plannedWake - now).count());
        }
        starting.clear();
        aborting.clear();
        for (Ended& done : completing) {
            // An answer read before its socket was seen readable (libcurl took it within the call that sent
            // the request, or in the same pass) was never announced: it is now, just before it completes.
            done.request->AnswerArriving();
            done.request->Complete(std::move(done.response));
        }
        completing.clear();

        ready = ::epoll_wait(epollFd, events, 64, timeoutMs);
        if (ready < 0) ready = 0;  // EINTR: go round again
        bool sockets = false;
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.fd != wakeFd) {
                sockets = true;
                continue;
            }
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
        }
        // Whoever waits for these answers may start waking up now, while this thread reads and completes them.
        if (sockets) {
            {
                std::lock_guard<std::mutex> guard(multiLock);
                CollectArriving(events, ready, arriving);
            }
            for (auto& request : arriving) request->AnswerArriving();
            arriving.clear();
        }
    }
}

}  // namespace Engine
