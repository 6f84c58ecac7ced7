#pragma once
// The server's counters, exposed in the Prometheus text format by GET /metrics: requests by endpoint, method
// and HTTP status, a latency histogram per endpoint, and the connections open. The figures that belong to other
// parts (the writer's queue, the write-ahead log, the players) are handed to Render by the caller.
//
// Endpoints are the first path segments named at construction ("users", "games-settings", ...); every other
// path counts as "other", so no client can grow the set of series.
//
// Ownership: Metrics owns its counters. Record and the connection counters are lock-free and callable from
// any thread; Render reads a consistent-enough snapshot (each counter on its own).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Nimbo {

/// The request counters.
class Metrics {
public:
    /// A figure Render adds as a gauge.
    struct Gauge {
        std::string name;  ///< Prometheus metric name ("nimbo_writer_queue_depth")
        std::string help;
        double value = 0;
    };

    /// `endpoints`: the path segments counted by name.
    explicit Metrics(std::vector<std::string> endpoints);
    ~Metrics();

    /// Notes one answered request: its path (decoded, or the raw target when the request could not be read),
    /// method, HTTP status and time from its first byte to its last answer byte.
    void Record(std::string_view path, std::string_view method, int status, double seconds);
    /// A connection was accepted / closed.
    void ConnectionOpened() { m_connections.fetch_add(1, std::memory_order_relaxed); }
    void ConnectionClosed() { m_connections.fetch_sub(1, std::memory_order_relaxed); }
    /// Connections open now.
    int64_t OpenConnections() const { return m_connections.load(std::memory_order_relaxed); }

    /// The exposition text: the counters, the histogram, the connections, then `gauges`.
    std::string Render(const std::vector<Gauge>& gauges) const;

private:
    std::size_t EndpointIndex(std::string_view path) const;

    std::vector<std::string> m_endpoints;  // + "other" at the end
    struct Counters;
    std::unique_ptr<Counters> m_counters;
    std::atomic<int64_t> m_connections{0};
};

}  // namespace Nimbo
