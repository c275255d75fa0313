/*
 * Formats time points as text in three fixed patterns, always computed as UTC. localNow shifts the
 * current instant by the local zone's offset, so that formatting the result in UTC shows the local
 * wall-clock time. localNowString chains the two.
 */
#include "core/DateFormat.h"

#include <cstdio>
#include <ctime>

std::string formatDate(DateFormatStyle style, Date date) {
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    long long seconds = millis / 1000;
    long long ms = millis % 1000;
    // Turns truncation into floor division for instants before 1970: -1 ms gives seconds 0 and ms
    // -1 at first, then seconds -1 and ms 999.
    if (ms < 0) {
        ms += 1000;
        seconds -= 1;
    }
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buffer[64];
    switch (style) {
        case DateFormatStyle::shortDate:
            std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
            break;
        case DateFormatStyle::dateTime:
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
            break;
        case DateFormatStyle::compactTimestamp:
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d%03lld", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
            break;
    }
    return buffer;
}

Date localNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    // When the local zone cannot be read, the instant stays unshifted, so the text shows UTC.
    if (!localtime_r(&t, &local)) return now;
    // tm_gmtoff is seconds east of UTC: for UTC+2 it is 7200, so 10:00 UTC becomes 12:00 and
    // prints as 12:00.
    return now + std::chrono::seconds(local.tm_gmtoff);
}

std::string localNowString(DateFormatStyle style) { return formatDate(style, localNow()); }
