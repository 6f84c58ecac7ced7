#pragma once
// A token bucket per key (a client address): each key may spend `burst` tokens at once, and gets
// `perMinute` back every minute. Used for registrations, so that one address cannot fill the players table.
//
// The table of buckets is bounded: past MAX_KEYS, the buckets that have refilled completely (the same as
// never having been used) are dropped, and when that is not enough the table starts over.
//
// Ownership: owns its buckets. Thread-safe.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Nimbo {

/// Per-key token buckets.
class RateLimiter {
public:
    static constexpr std::size_t MAX_KEYS = 100000;

    /// `perMinute` 0 lets everything through.
    RateLimiter(int perMinute, int burst) : m_perMinute(perMinute), m_burst(burst) {}

    /// Spends one token of `key` at `nowMs` (epoch or monotonic ms, always the same clock); false when its
    /// bucket is empty.
    bool Take(std::string_view key, int64_t nowMs);

private:
    struct Bucket {
        double tokens = 0;
        int64_t atMs = 0;
    };
    double Refilled(const Bucket& bucket, int64_t nowMs) const;

    const int m_perMinute;
    const int m_burst;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace Nimbo
