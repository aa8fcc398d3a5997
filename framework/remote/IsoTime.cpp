// ISO 8601 UTC text for stored dates and times.
#include "framework/remote/IsoTime.h"

#include <cstdio>
#include <ctime>

namespace gd {

namespace {
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2200;
} // namespace

std::string toIso8601(engine::Clock::TimePoint t) {
    std::time_t s = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
    std::tm u{};
    gmtime_r(&s, &u);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &u);
    return buf;
}

std::optional<engine::Clock::TimePoint> parseIso8601(const std::string& text) {
    int y, mo, d, h, mi, s;
    char z = 0;
    int used = 0;
    if (text.size() != 20 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z, &used) != 7 ||
        used != 20 || z != 'Z')
        return std::nullopt;
    // Every field in its range before the conversion: a far year would overflow the clock's
    // nanosecond count (it reaches to 2262), and 99 o'clock would be carried into the date.
    if (y < kFirstYear || y > kLastYear || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    std::tm u{};
    u.tm_year = y - 1900;
    u.tm_mon = mo - 1;
    u.tm_mday = d;
    u.tm_hour = h;
    u.tm_min = mi;
    u.tm_sec = s;
    std::time_t secs = timegm(&u);
    auto t = std::chrono::system_clock::from_time_t(secs);
    if (toIso8601(t) != text) return std::nullopt; // a day past the month's end (February 30)
    return t;
}

} // namespace gd
