#include "engine/web/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <unordered_map>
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

}  // namespace

struct CurlTransport::Impl {
    std::mutex lock;
    std::vector<std::shared_ptr<WebRequest>> inbox;
    std::vector<std::shared_ptr<WebRequest>> aborts;
    bool stop = false;
    CURLM* multi = nullptr;
    std::thread thread;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    // Easy handles of finished transfers, reset and used again (a handle keeps its own caches; setting one
    // up afresh costs more than the transfer's own work on a local answer). Network thread only.
    std::vector<CURL*> idle;
    static constexpr std::size_t MAX_IDLE = 8;

    void Run();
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
    void Begin(const std::shared_ptr<WebRequest>& request);
    void Finish(CURL* easy, CURLcode code);
    void Wake() {
        if (multi) curl_multi_wakeup(multi);
    }
};

CurlTransport::CurlTransport() : m_impl(std::make_unique<Impl>()) {
    GlobalInit();
    m_impl->multi = curl_multi_init();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->Run(); });
}

CurlTransport::~CurlTransport() {
    {
        std::lock_guard<std::mutex> guard(m_impl->lock);
        m_impl->stop = true;
    }
    m_impl->Wake();
    if (m_impl->thread.joinable()) m_impl->thread.join();
    for (auto& [easy, transfer] : m_impl->active) curl_multi_remove_handle(m_impl->multi, easy);
    m_impl->active.clear();
    for (CURL* easy : m_impl->idle) curl_easy_cleanup(easy);
    m_impl->idle.clear();
    curl_multi_cleanup(m_impl->multi);
}

void CurlTransport::Start(const std::shared_ptr<WebRequest>& request) {
    {
        std::lock_guard<std::mutex> guard(m_impl->lock);
        m_impl->inbox.push_back(request);
    }
    m_impl->Wake();
}

void CurlTransport::Abort(const std::shared_ptr<WebRequest>& request) {
    {
        std::lock_guard<std::mutex> guard(m_impl->lock);
        m_impl->aborts.push_back(request);
    }
    m_impl->Wake();
}

void CurlTransport::Impl::Begin(const std::shared_ptr<WebRequest>& request) {
    const WebRequestSpec& spec = request->Spec();
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->easy = TakeEasy();
    if (!t->easy) {
        request->Complete(WebResponse{WebResult::ConnectionError, 0, {}, {}, "Cannot create a transfer", true});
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
        request->Complete(WebResponse{WebResult::ConnectionError, 0, {}, {}, curl_multi_strerror(added), true});
        return;
    }
    active.emplace(e, std::move(t));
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
    std::shared_ptr<WebRequest> request = t->request;
    Recycle(*t);
    t.reset();  // the transfer's state goes before the callback runs
    request->Complete(std::move(response));
}

void CurlTransport::Impl::Run() {
    std::vector<std::shared_ptr<WebRequest>> starting, aborting;
    while (true) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stop) return;
            starting.swap(inbox);
            aborting.swap(aborts);
        }
        for (auto& request : starting) Begin(request);
        starting.clear();
        for (auto& request : aborting) {
            for (auto& [easy, transfer] : active) {
                if (transfer->request != request) continue;
                CURL* handle = easy;
                std::unique_ptr<Transfer> t = std::move(transfer);
                active.erase(handle);
                curl_multi_remove_handle(multi, t->easy);
                std::shared_ptr<WebRequest> r = t->request;
                t.reset();
                r->Complete(WebResponse{WebResult::ConnectionError, 0, {}, {}, "Request aborted", true});
                break;
            }
        }
        aborting.clear();

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

}  // namespace Engine
