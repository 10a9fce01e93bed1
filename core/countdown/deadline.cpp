#include "core/countdown/deadline.h"

#include <algorithm>

namespace core {

namespace {

// The whole seconds the picker shows; 0:00:00 stands for a full day.
TimeOfDayMs CountdownSpan(TimeOfDayMs shown)
{
    const TimeOfDayMs seconds = (shown % kDayMs + kDayMs) % kDayMs / kTickMs;
    return seconds == 0 ? kDayMs : seconds * kTickMs;
}

} // namespace

Deadline DeadlineFrom(ClockTicks now, TimeOfDayMs shown)
{
    const TimeOfDayMs span = CountdownSpan(shown);
    return {After(now, span), span};
}

ClockTicks After(ClockTicks now, std::int64_t ms)
{
    return now + static_cast<ClockTicks>(ms) * kTicksPerMs;
}

std::int64_t MsUntil(ClockTicks at, ClockTicks now)
{
    return at > now ? static_cast<std::int64_t>((at - now + kTicksPerMs - 1) / kTicksPerMs) : 0;
}

std::int64_t RemainingMs(const Deadline& deadline, ClockTicks now)
{
    return MsUntil(deadline.at, now);
}

namespace {

// Whole seconds, rounded to the nearest so that a tick a little late or early
// shows the second it was meant for; never 0 before the deadline.
std::int64_t ShownSeconds(std::int64_t remainingMs)
{
    if (remainingMs <= 0)
        return 0;
    return std::max<std::int64_t>(1, (remainingMs + kTickMs / 2) / kTickMs);
}

} // namespace

TimeOfDayMs ShownTime(std::int64_t remainingMs)
{
    return ShownSeconds(remainingMs) * kTickMs % kDayMs;
}

std::uint32_t NextTickMs(std::int64_t remainingMs)
{
    if (remainingMs <= 0)
        return 0;
    // The moment the shown second gives way to the next lower one.
    return static_cast<std::uint32_t>(remainingMs - (ShownSeconds(remainingMs) - 1) * kTickMs);
}

Progress ProgressAt(const Deadline& deadline, std::int64_t remainingMs)
{
    const auto total = static_cast<std::uint64_t>(std::max<TimeOfDayMs>(deadline.span, 0));
    const auto left = static_cast<std::uint64_t>(std::max<std::int64_t>(remainingMs, 0));
    return {total - std::min(left, total), total};
}

bool InLastSeconds(std::int64_t remainingMs)
{
    return remainingMs > 0 && remainingMs <= kFlashFromMs;
}

} // namespace core
