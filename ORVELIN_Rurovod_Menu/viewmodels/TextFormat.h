#pragma once

#include <cstdint>
#include <string>

// The texts the monitoring view models show. Numbers never follow the C library locale
// (the Qt application sets it from the environment): a point, no grouping, halfway cases
// to the even neighbour as printf rounds, "nan", "inf", and a minus sign also before a
// negative value that rounds to zero.
namespace TextFormat {

// printf's "%.<decimals>f" of the value, in the C locale.
std::string number(double value, int decimals);
// The number and " %".
std::string percentText(double value, int decimals);
// "%.2f", a blank, the GB-word.
std::string gigabyteText(double gigabytes);
// A byte count in bytes, KB, MB or GB only (decimal multiples, so a terabyte and more
// shows in GB), two decimals for every unit above bytes: "Zero KB", "1 byte",
// "999 bytes", "1.00 KB", "1.23 MB", "5000.00 GB", "-1.50 KB".
std::string byteCountText(std::int64_t bytes);
// The bytes of one 3-second sample per second: bytes / 3 (integer division) as a byte
// count, then "/" and the sec-word.
std::string speedText(std::uint64_t bytesPerPeriod);

// The unit words, localised once on first use.
const std::string& gbWord();
const std::string& mbWord();
const std::string& secWord();

// The placeholders shown before the first sample.
std::string zeroGigabytes();     // "Zero " and the GB-word
std::string zeroMegabytes();     // "Zero " and the MB-word
std::string zeroSpeed();         // "Zero KB/" and the sec-word

}  // namespace TextFormat
