/*
 * Refills lazily, without a timer: Take works out what a key gained since its last call, then
 * spends one token under the lock.
 */
#include "backend/RateLimiter.h"

#include <algorithm>

namespace Nimbo {

double RateLimiter::Refilled(const Bucket& bucket, int64_t nowMs) const {
    // Clamped at 0 so that a clock stepping back takes no tokens away. At 60 per minute, 500 ms
    // add 0.5.
    const double elapsedMinutes = static_cast<double>(std::max<int64_t>(0, nowMs - bucket.atMs)) / 60000.0;
    return std::min<double>(m_burst, bucket.tokens + elapsedMinutes * m_perMinute);
}

bool RateLimiter::Take(std::string_view key, int64_t nowMs) {
    if (m_perMinute <= 0) return true;
    std::lock_guard lock(m_mutex);
    auto found = m_buckets.find(std::string(key));
    if (found == m_buckets.end()) {
        if (m_buckets.size() >= MAX_KEYS) {
            for (auto it = m_buckets.begin(); it != m_buckets.end();) {
                it = Refilled(it->second, nowMs) >= m_burst ? m_buckets.erase(it) : std::next(it);
            }
            // Still full: that many addresses at once is not one abuser; start over rather than grow.
            if (m_buckets.size() >= MAX_KEYS) m_buckets.clear();
        }
        found = m_buckets.emplace(std::string(key), Bucket{static_cast<double>(m_burst), nowMs}).first;
    }
    Bucket& bucket = found->second;
    bucket.tokens = Refilled(bucket, nowMs);
    bucket.atMs = nowMs;
    // The refill is stored even on refusal, so fractions add up across refused calls.
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

}  // namespace Nimbo
