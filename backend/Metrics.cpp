/*
 * Counts answered requests and their durations in fixed arrays of atomics and prints them in the
 * Prometheus text format. Record reduces path, method, status and duration to array indexes and
 * increments the matching slots without a lock; Render walks the same arrays with the same index
 * arithmetic, so the two must change together. The arrays are sized once, at construction, and
 * unknown paths or methods fall into "other" slots, so memory and label values stay bounded
 * whatever clients send.
 */
#include "backend/Metrics.h"

#include <array>
#include <cstdio>

namespace Nimbo {
namespace {

// "other" must stay last: MethodIndex leaves it out of the search and returns its index as the
// fallback.
const char* const METHODS[] = {"GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS", "other"};
constexpr std::size_t METHOD_COUNT = std::size(METHODS);
constexpr int FIRST_STATUS = 100;
constexpr std::size_t STATUS_COUNT = 500;  // 100..599; anything else counts as 599
// Latency bucket bounds, seconds.
constexpr std::array<double, 14> BUCKETS = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                            0.1,    0.25,  0.5,    1,     2.5,   5,     10};

std::size_t MethodIndex(std::string_view method) {
    for (std::size_t i = 0; i + 1 < METHOD_COUNT; ++i) {
        if (method == METHODS[i]) return i;
    }
    return METHOD_COUNT - 1;
}

// Nine significant digits without trailing zeros, so bucket bounds print as "0.0005" or "10".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

// Flat arrays standing in for tables, all starting at zero. Atomics cannot be moved, so the
// vectors are never resized after construction.
struct Metrics::Counters {
    explicit Counters(std::size_t endpoints)
        : requests(endpoints * METHOD_COUNT * STATUS_COUNT), buckets(endpoints * (BUCKETS.size() + 1)),
          micros(endpoints), count(endpoints) {}
    std::vector<std::atomic<uint64_t>> requests;  // [endpoint][method][status]
    std::vector<std::atomic<uint64_t>> buckets;   // [endpoint][bucket], not cumulative; the last is +Inf
    std::vector<std::atomic<uint64_t>> micros;    // [endpoint] sum of durations, microseconds
    std::vector<std::atomic<uint64_t>> count;     // [endpoint]
};

Metrics::Metrics(std::vector<std::string> endpoints) : m_endpoints(std::move(endpoints)) {
    // Added before the counters are allocated, so that the fallback endpoint has slots of its own;
    // EndpointIndex relies on it being last.
    m_endpoints.push_back("other");
    m_counters = std::make_unique<Counters>(m_endpoints.size());
}

Metrics::~Metrics() = default;

// Matches the first path segment only: "/users/abc" and "//users?x=1" both give "users".
std::size_t Metrics::EndpointIndex(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::string_view segment = path.substr(0, path.find_first_of("/?"));
    for (std::size_t i = 0; i + 1 < m_endpoints.size(); ++i) {
        if (segment == m_endpoints[i]) return i;
    }
    return m_endpoints.size() - 1;
}

void Metrics::Record(std::string_view path, std::string_view method, int status, double seconds) {
    const std::size_t endpoint = EndpointIndex(path);
    const std::size_t statusSlot =
        status >= FIRST_STATUS && status < FIRST_STATUS + static_cast<int>(STATUS_COUNT) ? status - FIRST_STATUS
                                                                                          : STATUS_COUNT - 1;
    Counters& c = *m_counters;
    // Endpoint 1, POST (1) and status 404 (slot 304) give (1 * 8 + 1) * 500 + 304 = 4804.
    c.requests[(endpoint * METHOD_COUNT + MethodIndex(method)) * STATUS_COUNT + statusSlot].fetch_add(
        1, std::memory_order_relaxed);
    // Bounds are inclusive: 0.003 s and 0.005 s both stop at index 3 (0.005), while anything above
    // 10 s ends at index 14, the +Inf slot.
    std::size_t bucket = 0;
    while (bucket < BUCKETS.size() && seconds > BUCKETS[bucket]) ++bucket;
    c.buckets[endpoint * (BUCKETS.size() + 1) + bucket].fetch_add(1, std::memory_order_relaxed);
    // Kept as whole microseconds so that the sum is an integer atomic; the fraction is dropped.
    c.micros[endpoint].fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
    c.count[endpoint].fetch_add(1, std::memory_order_relaxed);
}

// May run while Record is counting: each load is atomic, but the output is not one consistent
// snapshot across counters.
std::string Metrics::Render(const std::vector<Gauge>& gauges) const {
    const Counters& c = *m_counters;
    std::string out;
    out.reserve(4096);
    out += "# HELP nimbo_http_requests_total Requests answered, by endpoint, method and HTTP status.\n"
           "# TYPE nimbo_http_requests_total counter\n";
    for (std::size_t e = 0; e < m_endpoints.size(); ++e) {
        for (std::size_t m = 0; m < METHOD_COUNT; ++m) {
            for (std::size_t s = 0; s < STATUS_COUNT; ++s) {
                const uint64_t n = c.requests[(e * METHOD_COUNT + m) * STATUS_COUNT + s].load(std::memory_order_relaxed);
                // Combinations never seen are left out; otherwise each endpoint would print 8 *
                // 500 lines.
                if (n == 0) continue;
                out += "nimbo_http_requests_total{endpoint=\"" + m_endpoints[e] + "\",method=\"" + METHODS[m] +
                       "\",status=\"" + std::to_string(FIRST_STATUS + static_cast<int>(s)) + "\"} " +
                       std::to_string(n) + "\n";
            }
        }
    }
    out += "# HELP nimbo_http_request_duration_seconds Time from a request's first byte to the end of its answer.\n"
           "# TYPE nimbo_http_request_duration_seconds histogram\n";
    for (std::size_t e = 0; e < m_endpoints.size(); ++e) {
        const uint64_t total = c.count[e].load(std::memory_order_relaxed);
        if (total == 0) continue;
        const std::string label = "endpoint=\"" + m_endpoints[e] + "\"";
        // Record counts a request in one bucket only, whereas the format wants each bucket to
        // include the smaller ones, hence the running sum.
        uint64_t cumulative = 0;
        for (std::size_t b = 0; b <= BUCKETS.size(); ++b) {
            cumulative += c.buckets[e * (BUCKETS.size() + 1) + b].load(std::memory_order_relaxed);
            const std::string le = b < BUCKETS.size() ? Number(BUCKETS[b]) : "+Inf";
            out += "nimbo_http_request_duration_seconds_bucket{" + label + ",le=\"" + le + "\"} " +
                   std::to_string(cumulative) + "\n";
        }
        out += "nimbo_http_request_duration_seconds_sum{" + label + "} " +
               Number(static_cast<double>(c.micros[e].load(std::memory_order_relaxed)) / 1e6) + "\n";
        // Uses the running sum rather than total, so the count equals the +Inf bucket even if
        // requests were recorded since total was read.
        out += "nimbo_http_request_duration_seconds_count{" + label + "} " + std::to_string(cumulative) + "\n";
    }
    out += "# HELP nimbo_http_connections_open Client connections open.\n"
           "# TYPE nimbo_http_connections_open gauge\n"
           "nimbo_http_connections_open " +
           std::to_string(OpenConnections()) + "\n";
    for (const Gauge& g : gauges) {
        out += "# HELP " + g.name + " " + g.help + "\n# TYPE " + g.name + " gauge\n" + g.name + " " + Number(g.value) +
               "\n";
    }
    return out;
}

}  // namespace Nimbo
