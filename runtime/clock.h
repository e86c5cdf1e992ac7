#pragma once
// The local wall clock as the result line shows it. Tests replace the source
// of the time of day so that lines can be compared exactly.

#include <functional>
#include <string>

namespace stegdrop {

struct TimeOfDay {
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59
    int second = 0;  // 0-60 (a leap second shows as 60)
};

// "HH:MM:SS", each field zero-padded to two digits.
std::string formatClock(TimeOfDay time);

// The local time of day now, from the installed source.
TimeOfDay timeOfDayNow();

// formatClock(timeOfDayNow()).
std::string clockNow();

// Replaces the source of the time of day; an empty function restores the
// system's local clock.
void setClockSource(std::function<TimeOfDay()> source);

}  // namespace stegdrop
