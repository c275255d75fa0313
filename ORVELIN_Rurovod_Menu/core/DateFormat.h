#pragma once

#include <chrono>
#include <string>

enum class DateFormatStyle {
    shortDate,         // dd-MM-yyyy
    dateTime,          // yyyy-MM-dd HH:mm:ss
    compactTimestamp,  // yyyyMMddHHmmssSSS
};

using Date = std::chrono::system_clock::time_point;

// The date in the style's pattern, in UTC.
std::string formatDate(DateFormatStyle style, Date date);
// Now, shifted by the local zone's current offset from GMT.
Date localNow();
// formatDate of localNow: the local wall-clock time, with no zone.
std::string localNowString(DateFormatStyle style);
