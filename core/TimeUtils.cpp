/*
 * Converts between epoch milliseconds and UTC calendar fields by splitting at the day boundary:
 * whole days go through the civil-calendar helpers, the rest is plain division. Both directions
 * share those helpers, so they must change together.
 */
#include "core/TimeUtils.h"

#include "engine/Clock.h"

namespace ZDCore::Utils {
namespace {

constexpr int64_t MS_PER_DAY = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil-calendar algorithms,
// exact for every representable day).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as months of the preceding year, which puts the leap day at the
    // year's end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months run from March = 0; April 1 gives (153 * 1 + 2) / 5 = 31 days after March 1.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Rounds down where / truncates: -1 ms is day -1, not day 0, which keeps inDay within
// 0..86,399,999.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t TimeUtils::GetEpochTimeMills() { return Engine::Clock::NowMs(); }

DateTime TimeUtils::GetDateTimeFromEpochTime(int64_t ms) {
    const int64_t days = FloorDiv(ms, MS_PER_DAY);
    int64_t inDay = ms - days * MS_PER_DAY;
    DateTime dt;
    int64_t year;
    CivilFromDays(days, year, dt.month, dt.day);
    dt.year = static_cast<int>(year);
    dt.millisecond = static_cast<int>(inDay % 1000);
    inDay /= 1000;
    dt.second = static_cast<int>(inDay % 60);
    inDay /= 60;
    dt.minute = static_cast<int>(inDay % 60);
    dt.hour = static_cast<int>(inDay / 60);
    dt.dayOfYear = static_cast<int>(days - DaysFromCivil(year, 1, 1) + 1);
    // Adding 11 (4 + 7) keeps negative remainders positive: day -1 gives 10 % 7 = 3, a Wednesday.
    dt.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // day 0 was a Thursday (4)
    return dt;
}

int64_t TimeUtils::GetEpochTimeFromDateTime(const DateTime& dt) {
    const int64_t days = DaysFromCivil(dt.year, dt.month, dt.day);
    return days * MS_PER_DAY + ((int64_t{dt.hour} * 60 + dt.minute) * 60 + dt.second) * 1000 + dt.millisecond;
}

}  // namespace ZDCore::Utils
