/*
 * Reads the local time of day through a replaceable source and formats it as HH:MM:SS. The source
 * lives in a function-local static that starts as the system clock, and setClockSource swaps it
 * for every later call.
 */
#include "runtime/clock.h"

#include <cstdio>
#include <ctime>

namespace stegdrop {
namespace {

TimeOfDay systemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::function<TimeOfDay()>& clockSource() {
    static std::function<TimeOfDay()> source = systemLocalTime;
    return source;
}

}  // namespace

std::string formatClock(TimeOfDay time) {
    char text[16];
    // Sixteen bytes hold the eight characters and the terminator; snprintf truncates rather than
    // overflows if a field has more digits.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

TimeOfDay timeOfDayNow() { return clockSource()(); }

std::string clockNow() { return formatClock(timeOfDayNow()); }

void setClockSource(std::function<TimeOfDay()> source) { clockSource() = source ? std::move(source) : systemLocalTime; }

}  // namespace stegdrop
