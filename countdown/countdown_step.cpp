#include "countdown/countdown_step.h"

namespace countdown {

TickResult CountdownTick(platform::TimeOfDayMs time)
{
    // Reduce first: subtracting from an extreme input would overflow.
    platform::TimeOfDayMs next = (time % kDayMs + kDayMs) % kDayMs - kOneSecondMs;
    if (next < 0)
        next += kDayMs;
    return {next, next < kOneSecondMs};
}

} // namespace countdown
