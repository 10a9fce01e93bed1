#pragma once
// The countdown's deadline on a monotonic clock, and what the window shows on
// the way to it. No Windows header here.
#include <cstdint>

#include "core/time_text.h"

namespace core {

// Readings of a monotonic clock that stands still while the machine sleeps,
// in 100 ns units.
using ClockTicks = std::uint64_t;
inline constexpr ClockTicks kTicksPerMs = 10'000;

inline constexpr std::int64_t kTickMs = 1000;
// The taskbar button flashes from here on.
inline constexpr std::int64_t kFlashFromMs = 10'000;
// The warning comes when this much is left.
inline constexpr std::int64_t kWarnAtMs = 60'000;

struct Deadline {
    ClockTicks at = 0;    // the program is ended once the clock reads this
    TimeOfDayMs span = 0; // what it was set from: the whole of the progress
};

// The span is the whole seconds the picker shows; 0:00:00 stands for a
// full day.
Deadline DeadlineFrom(ClockTicks now, TimeOfDayMs shown);

// The reading this many milliseconds after now.
ClockTicks After(ClockTicks now, std::int64_t ms);

// Milliseconds from now until the reading at, rounded up: 0 exactly once
// it is reached, so that a timer set for that long finds it reached.
std::int64_t MsUntil(ClockTicks at, ClockTicks now);

// Milliseconds left until the deadline, as MsUntil.
std::int64_t RemainingMs(const Deadline& deadline, ClockTicks now);

// The time left as the picker shows it: whole seconds, rounded to the
// nearest, 0:00:00 only once the deadline is reached (a full day shows it too).
TimeOfDayMs ShownTime(std::int64_t remainingMs);

// The next tick falls on the deadline's next whole second, the last one on the
// deadline itself, however late this one came; 0 once it is reached.
std::uint32_t NextTickMs(std::int64_t remainingMs);

struct Progress {
    std::uint64_t completed;
    std::uint64_t total;
};

// Elapsed over the time the deadline was set from.
Progress ProgressAt(const Deadline& deadline, std::int64_t remainingMs);

// The last ten seconds, during which the taskbar button flashes.
bool InLastSeconds(std::int64_t remainingMs);

} // namespace core
