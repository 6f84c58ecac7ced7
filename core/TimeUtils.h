#pragma once
// The epoch clock every time stamp, cool-down and duration of the kit is measured with, and the calendar
// view of an epoch time. Reads Engine::Clock, so tests move time by hand. Callable from any thread.
#include <cstdint>

namespace ZDCore::Utils {

/// A UTC calendar date and time.
struct DateTime {
    int year = 1970;
    int month = 1;        ///< 1..12
    int day = 1;          ///< 1..31
    int hour = 0;         ///< 0..23
    int minute = 0;       ///< 0..59
    int second = 0;       ///< 0..59
    int millisecond = 0;  ///< 0..999
    int dayOfYear = 1;    ///< 1..366
    int dayOfWeek = 4;    ///< 0 = Sunday .. 6 = Saturday (1970-01-01 was a Thursday)

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// Epoch time helpers. Static only.
class TimeUtils {
public:
    /// Whole milliseconds since 1970-01-01 00:00:00 UTC now (Engine::Clock::NowMs()).
    static int64_t GetEpochTimeMills();
    /// The UTC date-time at 1970-01-01 plus ms (negative ms go before 1970).
    static DateTime GetDateTimeFromEpochTime(int64_t ms);
    /// The inverse: milliseconds since the epoch of a UTC date-time (dayOfYear and dayOfWeek are ignored).
    static int64_t GetEpochTimeFromDateTime(const DateTime& dateTime);
};

}  // namespace ZDCore::Utils
