#pragma once
// One second of the countdown, kept apart from the timer so it can be tested.
#include "platform/time_text.h"

namespace countdown {

inline constexpr platform::TimeOfDayMs kOneSecondMs = 1000;
using platform::kDayMs;

struct TickResult {
    platform::TimeOfDayMs time; // within [0, kDayMs)
    bool ended;                 // the new time shows 0:00:00
};

// Lowers the time by one second, wrapping below midnight to the end of the
// same day. A time outside one day is first brought into it.
TickResult CountdownTick(platform::TimeOfDayMs time);

} // namespace countdown
