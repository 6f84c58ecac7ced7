#pragma once
// Pieces shared by the suites that run the backend client against a real nimbo-server.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/App.h"
#include "engine/web/CurlTransport.h"

namespace BonkTest {

/// Counts the transfers that reach the network (all, and those whose URL contains `filter`), then hands
/// every transfer to libcurl.
class CountingTransport final : public Engine::WebTransport {
public:
    explicit CountingTransport(std::string filter = {}) : m_filter(std::move(filter)) {}
    void Start(const std::shared_ptr<Engine::WebRequest>& request) override {
        ++started;
        if (!m_filter.empty() && request->Spec().url.find(m_filter) != std::string::npos) ++matching;
        m_curl.Start(request);
    }
    void Abort(const std::shared_ptr<Engine::WebRequest>& request) override { m_curl.Abort(request); }
    std::atomic<int> started{0};   ///< every transfer
    std::atomic<int> matching{0};  ///< transfers whose URL contains the filter

private:
    std::string m_filter;
    Engine::CurlTransport m_curl;
};

/// Runs frames of the real elapsed time (about 1 ms apart) until `done` holds; false after `seconds`.
inline bool RunFramesUntil(Engine::App& app, const std::function<bool()>& done, int seconds = 10) {
    auto last = std::chrono::steady_clock::now();
    const auto deadline = last + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto now = std::chrono::steady_clock::now();
        app.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return true;
}

}  // namespace BonkTest
