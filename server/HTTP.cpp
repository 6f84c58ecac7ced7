#include "server/HTTP.h"

#include <algorithm>
#include <cctype>

#include "core/Debugger.h"
#include "core/JsonSerializer.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace HTTP {

namespace {
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

Request::Request(std::string method_, std::string uri_) : method(std::move(method_)), uri(std::move(uri_)) {
    response.request = this;
}

Request::Request(std::string method_, std::string uri_, const ZDCore::Utils::JsonTable& table)
    : Request(std::move(method_), std::move(uri_)) {
    m_bodyRaw = JSON::JsonEncode(ZDCore::Utils::JsonValue(table)).value_or("");
    AddHeader("Content-Type", "application/json");
}

void Request::AddHeader(const std::string& name, const std::string& value) {
    headers[Lower(Trim(name))].push_back(Trim(value));
}

void Request::Send(Callback callback) {
    completedCallback = std::move(callback);
    ResponseCallbackDispatcher::Instance();  // made now, so it drains from the next frame on
    Engine::WebRequestSpec spec;
    spec.method = method;
    spec.url = uri;
    if (m_bodyRaw) spec.body = *m_bodyRaw;
    spec.timeoutSeconds = timeoutSeconds;
    for (const auto& [name, values] : headers)
        for (const auto& value : values) spec.headers.emplace_back(name, value);
    std::shared_ptr<Engine::WebRequest> web = Engine::WebRequest::Create(std::move(spec));
    m_webRequest = web;
    // A thread waiting on the dispatcher queue (a tool's or benchmark's pump) starts waking up as soon as the
    // answer starts to arrive, while the transport still reads and decodes it.
    web->SetArrivingHint([] { ResponseCallbackDispatcher::Queue().Announce(); });
    std::shared_ptr<Engine::WebTransport> transport = Engine::WebRequests::Transport();
    ResponseCallbackDispatcher::Queue().WatchArrivals(transport);
    // The network thread only hands the request over; everything else happens in the per-frame drain.
    web->Send(transport, [self = shared_from_this()](const std::shared_ptr<Engine::WebRequest>& done) {
        self->m_finished = done;
        if (self->onTransportThread) {
            try {
                self->onTransportThread(done->Response());
            } catch (...) {
                // Only the early work is lost; the main thread still gets the request.
            }
        }
        ResponseCallbackDispatcher::Queue().Push(self);
    });
}

void Request::Abort() {
    if (auto web = m_webRequest.lock()) web->Abort();
}

bool Request::IsDone() const {
    auto web = m_webRequest.lock();
    return web && web->IsDone();
}

void Request::TakeResult() {
    // Through the weak pointer, not m_finished, which the transport's thread may still be writing.
    auto web = m_webRequest.lock();
    if (!web || !web->IsDone()) return;
    const Engine::WebResponse& r = web->Response();
    response.request = this;
    response.status = static_cast<int>(r.status);
    response.bytes = r.body;
    response.headers.clear();
    for (const auto& [name, value] : r.headers) response.headers[Lower(Trim(name))].push_back(Trim(value));
    response.networkError = r.result == Engine::WebResult::ConnectionError;
    if (r.result == Engine::WebResult::Success)
        response.message.reset();
    else
        response.message = r.error;
}

Engine::WeakRef<ResponseCallbackDispatcher> ResponseCallbackDispatcher::s_instance;

Engine::CompletionQueue<std::shared_ptr<Request>>& ResponseCallbackDispatcher::Queue() {
    // Never destroyed: the network thread may push into it while the process exits.
    static auto* queue = new Engine::CompletionQueue<std::shared_ptr<Request>>();
    return *queue;
}

ResponseCallbackDispatcher* ResponseCallbackDispatcher::Instance() {
    if (auto* d = s_instance.Get(); d && !d->IsPendingDestroy()) return d;
    Engine::World* world = Engine::World::Current();
    if (!world) return nullptr;
    Engine::GameObject* object = world->CreateGameObject("HTTPResponseCallbackDispatcher");
    world->DontDestroyOnLoad(object);
    auto* d = object->AddComponent<ResponseCallbackDispatcher>();
    s_instance = d;
    return d;
}

int ResponseCallbackDispatcher::DispatchNow() {
    return Queue().Drain([](const std::shared_ptr<Request>& request) {
        request->TakeResult();
        if (!request->completedCallback) return;
        try {
            request->completedCallback(request);
        } catch (const std::exception& e) {
            ZDCore::Debugger::Error(std::string("HTTP completion callback threw: ") + e.what(),
                                    ZDCore::Subsystem::Server);
        } catch (...) {
            ZDCore::Debugger::Error("HTTP completion callback threw", ZDCore::Subsystem::Server);
        }
    });
}

void ResponseCallbackDispatcher::Update() { DispatchNow(); }

}  // namespace HTTP
